#include "engines/neural/cluster_agent.h"

#include <algorithm>
#include <cmath>

#include "engines/neural/import_object.h"

namespace zor {

double ZORRClusterAgent::confidence(double s1, double s2, double inputs) {
  if (!(inputs > 0.0 && s1 >= 0.0 && s2 >= 0.0)) return 0.0;
  const double root = std::sqrt(inputs);
  if (s2 >= inputs) return std::max(0.0, 1.0 - std::sqrt(s1) / root);
  return 0.5 + 0.5 * (std::sqrt(s2) - std::sqrt(s1)) / root;
}

ReturnCode ZORRClusterAgent::loadXMLResult(const ZORDMemData& text, const ZORLangContext* context) {
  ZORDOMDocument document;
  if (const ReturnCode code = ZORDOMDocument::parseDocument(text, context, document); code < 0) {
    return code;
  }
  auto result = std::make_unique<ZORDNeuralClusteringResult>();
  if (result->ZORDBasicDescrStatsResult::loadResults(document) < 0)
    return miningError(neural::msg::kModelNotLoaded);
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
  return model_->map != nullptr ? kDone : kError;
}

}  // namespace zor
