// The neural clustering engine: the winner and the runner-up unit of the Kohonen map, their
// squared distances to the encoded record, and a confidence.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "engines/neural/agent_handle.h"
#include "engines/neural/cluster_agent.h"
#include "engines/neural/import_object.h"
#include "engines/neural/neural_engines.h"
#include "framework/engine.h"
#include "neurokit/kohonen_map.h"

namespace zor {
namespace {

struct NeuralClusterApplyHandle : AgentHandle<ZORRClusterAgent> {
  double inputs = 0.0;
  // The farthest an input may lie from 0 and still have the units told apart; see reachOf.
  double reach = 0.0;
  ZORModelAssignedCluster result;
};

// A squared distance is rounded to about 2^-52 of itself. An input within 2^26 times the map's
// extent E (its largest weight, and at least 1) has squared distances of at most about 2^52 E²,
// rounded by about E², while two units whose weights differ by more than 2^-27 E lie farther apart
// than that: the nearest unit is found, and no distance overflows. Beyond that reach the units
// tie, the first unit would win whichever side the input lies on, and far enough out the distances
// become infinite. Normalised inputs lie in [0, 1] and never reach so far.
double reachOf(const KohonenMapNetwork& map) {
  double extent = 1.0;
  for (const double weight : map.weights()) extent = std::max(extent, std::abs(weight));
  return std::ldexp(extent, 26);
}

// An input value beyond the map's reach, or none that is finite, places the record nowhere: such a
// value is scored as missing, with a warning that names it.
ReturnCode leaveOutValuesBeyondReach(const NeuralClusterApplyHandle& handle) {
  ReturnCode code = kDone;
  for (ZORField* field : handle.fields) {
    const std::optional<double> value = field->getNumericValue();
    if (!value || std::abs(*value) <= handle.reach) continue;
    code = miningWarning(neural::msg::kBeyondMapReach, field->getName(), field->getValueText(),
                         handle.reach);
    field->setMissing();
  }
  return code;
}

ReturnCode open(const ZORDMemData& text, const ZORLangContext* context,
                NeuralClusterApplyHandle& handle) {
  if (const ReturnCode code = loadAgent(text, context, handle); code < 0) return code;
  ZORRClusterAgent& agent = *handle.agent;
  ZORRCluModel& model = *agent.myModel();
  agent.setInputFields(handle.fields, model.normalize);
  if (const ReturnCode code = model.setDefaultInputLinks(nullptr); code < 0) return code;
  handle.inputs = static_cast<double>(model.import->inputSize());
  // A normalised map holds every input to the range of its statistics before it measures, so only
  // the raw inputs of a map without normalisation can lie beyond its reach.
  handle.reach =
      model.normalize != 0 ? std::numeric_limits<double>::infinity() : reachOf(*model.map);
  return startScoring(handle, *model.map);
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
  return zor::openHandle(*modelText, context, handle, zor::open);
}

ReturnCode zorNeuralClusterApply_fetch(void* handle, const char* record,
                                       zor::ZORModelAssignedCluster** result) {
  if (handle == nullptr) return zor::miningError(zor::neural::msg::kNoHandle);
  auto& opened = *static_cast<NeuralClusterApplyHandle*>(handle);
  ReturnCode rc = zor::feedRecord(opened, record);
  if (rc < 0) return rc;
  rc = zor::mergeCodes(rc, zor::leaveOutValuesBeyondReach(opened));
  zor::ZORRClusterAgent& agent = *opened.agent;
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
