// Writing a regression model as a PMML RegressionModel document.
#include <fstream>

#include "anacore/messages/message_service.h"
#include "engines/regression/messages.h"
#include "engines/regression/regression_document.h"

namespace zor {
namespace {

constexpr std::string_view kCopyright = "Copyright (c) Tarn Quillon Scoring";
constexpr std::string_view kApplicationName = "Tarn Quillon Scoring";
constexpr std::string_view kApplicationVersion = "7.1";

}  // namespace

// Term t must be numeric, as saveXML has tested. The significance is fetched but not written here,
// since it belongs to the predictor and stands in the DataField of the same name.
void ZORStatXMLDevice::printXMLNumericPredictorTerm(long t, ZORUXMLostream& xml) const {
  std::string name;
  long exponent = 0;
  double coefficient = 0.0, mean = 0.0, significance = 0.0;
  model_->getNumericPredictorTerm(t, name, exponent, coefficient, mean, significance);
  xml.startElem("NumericPredictor").writeAttr("name", name).writeAttr("exponent", exponent);
  xml.writeAttr("coefficient", coefficient);
  // A mean of zero can be left out because the reader takes 0.0 when the attribute is absent.
  if (mean != 0.0) xml.writeAttr("mean", mean);
  xml.endElem();
}

// Writes one element per value, so a predictor with three values appears as three elements of the
// same name.
void ZORStatXMLDevice::printXMLCategoricalPredictorTerm(long t, ZORUXMLostream& xml) const {
  std::string name, value;
  double coefficient = 0.0, significance = 0.0;
  model_->getCategoricalPredictorTerm(t, name, value, coefficient, significance);
  xml.startElem("CategoricalPredictor").writeAttr("name", name).writeAttr("value", value);
  xml.writeAttr("coefficient", coefficient).endElem();
}

ReturnCode ZORStatXMLDevice::saveResult(const char* file) const {
  return file == nullptr ? miningError(regression::msg::kNoStorage) : kDone;
}

// Keeps a copy, so the caller still owns `model`. The copy lists the predictors in reverse order,
// and a document saved from it does too. A null argument raises a message and keeps the current
// model; the name and the statistics are not touched in either case.
void ZORStatXMLDevice::set(const ZORStatRegressionModel* model) {
  if (model == nullptr) {
    miningError(regression::msg::kNoStorage);
    return;
  }
  model_ = std::make_unique<ZORStatRegressionModel>(model);
}

ReturnCode ZORStatXMLDevice::saveXML(const std::string& file) const {
  // The one failure that this method returns without raising a message itself.
  if (!model_) return kError;
  // Opening truncates, so an existing file has lost its contents even if a later step fails.
  std::ofstream out(file, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out) return miningError(regression::msg::kDocumentNotOpened, file);
  ZORUXMLostream xml(out);
  xml.writeXMLdecl();
  xml.startElem("PMML").writeAttr("version", "1.1");
  xml.startElem("Header").writeAttr("copyright", kCopyright);
  xml.startElem("Application").writeAttr("name", kApplicationName);
  xml.writeAttr("version", kApplicationVersion).endElem();
  xml.endElem();

  const ZORStatRegressionModel& model = *model_;
  // The dictionary lists predictors only, one field each; the target is named in RegressionModel
  // instead. The significances must be written here, because the reader looks them up by field
  // name.
  xml.startElem("DataDictionary").writeAttr("numberOfFields", model.getNumberOfPredictors());
  for (long i = 0; i < model.getNumberOfPredictors(); ++i) {
    xml.startElem("DataField").writeAttr("name", model.getPredName(i));
    xml.writeAttr("optype", model.isNumericPredictor(i) ? "continuous" : "categorical");
    xml.writeAttr("x-significance", model.getPredSignificance(i)).endElem();
  }
  xml.endElem();

  xml.startElem("RegressionModel");
  if (!modelName_.empty()) xml.writeAttr("modelName", modelName_);
  // The largest exponent decides: up to 1 the model is linear, from 2 on it is polynomial.
  xml.writeAttr("modelType",
                model.isLinearModel() ? "linearRegression" : "stepwisePolynomialRegression");
  xml.writeAttr("targetVariableName", model.getTargetVariableName());
  xml.startElem("RegressionTable").writeAttr("intercept", model.getIntercept());
  // Terms are numbered across all predictors, so those of one predictor come out next to each
  // other.
  for (long t = 0; t < model.getTotalNumberOfPredictorTerms(); ++t) {
    if (model.isNumericPredictorTerm(t)) {
      printXMLNumericPredictorTerm(t, xml);
    } else if (model.isCategoricalPredictorTerm(t)) {
      printXMLCategoricalPredictorTerm(t, xml);
    }
  }
  // Closes RegressionTable and then RegressionModel, which leaves PMML open for the extension.
  xml.endElem().endElem();

  // Both parts are needed because the reader refuses visualizer information without a fitting
  // table. The quality figures lie inside the same block, so they are written only along with
  // these parts.
  if (anova_ && fittingTable_) {
    xml.startElem("Extension");
    if (rSquared_ || adjustedRSquared_) {
      xml.startElem("X-modelQuality");
      if (rSquared_) xml.writeAttr("x-rSquared", *rSquared_);
      if (adjustedRSquared_) xml.writeAttr("x-adjustedRSquared", *adjustedRSquared_);
      xml.endElem();
    }
    xml.startElem("X-additionalVisualizerInformation");
    xml.writeAttr("x-standardError", standardError_);
    xml.writeAttr("x-confidenceLevel", confidenceLevel_);
    xml.writeAttr("x-durbinWatsonProbability", durbinWatsonProbability_);
    xml.writeAttr("x-durbinWatsonLag", durbinWatsonLag_);
    anova_->printXML(xml);
    xml.startElem("X-fittingTable");
    fittingTable_->printXML(xml);
    xml.endElem();
    xml.endElem();
    xml.endElem();
  }
  xml.endElem();
  // A text that no document can hold was named by the writer, which is why the document is not
  // whole; any other failure is the system's.
  if (!xml.flushPendingStuff()) {
    return xml.refusedText() ? kError : miningError(regression::msg::kDocumentNotWritten, file);
  }
  // Closing writes what the file stream still buffers, so a failure such as a full disk may show
  // only now; the state is therefore tested after the close.
  out.close();
  return out.fail() ? miningError(regression::msg::kDocumentNotWritten, file) : kDone;
}

}  // namespace zor
