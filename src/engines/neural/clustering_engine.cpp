// The neural clustering engine: the winner and the runner-up unit of the Kohonen map, their
// squared distances to the encoded record, and a confidence.

#include <type_traits>

#include "engines/neural/agent_handle.h"
#include "engines/neural/cluster_agent.h"
#include "engines/neural/import_object.h"
#include "engines/neural/neural_engines.h"
#include "framework/engine.h"

namespace zor {
namespace {

// The result record lives in the handle, so the pointer that a fetch gives out stays the same, its
// contents change with the next successful fetch, and it ends with the close.
struct NeuralClusterApplyHandle : AgentHandle<ZORRClusterAgent> {
  ZORModelAssignedCluster result;
};

// The order matters: the model exists only after loadAgent(), and startAssigning() expects the
// fields, the import object and the map to be set. A negative code ends the open at once.
ReturnCode open(const ZORDMemData& text, const ZORLangContext* context,
                NeuralClusterApplyHandle& handle) {
  if (const ReturnCode code = loadAgent(text, context, handle); code < 0) return code;
  ZORRClusterAgent& agent = *handle.agent;
  ZORRCluModel& model = *agent.myModel();
  agent.setInputFields(handle.fields, model.normalize);
  // The prediction and classification models pass their target field here; a map has none, so the
  // import plans input slots alone.
  if (const ReturnCode code = model.setDefaultInputLinks(nullptr); code < 0) return code;
  agent.startAssigning();
  return startScoring(handle, *model.map);
}

}  // namespace
}  // namespace zor

using zor::NeuralClusterApplyHandle;
using zor::ReturnCode;

// The engine functions are declared by hand in the header; these checks stop the build when a
// signature drifts from the function types that the framework calls through.
static_assert(std::is_same_v<decltype(zorNeuralClusterApply_openL), zor::EngineOpen>);
static_assert(std::is_same_v<decltype(zorNeuralClusterApply_fetch),
                             zor::EngineFetch<zor::ZORModelAssignedCluster>>);
static_assert(std::is_same_v<decltype(zorNeuralClusterApply_close), zor::EngineClose>);
static_assert(std::is_same_v<decltype(zorNeuralClusterConvertV6XML), zor::EngineConvert>);

ReturnCode zorNeuralClusterApply_openL(const zor::ZORDMemData* modelText,
                                       const char* /*firstRecord*/,
                                       const zor::ZORLangContext* context, void** handle) {
  return zor::openHandle(*modelText, context, handle, zor::open);
}

// On a null handle or a negative code the function returns before `*result` is set, so a caller
// may read the record only after a code that is not negative.
ReturnCode zorNeuralClusterApply_fetch(void* handle, const char* record,
                                       zor::ZORModelAssignedCluster** result) {
  if (handle == nullptr) return zor::miningError(zor::neural::msg::kNoHandle);
  auto& opened = *static_cast<NeuralClusterApplyHandle*>(handle);
  ReturnCode rc = zor::feedRecord(opened, record);
  if (rc < 0) return rc;
  zor::MapAssignment assigned;
  const ReturnCode assignment = opened.agent->assign(assigned);
  if (assignment < 0) return assignment;
  // Neither step failed, but either may have warned, so the two codes are combined instead of the
  // second replacing the first.
  rc = zor::mergeCodes(rc, assignment);
  zor::ZORModelAssignedCluster& out = opened.result;
  // The agent counts units in long and the record holds 32 bits; the -1 of an unset winner or
  // runner-up passes through unchanged.
  out.clusId1 = static_cast<std::int32_t>(assigned.winner);
  out.score1 = assigned.winnerScore;
  out.clusId2 = static_cast<std::int32_t>(assigned.runnerUp);
  out.score2 = assigned.runnerUpScore;
  out.conf = assigned.confidence;
  *result = &opened.result;
  return rc;
}

// The handle is deleted as its concrete type, which takes the agent, the model and the result
// record with it. A null handle is accepted, as deleting null does nothing.
ReturnCode zorNeuralClusterApply_close(void* handle) {
  delete static_cast<NeuralClusterApplyHandle*>(handle);
  return zor::kWarning;
}
