// Reading a regression model from its PMML text.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "anacore/messages/message_service.h"
#include "anacore/xml/dom_document.h"
#include "engines/regression/messages.h"
#include "engines/regression/regression_document.h"

namespace zor {
namespace {

// The returned code is the step's own result, so one call both names the absent element or
// attribute and ends the step.
ReturnCode missing(std::string_view item) {
  return miningError(regression::msg::kItemMissing, item);
}

// A coefficient or intercept that is no finite number would give every record no finite score.
ReturnCode notFinite(std::string_view owner, std::string_view figure, const DOM_Element& element) {
  // The message quotes the attribute's text as it stands in the document, not the parsed number,
  // so `figure` has to be the attribute's exact name.
  return miningError(regression::msg::kFigureNotFinite, owner, figure,
                     element.getAttributeValue(figure).value_or(""));
}

}  // namespace

// The steps of one load, each returning kDone or the error it raised.
class ZORStatXMLDevice::Reading {
 public:
  // Both arguments are kept by reference and must outlive this object.
  Reading(ZORStatXMLDevice& device, const ZORDOMDocument& document)
      : device_(device), document_(document) {}

  ReturnCode readModelElement();
  ReturnCode readIntercept();
  ReturnCode readNumericPredictors();
  ReturnCode readCategoricalPredictors();
  void readModelQuality();
  ReturnCode readVisualizerInformation();

 private:
  // The one element of that name; null, with message 7500, when there is none or several.
  DOM_Element unique(std::string_view name) const {
    const DOM_Element element = document_.getUniqueElementByTagName(name);
    // Called for its message alone: the caller sees the null element and returns kError itself.
    if (!element) missing(name);
    return element;
  }
  double significance(std::string_view name) const {
    return getPredictorSignificanceFromXMLFile(name, dataDictionary_);
  }

  ZORStatXMLDevice& device_;
  const ZORDOMDocument& document_;
  // Set by readIntercept and searched by significance() for each predictor term.
  DOM_Element dataDictionary_;
};

// Parses the text, then fills a new model step by step and stops at the first step that fails. The
// previous model stays in place when the text is null or cannot be parsed.
ReturnCode ZORStatXMLDevice::loadXML(const ZORDMemData* modelText, const ZORLangContext* lc) {
  if (modelText == nullptr) return miningError(regression::msg::kNoStorage);
  ZORDOMDocument document;
  if (ZORDOMDocument::parseDocument(*modelText, lc, document) != kDone) {
    return miningError(regression::msg::kTextNotParsed);
  }
  // From here on a failing step leaves model_ set but only partly filled, so the return code
  // decides whether the model may be used.
  model_ = std::make_unique<ZORStatRegressionModel>();
  Reading reading(*this, document);
  // The order matters: readIntercept also finds the data dictionary, from which both predictor
  // steps take their significances. Numeric terms are added before categorical ones, which fixes
  // the order of the predictors and so the order of the input fields.
  for (const auto step : {&Reading::readModelElement, &Reading::readIntercept,
                          &Reading::readNumericPredictors, &Reading::readCategoricalPredictors}) {
    if (const ReturnCode code = (reading.*step)(); code != kDone) return code;
  }
  reading.readModelQuality();
  return reading.readVisualizerInformation();
}

ReturnCode ZORStatXMLDevice::Reading::readModelElement() {
  const DOM_Element model = unique("RegressionModel");
  if (!model) return kError;
  // The name is optional: without it the model gets an empty name, which saveXML leaves out again.
  // The target below is required.
  device_.modelName_ = model.getAttributeValue("modelName").value_or(std::string());
  const std::optional<std::string> target = model.getAttributeValue("targetVariableName");
  if (!target) return missing("targetVariableName");
  device_.model_->setTargetVariableName(*target);
  return kDone;
}

ReturnCode ZORStatXMLDevice::Reading::readIntercept() {
  const DOM_Element table = unique("RegressionTable");
  if (!table) return kError;
  const std::optional<double> intercept = table.getRealAttribute("intercept");
  if (!intercept) return missing("intercept");
  if (!std::isfinite(*intercept)) return notFinite("the regression table", "intercept", table);
  device_.model_->setIntercept(*intercept);
  // A document without exactly one DataDictionary is refused here, even when it has no predictors.
  dataDictionary_ = unique("DataDictionary");
  return dataDictionary_ ? kDone : kError;
}

// Collects the elements from the whole document and adds one term for each. Elements that share a
// name go to the same predictor: "age" with exponent 1 and "age" with exponent 2 become one
// predictor given two terms.
ReturnCode ZORStatXMLDevice::Reading::readNumericPredictors() {
  for (const DOM_Element& predictor : document_.getElementsByTagName("NumericPredictor")) {
    const std::optional<std::string> name = predictor.getAttributeValue("name");
    if (!name) return missing("name");
    const std::optional<long> exponent = predictor.getIntegerAttribute("exponent");
    if (!exponent) return missing("exponent");
    const std::optional<double> coefficient = predictor.getRealAttribute("coefficient");
    if (!coefficient) return missing("coefficient");
    if (!std::isfinite(*coefficient)) return notFinite(*name, "coefficient", predictor);
    // A record without the predictor scores its mean, so the mean must be a finite number.
    const double mean = predictor.getRealAttribute("mean").value_or(0.0);
    if (!std::isfinite(mean)) {
      return miningError(regression::msg::kMeanNotFinite, *name,
                         predictor.getAttributeValue("mean").value_or(""));
    }
    // The document holds a significance, the model takes a p-value, its complement: x-significance
    // 0.75 is passed on as 0.25, and a field without the attribute counts as 1.0 and gives 0.0.
    device_.model_->addNumericPredictorTerm(*name, *exponent, *coefficient, mean,
                                            1.0 - significance(*name));
  }
  return kDone;
}

// Each element stands for one value of a predictor, so "color" with "red" and "color" with "blue"
// add two terms to one predictor. Unlike a numeric term there is neither exponent nor mean.
ReturnCode ZORStatXMLDevice::Reading::readCategoricalPredictors() {
  for (const DOM_Element& predictor : document_.getElementsByTagName("CategoricalPredictor")) {
    const std::optional<std::string> name = predictor.getAttributeValue("name");
    if (!name) return missing("name");
    const std::optional<std::string> value = predictor.getAttributeValue("value");
    if (!value) return missing("value");
    const std::optional<double> coefficient = predictor.getRealAttribute("coefficient");
    if (!coefficient) return missing("coefficient");
    if (!std::isfinite(*coefficient)) return notFinite(*name, "coefficient", predictor);
    // The significance is looked up by name alone, so all values of one predictor get the same
    // p-value.
    device_.model_->addCategoricalPredictorTerm(*name, *value, *coefficient,
                                                1.0 - significance(*name));
  }
  return kDone;
}

void ZORStatXMLDevice::Reading::readModelQuality() {
  // Asked of the document directly, not through unique(), because the element is optional and its
  // absence must raise no message. Each figure is optional too, and one that is absent leaves the
  // device's field as it was.
  const DOM_Element quality = document_.getUniqueElementByTagName("X-modelQuality");
  if (!quality) return;
  if (const auto rSquared = quality.getRealAttribute("x-rSquared")) device_.rSquared_ = *rSquared;
  if (const auto adjusted = quality.getRealAttribute("x-adjustedRSquared")) {
    device_.adjustedRSquared_ = *adjusted;
  }
}

// The whole element may be absent, which is a success; once it is there, its four attributes, the
// analysis of variance and the fitting table are all required.
ReturnCode ZORStatXMLDevice::Reading::readVisualizerInformation() {
  const DOM_Element information =
      document_.getUniqueElementByTagName("X-additionalVisualizerInformation");
  if (!information) return kDone;
  // Each pair couples an attribute with the device field it fills. Values are stored as they are
  // read, so when x-confidenceLevel is missing, standardError_ has already been replaced.
  for (const auto& [name, value] :
       {std::pair{"x-standardError", &device_.standardError_},
        std::pair{"x-confidenceLevel", &device_.confidenceLevel_},
        std::pair{"x-durbinWatsonProbability", &device_.durbinWatsonProbability_}}) {
    const std::optional<double> read = information.getRealAttribute(name);
    if (!read) return missing(name);
    *value = *read;
  }
  const std::optional<long> lag = information.getIntegerAttribute("x-durbinWatsonLag");
  if (!lag) return missing("x-durbinWatsonLag");
  device_.durbinWatsonLag_ = *lag;

  device_.anova_ = std::make_unique<ZORStatLinRegANOVA>();
  if (const ReturnCode code = device_.anova_->loadXML(information); code != kDone) return code;

  device_.fittingTable_ = std::make_unique<ZORStatTable>();
  const DOM_Element fitting = unique("X-fittingTable");
  if (!fitting) return kError;
  // A table that failed to load is dropped again. saveXML writes the statistics only when both
  // anova_ and fittingTable_ are set, so a half-read table never reaches a document.
  if (const ReturnCode code = device_.fittingTable_->loadXML(fitting); code != kDone) {
    device_.fittingTable_.reset();
    return code;
  }
  return kDone;
}

// Walks the DataField children in document order and takes the first whose name matches exactly.
// An unknown name, or a match without x-significance, gives 1.0 silently.
double ZORStatXMLDevice::getPredictorSignificanceFromXMLFile(std::string_view name,
                                                             const DOM_Node& dataDictionary) {
  DOM_Node field = dataDictionary.getFirstElementChildWithName("DataField");
  if (!field) {
    miningWarning(regression::msg::kItemMissing, "DataField");
    return 1.0;
  }
  for (; field; field = field.getNextElementSiblingWithName("DataField")) {
    const std::optional<std::string> fieldName = field.getAttributeValue("name");
    // A field without a name ends the search with a warning, even if a later field would have
    // matched. The load itself goes on with 1.0.
    if (!fieldName) {
      miningWarning(regression::msg::kItemMissing, "name");
      return 1.0;
    }
    if (*fieldName == name) return field.getRealAttribute("x-significance").value_or(1.0);
  }
  return 1.0;
}

}  // namespace zor
