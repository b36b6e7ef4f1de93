#include "engines/regression/scoring_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "anacore/messages/message_service.h"
#include "engines/regression/messages.h"
#include "engines/regression/regression_document.h"

namespace zor {

ReturnCode modelNotRead() {
  if (ZORMsg::getInstance().pending().severity <= kError) return kError;
  return miningError(regression::msg::kModelNotRead);
}

ZORStatApplMode::~ZORStatApplMode() {
  feeder_.reset();
  deletepivInputFields();
}

ReturnCode ZORStatApplMode::createModel(const ZORDMemData* modelText, const ZORLangContext* lc) {
  if (modelText == nullptr) return miningError(regression::msg::kNoStorage);
  ZORStatXMLDevice device;
  if (device.loadXML(modelText, lc) != kDone) return modelNotRead();
  if (device.getLinRegTable() == nullptr) return miningError(regression::msg::kNoStorage);
  const ZORStatRegressionModel reversed(device.getLinRegTable());
  copyTermsOf(reversed);
  setIntercept(reversed.getIntercept());
  if (checkMeanContributions() != kDone) return modelNotRead();
  createInputFields();
  feeder_ = std::make_unique<ZORDSingleRecordFeeder>();
  feeder_->setFields(fieldList_);
  feeder_->allValuesAreValid(false);
  return kDone;
}

// Takes each predictor's significance along: a term's p-value is 1.0 minus it.
void ZORStatApplMode::copyTermsOf(const ZORStatRegressionModel& model) {
  std::string name;
  std::string value;
  long e = 0;
  double coefficient = 0.0;
  double mean = 0.0;
  double significance = 0.0;
  for (long t = 0; t < model.getTotalNumberOfPredictorTerms(); ++t) {
    if (model.isNumericPredictorTerm(t)) {
      model.getNumericPredictorTerm(t, name, e, coefficient, mean, significance);
      addNumericPredictorTerm(name, e, coefficient, mean, 1.0 - significance);
    } else if (model.isCategoricalPredictorTerm(t)) {
      model.getCategoricalPredictorTerm(t, name, value, coefficient, significance);
      addCategoricalPredictorTerm(name, value, coefficient, 1.0 - significance);
    }
  }
}

// A record without a numeric predictor's input takes the sum of its coefficients times their means
// in its place. Where the document's own figures make that sum more than a number holds, no such
// record could be scored, which is told here rather than on every record.
ReturnCode ZORStatApplMode::checkMeanContributions() const {
  for (long i = 0; i < getNumberOfPredictors(); ++i) {
    if (std::isfinite(meanContribution(i))) continue;
    std::string name;
    long e = 0, largestE = 0;
    double coefficient = 0.0, mean = 0.0, significance = 0.0;
    double largestCoefficient = 0.0, largestMean = 0.0, largest = -1.0;
    for (long t = 0; t < getTotalNumberOfPredictorTerms(); ++t) {
      if (!isNumericPredictorTerm(t)) continue;
      getNumericPredictorTerm(t, name, e, coefficient, mean, significance);
      const double product = std::abs(coefficient * mean);
      if (name == getPredName(i) && product > largest) {
        largest = product;
        largestE = e;
        largestCoefficient = coefficient;
        largestMean = mean;
      }
    }
    return miningError(regression::msg::kMeanContributionBeyondNumbers, getPredName(i),
                       largestCoefficient, largestMean, largestE);
  }
  return kDone;
}

void ZORStatApplMode::createInputFields() {
  deletepivInputFields();
  inputFields_.reserve(static_cast<std::size_t>(getNumberOfPredictors()));
  for (long i = 0; i < getNumberOfPredictors(); ++i) {
    std::string name(getPredName(i));
    if (isCategoricalPredictor(i)) {
      inputFields_.push_back(
          std::make_unique<ZORCategoricalField>(std::move(name), ZOR_FieldType::kCategorical));
    } else {
      inputFields_.push_back(
          std::make_unique<ZORNumericField>(std::move(name), ZOR_FieldType::kNumeric));
    }
    fieldList_.push_back(inputFields_.back().get());
  }
}

void ZORStatApplMode::deletepivInputFields() {
  fieldList_.clear();
  while (!inputFields_.empty()) inputFields_.pop_back();
}

double ZORStatApplMode::calculate(std::string_view record, ReturnCode& code) {
  code = kDone;
  if (feeder_ == nullptr) return kNoPrediction;
  if (feeder_->setRecordValues(record) == kError) {
    miningInformation(regression::msg::kRecordUnusable);
    return kNoPrediction;
  }
  const bool anyValue = std::any_of(fieldList_.begin(), fieldList_.end(),
                                    [](const ZORField* f) { return f->hasValue(); });
  if (!fieldList_.empty() && !anyValue) {
    // A mean of every term would pass for a prediction: the record gets none, and says why.
    std::string names;
    for (const ZORField* field : fieldList_) {
      names.append(names.empty() ? "" : ", ").append(field->getName());
    }
    code = miningWarning(regression::msg::kRecordWithoutValues, names);
    return kNoPrediction;
  }
  const double value = ZORStatRegressionModel::calculate(fieldList_);
  if (std::isfinite(value)) return value;
  // No number holds the prediction: the record gets none, and the field that took it so far out
  // is named.
  const long largest = largestContributor(fieldList_);
  const ZORField& field = *fieldList_[static_cast<std::size_t>(largest)];
  code = field.hasValue() ? miningWarning(regression::msg::kValueBeyondNumbers, field.getName(),
                                          field.getValueText())
                          : miningWarning(regression::msg::kMeanBeyondNumbers, field.getName());
  return kNoPrediction;
}

}  // namespace zor
