// The neural classification engine: the winning output unit of the network names the class, and
// its activation is the confidence.

#include <type_traits>

#include "engines/neural/agent_handle.h"
#include "engines/neural/classify_agent.h"
#include "engines/neural/import_object.h"
#include "engines/neural/neural_engines.h"
#include "framework/engine.h"

namespace zor {
namespace {

constexpr std::string_view kUnknownClass = "?";

// One handle serves all fetches of a statement. Its result is overwritten by each successful fetch
// and dies with the handle, so a caller must copy what it wants to keep.
struct NeuralClassApplyHandle : AgentHandle<ZORRClassifyAgent> {
  // The class labels by class index, then "?".
  std::vector<std::string> labels;
  // Counts the real classes only; the extra "?" entry in labels is not included.
  long classCount = 0;
  ZORModelPredictedClass result;
};

// Unit w stands for class k - 1 - w, as the import object places class c on unit k - 1 - c.
int clf_apply_net(ZORRAgent& agent, ZORRImport& import, BackPropNetwork& network,
                  int classesPlusOne, float& confidence) {
  import.process();
  network.process();
  // The filter's changes to the fields are undone only after the network has run, since the import
  // object has to read the normalised values.
  if (ZORRNormalizeDataFilter* filter = agent.normalizationFilter()) filter->revertAllFieldValues();
  // With 3 classes classesPlusOne is 4, so unit 0 gives class 2 and unit 2 gives class 0. The
  // value -1 is kept for no decision. The confidence below is filled in either case.
  const int index =
      network.noDecision() == 1 ? -1 : classesPlusOne - 2 - static_cast<int>(network.winningUnit());
  confidence = decisionConfidence(network);
  return index;
}

ReturnCode open(const ZORDMemData& text, const ZORLangContext* context,
                NeuralClassApplyHandle& handle) {
  // Loading comes first because it binds the import object and the network and makes the feeder
  // the agent's input; the steps below use all of these.
  if (const ReturnCode code = loadAgent(text, context, handle); code < 0) return code;
  ZORRClassifyAgent& agent = *handle.agent;
  ZORRClfModel& model = *agent.myModel();
  model.classField = model.classificationResult->findClassField();
  // The fields must be in the model before startScoring, which builds the normalisation filter
  // from them.
  agent.setInputOutputFields(handle.fields, model.normalize, model.classField, 0);
  if (const ReturnCode code = model.setDefaultInputLinks(model.classField); code < 0) return code;
  handle.classCount = model.import->outputSize();
  // The mapping from unit to class holds only when both counts agree. With 4 outputs and 3
  // classes, unit 3 would give 4 - 2 - 3 = -1 and pass for no decision.
  if (model.network->numberOfOutputs() != handle.classCount) {
    return miningError(neural::msg::kSizesDiffer, model.network->getName(),
                       model.network->numberOfOutputs(), handle.classCount);
  }
  handle.labels = ZORRImport::classLabels(*model.classField);
  handle.labels.emplace_back(kUnknownClass);
  model.network->setDecisionThreshold(0.5);
  return startScoring(handle, *model.network);
}

}  // namespace
}  // namespace zor

using zor::NeuralClassApplyHandle;
using zor::ReturnCode;

// These checks tie the exported functions to the framework's function types, so a changed
// signature fails to compile instead of failing at the call.
static_assert(std::is_same_v<decltype(zorNeuralClassApply_openL), zor::EngineOpen>);
static_assert(std::is_same_v<decltype(zorNeuralClassApply_fetch),
                             zor::EngineFetch<zor::ZORModelPredictedClass>>);
static_assert(std::is_same_v<decltype(zorNeuralClassApply_close), zor::EngineClose>);
static_assert(std::is_same_v<decltype(zorNeuralClassConvertV6XML), zor::EngineConvert>);

ReturnCode zorNeuralClassApply_openL(const zor::ZORDMemData* modelText, const char* /*firstRecord*/,
                                     const zor::ZORLangContext* context, void** handle) {
  return zor::openHandle(*modelText, context, handle, zor::open);
}

ReturnCode zorNeuralClassApply_fetch(void* handle, const char* record,
                                     zor::ZORModelPredictedClass** result) {
  if (handle == nullptr) return zor::miningError(zor::neural::msg::kNoHandle);
  auto& opened = *static_cast<NeuralClassApplyHandle*>(handle);
  const ReturnCode rc = zor::feedRecord(opened, record);
  // A record that cannot be used returns here, before *result is set. A warning goes on to be
  // scored and is returned at the end.
  if (rc < 0) return rc;
  zor::ZORRClassifyAgent& agent = *opened.agent;
  zor::ZORRClfModel& model = *agent.myModel();
  float confidence = 0.0F;
  const int c = zor::clf_apply_net(agent, *model.import, *model.network,
                                   static_cast<int>(opened.classCount) + 1, confidence);
  // The result still holds the previous record's label, which has to go so that a record without a
  // decision has none.
  opened.result.classLabel.reset();
  if (c != -1) {
    // An index outside the classes gets the last label, "?", which differs from the absent label
    // of no decision.
    const bool known = c >= 0 && c < opened.classCount;
    opened.result.classLabel = known ? opened.labels[c] : opened.labels.back();
  }
  opened.result.confidence = static_cast<double>(confidence);
  *result = &opened.result;
  return rc;
}

ReturnCode zorNeuralClassApply_close(void* handle) {
  // The cast back to the handle's own type lets its agent and feeder be destroyed with it; a null
  // handle deletes nothing.
  delete static_cast<NeuralClassApplyHandle*>(handle);
  return zor::kWarning;
}
