/*
 * Stores the terms of a predictor and computes its contribution to a prediction. ZORStatPred holds
 * one part, numeric or categorical, and passes terms and queries on to it. A stored coefficient of
 * 0.0 means that there is no term, so counting and listing skip such entries. Two results are
 * cached and worked out on demand: the number of terms, and the contribution of a missing numeric
 * input. Adding a term invalidates them.
 */
#include "engines/regression/predictors.h"

namespace zor {

// Setting an exponent again replaces its coefficient and mean, and a coefficient of 0.0 takes the
// term out of the listing.
void ZORStatNumPredictor::addTerm(long e, double coefficient, double mean, double /*pValue*/) {
  coefficients_.set(e, coefficient);
  means_.set(e, mean);
  meanContributionValid_ = false;
}

void ZORStatNumPredictor::getTerm(long k, long& e, double& coefficient, double& mean) const {
  e = 0;
  coefficient = mean = 0.0;
  long seen = 0;
  for (long exponent = 1; exponent <= coefficients_.getMaxPosition(); ++exponent) {
    if (coefficients_.get(exponent) == 0.0) continue;
    // Only entries that are not 0.0 advance seen. With coefficients at exponents 1 and 3, k = 1
    // finds exponent 3.
    if (seen++ == k) {
      e = exponent;
      coefficient = coefficients_.get(exponent);
      mean = means_.get(exponent);
      return;
    }
  }
}

long ZORStatNumPredictor::getNumPredTerms() const {
  long count = 0;
  for (long exponent = 1; exponent <= coefficients_.getMaxPosition(); ++exponent) {
    if (coefficients_.get(exponent) != 0.0) ++count;
  }
  return count;
}

double ZORStatNumPredictor::calculate(double x) const {
  if (x == 0.0) return 0.0;
  double sum = 0.0;
  for (long e = coefficients_.getMaxPosition(); e >= 1; --e) {
    if (const double c = coefficients_.get(e); c != 0.0) sum += c;
    // The multiplication also runs for absent exponents, since each step down must raise the power
    // of the terms above it. With 2 at exponent 1, 3 at exponent 3 and x = 2, sum goes 6, 12, then
    // (12 + 2) * 2 = 28. There is no constant here; the intercept is kept apart from the
    // predictors.
    sum *= x;
  }
  return sum;
}

double ZORStatNumPredictor::calculateDefault() const {
  if (meanContributionValid_) return meanContribution_;
  meanContribution_ = 0.0;
  for (long e = coefficients_.getMaxPosition(); e >= 1; --e) {
    const double c = coefficients_.get(e);
    const double m = means_.get(e);
    // Skipping zeros on both sides keeps a zero paired with an infinite value from turning the sum
    // into a not-a-number.
    if (c != 0.0 && m != 0.0) meanContribution_ += c * m;
  }
  meanContributionValid_ = true;
  return meanContribution_;
}

void ZORStatCatPredictor::addTerm(std::string_view value, double coefficient, double /*pValue*/) {
  values_.insert(value);
  // A value that found no room has the index -1, which the store refuses with its message.
  coefficients_.set(values_.find(value), coefficient);
}

void ZORStatCatPredictor::getTerm(long k, std::string& value, double& coefficient) const {
  value.clear();
  coefficient = 0.0;
  long seen = 0;
  // Categories are indexed from 0, unlike exponents, which start at 1.
  for (long index = 0; index <= values_.getMaxPosition(); ++index) {
    if (coefficients_.get(index) == 0.0) continue;
    if (seen++ == k) {
      value = values_.get(index);
      coefficient = coefficients_.get(index);
      return;
    }
  }
}

long ZORStatCatPredictor::getNumPredTerms() const {
  long count = 0;
  for (long index = 0; index <= values_.getMaxPosition(); ++index) {
    if (coefficients_.get(index) != 0.0) ++count;
  }
  return count;
}

namespace {

// A not-a-number on either side leaves the smallest p-value as it is.
void takeSmaller(double& smallest, double pValue) {
  if (smallest > pValue) smallest = pValue;
}

}  // namespace

void ZORStatPred::addNumPredTerm(long e, double coefficient, double mean, double pValue) {
  // The count is only marked as stale, because the new term may add an entry, replace one or, with
  // 0.0, remove one.
  termCount_ = -1;
  if (!isNumericPred()) {
    part_.emplace<ZORStatNumPredictor>();
    // The p-values of the discarded kind must not count towards the significance of the new one.
    smallestPValue_ = 1.0;
  }
  std::get<ZORStatNumPredictor>(part_).addTerm(e, coefficient, mean, pValue);
  // The minimum covers all p-values added for this kind: 0.03 followed by 0.2 leaves 0.03, a
  // significance of 0.97. Replacing a term does not raise it again.
  takeSmaller(smallestPValue_, pValue);
}

void ZORStatPred::addCatPredTerm(std::string_view value, double coefficient, double pValue) {
  termCount_ = -1;
  if (!isCategoricalPred()) {
    part_.emplace<ZORStatCatPredictor>();
    smallestPValue_ = 1.0;
  }
  std::get<ZORStatCatPredictor>(part_).addTerm(value, coefficient, pValue);
  takeSmaller(smallestPValue_, pValue);
}

void ZORStatPred::getNumPredTerm(long k, long& e, double& coefficient, double& mean) const {
  e = 0;
  coefficient = mean = 0.0;
  // This call also brings the cached count up to date; a predictor without a part has 0 terms, so
  // each k is refused.
  if (k < 0 || k >= getNumberOfPredictorTerms()) return;
  if (const auto* numeric = std::get_if<ZORStatNumPredictor>(&part_)) {
    numeric->getTerm(k, e, coefficient, mean);
  }
}

void ZORStatPred::getCatPredTerm(long k, std::string& value, double& coefficient) const {
  value.clear();
  coefficient = 0.0;
  if (k < 0 || k >= getNumberOfPredictorTerms()) return;
  if (const auto* categorical = std::get_if<ZORStatCatPredictor>(&part_)) {
    categorical->getTerm(k, value, coefficient);
  }
}

long ZORStatPred::getNumberOfPredictorTerms() const {
  if (termCount_ < 0) {
    if (const auto* numeric = std::get_if<ZORStatNumPredictor>(&part_)) {
      termCount_ = numeric->getNumPredTerms();
    } else if (const auto* categorical = std::get_if<ZORStatCatPredictor>(&part_)) {
      termCount_ = categorical->getNumPredTerms();
    } else {
      termCount_ = 0;
    }
  }
  return termCount_;
}

double ZORStatPred::calculate(const ZORField& field) const {
  if (const auto* numeric = std::get_if<ZORStatNumPredictor>(&part_)) {
    const ZORNumericField* input = field.asNumeric();
    // A field that is not numeric is treated like one without a value: the mean contribution
    // stands in for it.
    return input != nullptr && input->hasValue() ? numeric->calculate(input->getDoubleValue())
                                                 : numeric->calculateDefault();
  }
  if (const auto* categorical = std::get_if<ZORStatCatPredictor>(&part_)) {
    const ZORCategoricalField* input = field.asCategorical();
    // A categorical input has no mean to fall back on, so a missing value adds nothing, just like
    // an unknown category.
    return input != nullptr && input->hasValue() ? categorical->calculate(input->getStringValue())
                                                 : 0.0;
  }
  return 0.0;
}

void ZORStatPred::deletepivNumPred() {
  // Going back to the empty state destroys the polynomial, and calculate then gives 0.0; a
  // categorical part is left alone.
  if (isNumericPred()) part_.emplace<std::monostate>();
}

void ZORStatPred::deletepivCatPred() {
  if (isCategoricalPred()) part_.emplace<std::monostate>();
}

}  // namespace zor
