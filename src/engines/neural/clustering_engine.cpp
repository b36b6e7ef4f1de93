// The neural clustering engine: the winner and the runner-up unit of the Kohonen map, their
// squared distances to the encoded record, and a confidence.

#include <cmath>
#include <type_traits>

#include "anacore/data/record_feeder.h"
#include "engines/neural/cluster_agent.h"
#include "engines/neural/import_object.h"
#include "engines/neural/neural_engines.h"
#include "framework/engine.h"

namespace zor {
namespace {

struct NeuralClusterApplyHandle {
  std::unique_ptr<ZORRClusterAgent> agent;
  std::unique_ptr<ZORDSingleRecordFeeder> feeder;
  FieldList fields;
  double inputs = 0.0;
  ZORModelAssignedCluster result;
};

ReturnCode open(const ZORDMemData& text, const ZORLangContext* context,
                NeuralClusterApplyHandle& handle) {
  handle.agent = std::make_unique<ZORRClusterAgent>();
  handle.feeder = std::make_unique<ZORDSingleRecordFeeder>();
  ZORRClusterAgent& agent = *handle.agent;
  if (const ReturnCode code = agent.loadResult(text, context); code < 0) return code;
  agent.baseInput = agent.top = handle.feeder.get();
  ZORRCluModel& model = *agent.myModel();
  handle.fields = model.getnewAllActiveFieldsFromStats();
  agent.setInputFields(handle.fields, model.normalize);
  if (const ReturnCode code = model.setDefaultInputLinks(nullptr); code < 0) return code;
  handle.inputs = static_cast<double>(model.import->inputSize());
  handle.feeder->setFields(handle.fields);
  handle.feeder->allValuesAreValid(false);
  if (agent.openDataInput() == kError) return kError;
  model.map->setRunMode(1);
  model.import->beginEpoch();
  model.map->beginEpoch();
  return kDone;
}

}  // namespace
}  // namespace zor

using zor::NeuralClusterApplyHandle;
using zor::ReturnCode;

static_assert(std::is_same_v<decltype(zorNeuralClusterApply_openL), zor::EngineOpen>);
static_assert(std::is_same_v<decltype(zorNeuralClusterApply_fetch),
                             zor::EngineFetch<zor::ZORModelAssignedCluster>>);
static_assert(std::is_same_v<decltype(zorNeuralClusterApply_close), zor::EngineClose>);
static_assert(std::is_same_v<decltype(zorNeuralClusterConvertV6XML), zor::EngineConvert>);

ReturnCode zorNeuralClusterApply_openL(const zor::ZORDMemData* modelText,
                                       const char* /*firstRecord*/,
                                       const zor::ZORLangContext* context, void** handle) {
  *handle = nullptr;
  auto opened = std::make_unique<NeuralClusterApplyHandle>();
  const ReturnCode code = zor::open(*modelText, context, *opened);
  if (code < 0) return code;
  *handle = opened.release();
  return zor::kDone;
}

ReturnCode zorNeuralClusterApply_fetch(void* handle, const char* record,
                                       zor::ZORModelAssignedCluster** result) {
  if (handle == nullptr) return zor::miningError(zor::neural::msg::kNoHandle);
  auto& opened = *static_cast<NeuralClusterApplyHandle*>(handle);
  const ReturnCode rc = opened.feeder->setRecordValues(record != nullptr ? record : "");
  if (rc < 0) return zor::kError;
  zor::ZORRClusterAgent& agent = *opened.agent;
  agent.top->getNextRecord();
  zor::ZORRCluModel& model = *agent.myModel();
  model.import->process();
  model.map->process();
  zor::ZORModelAssignedCluster& out = opened.result;
  out.clusId1 = static_cast<std::int32_t>(model.map->winnerUnit());
  out.score1 = model.map->winnerScore();
  out.clusId2 = static_cast<std::int32_t>(model.map->runnerUpUnit());
  out.score2 = model.map->runnerUpScore();
  out.conf = zor::ZORRClusterAgent::confidence(*out.score1, *out.score2, opened.inputs);
  *result = &opened.result;
  return rc;
}

ReturnCode zorNeuralClusterApply_close(void* handle) {
  delete static_cast<NeuralClusterApplyHandle*>(handle);
  return zor::kWarning;
}
