/*
 * Loads a value-prediction model in two stages: the result object with its fields and settings,
 * then the runtime objects, restored from the same document or from a stream. Both loaders end in
 * buildModel, which looks up the import and the network by name, so restoring has to come first.
 */
#include "engines/neural/prediction_agent.h"

#include "engines/neural/import_object.h"

namespace zor {

ReturnCode ZORRPredictionAgent::loadXMLResult(const ZORDMemData& text,
                                              const ZORLangContext* context) {
  ZORDOMDocument document;
  if (const ReturnCode code = ZORDOMDocument::parseDocument(text, context, document); code < 0) {
    return code;
  }
  auto result = std::make_unique<ZORDNeuralPredictionResult>();
  if (result->loadResults(document) < 0) return modelNotLoaded();
  if (const ReturnCode code = restoreFromDocument(document); code < 0) return code;
  return buildModel(std::move(result));
}

ReturnCode ZORRPredictionAgent::loadV6ResultPYX(std::unique_ptr<ZORDNeuralPredictionResult> result,
                                                std::istream& stream, std::string_view resultFile) {
  if (const ReturnCode code = restoreAgentStream(stream, resultFile); code < 0) return code;
  return buildModel(std::move(result));
}

ReturnCode ZORRPredictionAgent::buildModel(std::unique_ptr<ZORDNeuralPredictionResult> result) {
  // The reference is taken before the move. The unique_ptr hands over only the pointer, so the
  // object stays where it is and can still be read once the model owns it.
  ZORDNeuralPredictionResult& loaded = *result;
  model_ = std::make_unique<ZORRPredModel>(std::move(result));
  model_->agent = this;
  model_->predictedField = loaded.findFieldByName(loaded.getPredictedFieldName());
  model_->outlierTreatment = loaded.getOutlierTreatment();
  model_->normalize = static_cast<int>(normalizeData());
  model_->import = requireObject<ZORRImport>("Import", "import object");
  // A failure from here on leaves model_ set, so callers must go by the return code and not by
  // myModel().
  if (model_->import == nullptr) return kError;
  model_->network = requireObject<BackPropNetwork>("PredictionNetwork", "back-propagation network");
  if (model_->network == nullptr) return kError;
  return requireFiniteNetwork(*model_->network);
}

}  // namespace zor
