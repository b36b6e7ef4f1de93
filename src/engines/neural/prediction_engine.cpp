// The neural value-prediction engine: open restores the agent and wires the feeder, the
// normalisation filter, the import object and the network; fetch runs one record through them.

#include <cmath>
#include <optional>
#include <type_traits>

#include "engines/neural/agent_handle.h"
#include "engines/neural/import_object.h"
#include "engines/neural/neural_engines.h"
#include "engines/neural/prediction_agent.h"
#include "framework/engine.h"

namespace zor {
namespace {

// The object behind the void pointer of the entry points: open fills it, each fetch overwrites its
// result, and close deletes it.
struct NeuralPredApplyHandle : AgentHandle<ZORRPredictionAgent> {
  // Fetch hands out a pointer to this member, so a prediction stays valid only until the next
  // fetch or the close of the same handle.
  ZORModelPredictedValue result;
};

// The prediction carries single-precision rounding, of the network output and again of the
// de-normalised value. A value beyond what a float holds keeps its double, where rounding would
// make it infinite; one that no double holds is no prediction.
std::optional<double> pred_apply_net(ZORRAgent& agent, ZORRImport& import,
                                     BackPropNetwork& network) {
  import.process();
  network.process();
  // The fields are reverted only after the import and the network have run, because those two work
  // on the normalised values.
  ZORRNormalizeDataFilter* filter = agent.normalizationFilter();
  if (filter != nullptr) filter->revertAllFieldValues();
  const float output = static_cast<float>(network.outputValues()[0]);
  if (filter == nullptr) return static_cast<double>(output);
  const double value = filter->invertOutNorm(static_cast<double>(output));
  if (!std::isfinite(value)) return std::nullopt;
  const auto rounded = static_cast<float>(value);
  // For example, 0.1 comes back as about 0.100000001, the nearest float, while 1e39 lies past the
  // float maximum of about 3.4e38 and is returned as the double it was.
  return std::isfinite(rounded) ? static_cast<double>(rounded) : value;
}

ReturnCode open(const ZORDMemData& text, const ZORLangContext* context,
                NeuralPredApplyHandle& handle) {
  if (const ReturnCode code = loadAgent(text, context, handle); code < 0) return code;
  ZORRPredictionAgent& agent = *handle.agent;
  ZORRPredModel& model = *agent.myModel();
  // Replaces the field that buildModel found by name with the one the result marks as predicted;
  // the wiring below and the warning in fetch use this one.
  model.predictedField = model.result().findFieldByIndicator(usage::kPredicted);
  // With normalisation on, the network output is mapped back through a numeric range, which a
  // categorical field does not have.
  if (model.normalize != 0 && model.predictedField->isCategorical()) {
    return miningError(neural::msg::kOutputNotNormalized, model.predictedField->getName());
  }
  // The flag is passed twice, once for the inputs and once for the predicted field, so both are
  // scaled or neither is.
  agent.setInputOutputFields(handle.fields, model.normalize, model.predictedField, model.normalize);
  if (const ReturnCode code = model.setDefaultInputLinks(model.predictedField); code < 0) {
    return code;
  }
  return startScoring(handle, *model.network);
}

}  // namespace
}  // namespace zor

using zor::NeuralPredApplyHandle;
using zor::ReturnCode;

// These tie the signatures of the entry points to the types the framework declares, so a mismatch
// stops the build.
static_assert(std::is_same_v<decltype(zorNeuralPredApply_openL), zor::EngineOpen>);
static_assert(std::is_same_v<decltype(zorNeuralPredApply_fetch),
                             zor::EngineFetch<zor::ZORModelPredictedValue>>);
static_assert(std::is_same_v<decltype(zorNeuralPredApply_close), zor::EngineClose>);
static_assert(std::is_same_v<decltype(zorNeuralPredConvertV6XML), zor::EngineConvert>);

ReturnCode zorNeuralPredApply_openL(const zor::ZORDMemData* modelText, const char* /*firstRecord*/,
                                    const zor::ZORLangContext* context, void** handle) {
  return zor::openHandle(*modelText, context, handle, zor::open);
}

ReturnCode zorNeuralPredApply_fetch(void* handle, const char* record,
                                    zor::ZORModelPredictedValue** result) {
  if (handle == nullptr) return zor::miningError(zor::neural::msg::kNoHandle);
  auto& opened = *static_cast<NeuralPredApplyHandle*>(handle);
  const ReturnCode rc = zor::feedRecord(opened, record);
  if (rc < 0) return rc;
  zor::ZORRPredictionAgent& agent = *opened.agent;
  zor::ZORRPredModel& model = *agent.myModel();
  opened.result.predictedValue = zor::pred_apply_net(agent, *model.import, *model.network);
  *result = &opened.result;
  // The code of feedRecord is passed on with the prediction, so a warning about the record still
  // reaches the caller.
  if (opened.result.predictedValue) return rc;
  // The filter exists here: without one, pred_apply_net returns the network output and the
  // prediction is never empty. The caller still gets the result object, with no value in it.
  const zor::ZORRNormalizedFieldParams& scale = agent.normalizationFilter()->outputParams();
  return zor::miningWarning(zor::neural::msg::kPredictionBeyondRange,
                            model.predictedField->getName(), scale.low, scale.high);
}

ReturnCode zorNeuralPredApply_close(void* handle) {
  // Deleting a null pointer does nothing, so closing a null handle is allowed.
  delete static_cast<NeuralPredApplyHandle*>(handle);
  return zor::kWarning;
}
