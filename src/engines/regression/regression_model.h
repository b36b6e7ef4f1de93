// A linear or stepwise-polynomial regression model: an intercept plus one contribution per named
// predictor (predictors.h).
//
// The readers fill it term by term; predictors keep the order in which their names first came.
// Its value for a record is the intercept plus the contributions of the predictors, added in
// predictor order, one input field per predictor. The terms are numbered from 0 over the
// predictors in order, for the writers and for copying. A model holds at most 1024 predictors
// (7503 past that). It owns its predictors and is used by one thread at a time.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anacore/fields/field.h"
#include "anacore/messages/return_code.h"
#include "anacore/text/words.h"
#include "engines/regression/predictors.h"

namespace zor {

inline constexpr long kMaxPredictors = 1024;

class ZORStatRegressionModel {
 public:
  ZORStatRegressionModel() { predictors_.reserve(2); }
  // A copy of the terms of `other` with their significances, intercept and target: the predictors
  // come in the reverse order, and so do the values of each categorical predictor.
  explicit ZORStatRegressionModel(const ZORStatRegressionModel* other);
  ZORStatRegressionModel(const ZORStatRegressionModel&) = delete;
  ZORStatRegressionModel& operator=(const ZORStatRegressionModel&) = delete;
  ~ZORStatRegressionModel() = default;

  void addNumericPredictorTerm(std::string_view name, long e, double coefficient, double mean,
                               double pValue);
  void addCategoricalPredictorTerm(std::string_view name, std::string_view value,
                                   double coefficient, double pValue);

  // The index of the predictor of that name, -1 when none.
  long findPredictor(std::string_view name) const {
    const auto found = indexes_.find(name);
    return found != indexes_.end() ? found->second : -1;
  }
  // Appends an empty predictor: kDone, or kError with its message raised.
  ReturnCode appendPredictor();
  ReturnCode increasePredictors();

  long getTotalNumberOfPredictorTerms() const;
  long getNumberOfPredictors() const { return std::ssize(predictors_); }
  long getNumberOfPredictorTerms(long i) const {
    return isPredictor(i) ? predictor(i).getNumberOfPredictorTerms() : 0;
  }

  bool isNumericPredictorTerm(long t) const;
  bool isCategoricalPredictorTerm(long t) const;
  // Term t with its predictor's name and significance; ask for the kind that the test above gave.
  void getNumericPredictorTerm(long t, std::string& name, long& e, double& coefficient,
                               double& mean, double& significance) const;
  void getCategoricalPredictorTerm(long t, std::string& name, std::string& value,
                                   double& coefficient, double& significance) const;

  bool isNumericPredictor(long i) const { return isPredictor(i) && predictor(i).isNumericPred(); }
  bool isCategoricalPredictor(long i) const {
    return isPredictor(i) && predictor(i).isCategoricalPred();
  }
  double getPredSignificance(long i) const {
    return isPredictor(i) ? predictor(i).getPredSignificance() : 0.0;
  }
  std::string_view getPredName(long i) const {
    return isPredictor(i) ? std::string_view(predictor(i).getPredName()) : std::string_view();
  }

  void setIntercept(double intercept) { intercept_ = intercept; }
  double getIntercept() const { return intercept_; }
  void setTargetVariableName(std::string_view name) { targetVariableName_ = name; }
  const std::string& getTargetVariableName() const { return targetVariableName_; }
  // The largest exponent ever given, whether it was stored or not.
  long getPolynomDegree() const { return polynomDegree_; }
  bool isLinearModel() const { return polynomDegree_ <= 1; }
  bool isSPRModel() const { return polynomDegree_ > 1; }

  // The value of the equation for the fields' current values; field i belongs to predictor i.
  double calculate(std::span<ZORField* const> fields) const;
  // The predictor whose contribution to that value is the largest in magnitude (one that is no
  // number counts as the largest); -1 without predictors.
  long largestContributor(std::span<ZORField* const> fields) const;
  // What numeric predictor i contributes to a record without its input; 0.0 for any other.
  double meanContribution(long i) const {
    return isNumericPredictor(i) ? predictor(i).meanContribution() : 0.0;
  }

  void print() const;

 private:
  bool isPredictor(long i) const { return i >= 0 && i < getNumberOfPredictors(); }
  const ZORStatPred& predictor(long i) const { return predictors_[static_cast<std::size_t>(i)]; }
  // The predictor holding term t and the term's number within it; -1 and 0 when none does.
  std::pair<long, long> locateTerm(long t) const;
  // The predictor of that name, appended when there is none; -1 when it cannot be.
  long predictorNamed(std::string_view name);

  std::vector<ZORStatPred> predictors_;
  long capacity_ = 2;
  TextMap<long> indexes_;
  double intercept_ = 0.0;
  std::string targetVariableName_;
  long polynomDegree_ = 0;
  mutable long totalTermCount_ = 0;  // -1 when it must be counted again.
};

}  // namespace zor
