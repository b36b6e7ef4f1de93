/*
 * Loads a Kohonen map model and assigns records to its units. Loading restores the agent's objects
 * before buildModel binds them. After that startAssigning must run once the input fields are set,
 * because it sizes the per-field state that assign indexes. For each record assign hides values
 * beyond the map's reach, runs the import object and the map, and puts the values back.
 */
#include "engines/neural/cluster_agent.h"

#include <algorithm>
#include <cmath>

#include "engines/neural/import_object.h"
#include "engines/neural/map_reach.h"

namespace zor {

double ZORRClusterAgent::confidence(double s1, double s2, double inputs) {
  // Written as a negated test so that NaN in any argument also gives 0.
  if (!(inputs > 0.0 && s1 >= 0.0 && s2 >= 0.0)) return 0.0;
  const double root = std::sqrt(inputs);
  // A runner-up this far off no longer counts, and the winner's distance alone decides: inputs 4,
  // s1 1 and s2 9 give 1 - 1/2 = 0.5. The floor holds when s1 exceeds inputs.
  if (s2 >= inputs) return std::max(0.0, 1.0 - std::sqrt(s1) / root);
  // Equal scores give 0.5, and a wider gap gives more: inputs 4, s1 1 and s2 2.25 give 0.5 + 0.5 *
  // 0.5 / 2 = 0.625.
  return 0.5 + 0.5 * (std::sqrt(s2) - std::sqrt(s1)) / root;
}

ReturnCode ZORRClusterAgent::loadXMLResult(const ZORDMemData& text, const ZORLangContext* context) {
  ZORDOMDocument document;
  if (const ReturnCode code = ZORDOMDocument::parseDocument(text, context, document); code < 0) {
    return code;
  }
  auto result = std::make_unique<ZORDNeuralClusteringResult>();
  if (result->ZORDBasicDescrStatsResult::loadResults(document) < 0) return modelNotLoaded();
  if (const ReturnCode code = restoreFromDocument(document); code < 0) return code;
  return buildModel(std::move(result));
}

ReturnCode ZORRClusterAgent::loadV6ResultPYX(std::unique_ptr<ZORDNeuralClusteringResult> result,
                                             std::istream& stream, std::string_view resultFile) {
  if (const ReturnCode code = restoreAgentStream(stream, resultFile); code < 0) return code;
  return buildModel(std::move(result));
}

ReturnCode ZORRClusterAgent::buildModel(std::unique_ptr<ZORDNeuralClusteringResult> result) {
  ZORDNeuralClusteringResult& loaded = *result;
  model_ = std::make_unique<ZORRCluModel>(std::move(result));
  model_->agent = this;
  model_->outlierTreatment = loaded.getOutlierTreatment();
  model_->normalize = static_cast<int>(normalizeData());
  model_->import = requireObject<ZORRImport>("Import", "import object");
  if (model_->import == nullptr) return kError;
  model_->map = requireObject<KohonenMapNetwork>("KMapNetwork", "Kohonen map");
  if (model_->map == nullptr) return kError;
  return kohonen::checkWeights(*model_->map);
}

// A normalised map holds every input to the range of its statistics before it measures, so only
// the raw inputs of a map without normalisation can lie beyond its reach.
void ZORRClusterAgent::startAssigning() {
  const ZORRCluModel& model = *model_;
  reach_ =
      model.normalize != 0 ? std::numeric_limits<double>::infinity() : kohonen::reachOf(*model.map);
  warned_.assign(model.inputFields.size(), false);
  leftOut_.clear();
  leftOut_.reserve(model.inputFields.size());
}

ReturnCode ZORRClusterAgent::assign(MapAssignment& out) {
  const ZORRCluModel& model = *model_;
  ReturnCode code = kDone;
  for (std::size_t i = 0; i < model.inputFields.size(); ++i) {
    ZORField* field = model.inputFields[i];
    const std::optional<double> value = field->getNumericValue();
    // The limit itself is within reach: at 100, a value of -100 stays and -250 is left out. NaN
    // fails the comparison and is left out too.
    if (!value || std::abs(*value) <= reach_) continue;
    // The message comes once per field until startAssigning runs again, but the record's code is a
    // warning every time.
    if (!warned_[i]) {
      warned_[i] = true;
      miningWarning(neural::msg::kBeyondMapReach, field->getName(), field->getValueText(), reach_);
    }
    code = kWarning;
    // Save the value before setMissing discards it.
    leftOut_.emplace_back(field->asNumeric(), *value);
    field->setMissing();
  }
  const bool scored = model.import->process() == 0 && model.map->process() == 0;
  // Values go back before the failure test, so the caller's fields are whole even when scoring
  // fails; out is then left untouched.
  for (const auto& [field, value] : leftOut_) field->setValue(value);
  leftOut_.clear();
  if (!scored) return kError;
  const KohonenMapNetwork& map = *model.map;
  out.winner = map.winnerUnit();
  out.winnerScore = map.winnerScore();
  out.runnerUp = map.runnerUpUnit();
  out.runnerUpScore = map.runnerUpScore();
  out.confidence = confidence(out.winnerScore, out.runnerUpScore,
                              static_cast<double>(model.import->inputSize()));
  return code;
}

}  // namespace zor
