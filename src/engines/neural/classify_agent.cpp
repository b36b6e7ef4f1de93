/*
 * Builds a classification model from a document or from a result with its stream. Both paths
 * restore the agent's objects first and then meet in buildModel, which wraps the result and binds
 * those objects to it. That order matters, since the normalisation flag and the network come from
 * the restored stream.
 */
#include "engines/neural/classify_agent.h"

#include "engines/neural/import_object.h"

namespace zor {

ReturnCode ZORRClassifyAgent::loadResult(const ZORDMemData& text, const ZORLangContext* context) {
  const ReturnCode code = loadXMLResult(text, context);
  // The import pointer is bound only by a successful load, hence the test.
  if (code >= 0) model_->import->classification = 1;
  return code;
}

ReturnCode ZORRClassifyAgent::loadXMLResult(const ZORDMemData& text,
                                            const ZORLangContext* context) {
  ZORDOMDocument document;
  if (const ReturnCode code = ZORDOMDocument::parseDocument(text, context, document); code < 0) {
    return code;
  }
  auto result = std::make_unique<ZORDNeuralClassificationResult>();
  if (result->loadResults(document) < 0) return modelNotLoaded();
  if (const ReturnCode code = restoreFromDocument(document); code < 0) return code;
  return buildModel(std::move(result));
}

ReturnCode ZORRClassifyAgent::loadV6ResultPYX(
    std::unique_ptr<ZORDNeuralClassificationResult> result, std::istream& stream,
    std::string_view resultFile) {
  if (const ReturnCode code = restoreAgentStream(stream, resultFile); code < 0) return code;
  return buildModel(std::move(result));
}

ReturnCode ZORRClassifyAgent::buildModel(std::unique_ptr<ZORDNeuralClassificationResult> result) {
  // The reference stays usable after the move, which hands over the pointer and leaves the result
  // where it is.
  ZORDNeuralClassificationResult& loaded = *result;
  model_ = std::make_unique<ZORRClfModel>(std::move(result));
  model_->agent = this;
  model_->classField = loaded.findFieldByName(loaded.getClassFieldName());
  model_->outlierTreatment = loaded.getOutlierTreatment();
  model_->normalize = static_cast<int>(normalizeData());
  model_->import = requireObject<ZORRImport>("Import", "import object");
  // requireObject has raised the message already. model_ stays set but partly bound, so a failed
  // agent must not score.
  if (model_->import == nullptr) return kError;
  model_->network =
      requireObject<BackPropNetwork>("ClassificationNetwork", "back-propagation network");
  if (model_->network == nullptr) return kError;
  return requireFiniteNetwork(*model_->network);
}

}  // namespace zor
