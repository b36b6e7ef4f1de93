/*
 * Builds a regression equation from single terms and evaluates it against a row of input fields.
 * Adding a term finds its predictor by name or appends one, so terms of the same name gather in
 * one predictor whose index never changes afterwards. Writers and the copy constructor see the
 * terms under one running number, which is translated back to a predictor and a position within
 * it. The number of terms is cached and counted again after an addition.
 */
#include "engines/regression/regression_model.h"

#include <cmath>

#include "anacore/messages/message_service.h"
#include "engines/regression/messages.h"

namespace zor {

// Re-adds the terms from last to first through the public methods, which rebuild the name index
// and the polynomial degree. With A holding terms 0 and 1 and B holding term 2, B is added first
// and the copy's order is B, A. `other` must not be null.
ZORStatRegressionModel::ZORStatRegressionModel(const ZORStatRegressionModel* other)
    : ZORStatRegressionModel() {
  intercept_ = other->intercept_;
  targetVariableName_ = other->targetVariableName_;
  std::string name;
  std::string value;
  long e = 0;
  double coefficient = 0.0;
  double mean = 0.0;
  double significance = 0.0;
  for (long t = other->getTotalNumberOfPredictorTerms() - 1; t >= 0; --t) {
    if (other->isNumericPredictorTerm(t)) {
      other->getNumericPredictorTerm(t, name, e, coefficient, mean, significance);
      // The getter gives a significance while the add method expects a p-value, hence the
      // complement.
      addNumericPredictorTerm(name, e, coefficient, mean, 1.0 - significance);
    } else if (other->isCategoricalPredictorTerm(t)) {
      other->getCategoricalPredictorTerm(t, name, value, coefficient, significance);
      addCategoricalPredictorTerm(name, value, coefficient, 1.0 - significance);
    }
  }
}

// Predictors are only ever appended, so an index stored here stays valid. On failure nothing is
// entered in the index.
long ZORStatRegressionModel::predictorNamed(std::string_view name) {
  if (const long found = findPredictor(name); found >= 0) return found;
  if (appendPredictor() != kDone) return -1;
  const long index = getNumberOfPredictors() - 1;
  predictors_.back().setPredName(name);
  indexes_.emplace(std::string(name), index);
  return index;
}

void ZORStatRegressionModel::addNumericPredictorTerm(std::string_view name, long e,
                                                     double coefficient, double mean,
                                                     double pValue) {
  // Marks the cached count as stale; without this, loops over the terms would miss the new one.
  totalTermCount_ = -1;
  const long index = predictorNamed(name);
  if (index < 0) return;
  // The reference is taken after a possible append, because growth of the vector would invalidate
  // an earlier one.
  ZORStatPred& predictor = predictors_[static_cast<std::size_t>(index)];
  predictor.addNumPredTerm(e, coefficient, mean, pValue);
  predictor.setPredName(name);
  // Exponents 1, 3 and 2 leave the degree at 3.
  if (e > polynomDegree_) polynomDegree_ = e;
}

void ZORStatRegressionModel::addCategoricalPredictorTerm(std::string_view name,
                                                         std::string_view value, double coefficient,
                                                         double pValue) {
  totalTermCount_ = -1;
  const long index = predictorNamed(name);
  if (index < 0) return;
  ZORStatPred& predictor = predictors_[static_cast<std::size_t>(index)];
  predictor.addCatPredTerm(value, coefficient, pValue);
  predictor.setPredName(name);
}

ReturnCode ZORStatRegressionModel::appendPredictor() {
  if (getNumberOfPredictors() == capacity_ && increasePredictors() != kDone) return kError;
  predictors_.emplace_back();
  return kDone;
}

ReturnCode ZORStatRegressionModel::increasePredictors() {
  // Capacity doubles from 2 up to 1024. At 1024 the next doubling would give 2048, so adding a
  // 1025th predictor fails with the message.
  if (2 * capacity_ > kMaxPredictors) return miningError(regression::msg::kArrayFull);
  capacity_ *= 2;
  predictors_.reserve(static_cast<std::size_t>(capacity_));
  return kDone;
}

// A const call may write the cache, so even concurrent readers would need a lock.
long ZORStatRegressionModel::getTotalNumberOfPredictorTerms() const {
  if (totalTermCount_ < 0) {
    long sum = 0;
    for (long i = getNumberOfPredictors() - 1; i >= 0; --i) {
      sum += predictor(i).getNumberOfPredictorTerms();
    }
    totalTermCount_ = sum;
  }
  return totalTermCount_;
}

// Adds up term counts until the sum passes t. With predictors of 2 and 3 terms, t = 3 gives {1,
// 1}: the first sum, 2, does not exceed 3, the second, 5, does, and 3 - 2 = 1. Predictors without
// terms are skipped, and a t of 5 gives {-1, 0}.
std::pair<long, long> ZORStatRegressionModel::locateTerm(long t) const {
  if (t < 0) return {-1, 0};
  long before = 0;
  for (long i = 0; i < getNumberOfPredictors(); ++i) {
    const long through = before + predictor(i).getNumberOfPredictorTerms();
    if (through > t) return {i, t - before};
    before = through;
  }
  return {-1, 0};
}

bool ZORStatRegressionModel::isNumericPredictorTerm(long t) const {
  // An index of -1 is no predictor, so a term number out of range is simply not numeric.
  return isNumericPredictor(locateTerm(t).first);
}

bool ZORStatRegressionModel::isCategoricalPredictorTerm(long t) const {
  return isCategoricalPredictor(locateTerm(t).first);
}

// All outputs are set in any case: for a t out of range the name is empty and the numbers are
// zero.
void ZORStatRegressionModel::getNumericPredictorTerm(long t, std::string& name, long& e,
                                                     double& coefficient, double& mean,
                                                     double& significance) const {
  const auto [index, k] = locateTerm(t);
  name = getPredName(index);
  significance = getPredSignificance(index);
  e = 0;
  coefficient = mean = 0.0;
  if (isPredictor(index)) predictor(index).getNumPredTerm(k, e, coefficient, mean);
}

void ZORStatRegressionModel::getCategoricalPredictorTerm(long t, std::string& name,
                                                         std::string& value, double& coefficient,
                                                         double& significance) const {
  const auto [index, k] = locateTerm(t);
  name = getPredName(index);
  significance = getPredSignificance(index);
  value.clear();
  coefficient = 0.0;
  if (isPredictor(index)) predictor(index).getCatPredTerm(k, value, coefficient);
}

double ZORStatRegressionModel::calculate(std::span<ZORField* const> fields) const {
  double sum = intercept_;
  // Fields and predictors are paired by position, so the caller must supply the fields in
  // predictor order and none may be null. Surplus entries on either side are ignored.
  const std::size_t count = std::min(fields.size(), predictors_.size());
  for (std::size_t i = 0; i < count; ++i) sum += predictors_[i].calculate(*fields[i]);
  return sum;
}

long ZORStatRegressionModel::largestContributor(std::span<ZORField* const> fields) const {
  long largest = -1;
  // Starts below zero so that even a contribution of 0.0 is chosen when nothing larger follows.
  double magnitude = -1.0;
  const std::size_t count = std::min(fields.size(), predictors_.size());
  for (std::size_t i = 0; i < count; ++i) {
    const double contribution = std::abs(predictors_[i].calculate(*fields[i]));
    const double m = std::isnan(contribution) ? HUGE_VAL : contribution;
    // The strict comparison keeps the first of equals: contributions -5, 3 and 5 give index 0.
    if (m > magnitude) {
      magnitude = m;
      largest = static_cast<long>(i);
    }
  }
  return largest;
}

}  // namespace zor
