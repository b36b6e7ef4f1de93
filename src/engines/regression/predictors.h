// The predictors of a regression model: a polynomial in one numeric input, or a coefficient for
// each category of a categorical input.
//
// A term is an exponent of 1 or more, or a category, whose coefficient is not 0.0; exponent 0 is
// stored but never used. A predictor takes the kind of its last added term, so a term of the other
// kind discards what it held. A numeric input that is missing contributes the sum of coefficient
// times mean over its exponents, which is worked out at the first need and kept until a term
// changes. Predictors belong to one model and are used by one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "anacore/fields/field.h"
#include "engines/regression/dynamic_arrays.h"

namespace zor {

class ZORStatNumPredictor {
 public:
  // The p-value is not kept here.
  void addTerm(long e, double coefficient, double mean, double pValue);
  // The k-th term (from 0) in ascending order of exponent; 0 and 0.0 when there is none.
  void getTerm(long k, long& e, double& coefficient, double& mean) const;
  long getNumPredTerms() const;

  // The polynomial at x, by Horner's rule from the largest exponent down; exactly 0.0 at 0.0.
  double calculate(double x) const;
  // What the predictor contributes when its input is missing.
  double calculateDefault() const;

  void print() const;

 private:
  ZORStatDynamicRealArray coefficients_;
  ZORStatDynamicRealArray means_;
  mutable bool meanContributionValid_ = false;
  mutable double meanContribution_ = 0.0;
};

class ZORStatCatPredictor {
 public:
  // A value given again gets the later coefficient. The p-value is not kept here.
  void addTerm(std::string_view value, double coefficient, double pValue);
  // The k-th term (from 0) in insertion order, values of coefficient 0.0 skipped; the empty text
  // and 0.0 when there is none.
  void getTerm(long k, std::string& value, double& coefficient) const;
  long getNumPredTerms() const;

  // The coefficient of the category, 0.0 for one the predictor does not know.
  double calculate(std::string_view value) const {
    const long index = values_.find(value);
    return index >= 0 ? coefficients_.get(index) : 0.0;
  }

  void print() const;

 private:
  ZORStatDynamicYStringArray values_;
  ZORStatDynamicRealArray coefficients_;  // Entry i belongs to value i.
};

class ZORStatPred {
 public:
  void addNumPredTerm(long e, double coefficient, double mean, double pValue);
  void addCatPredTerm(std::string_view value, double coefficient, double pValue);
  // The k-th term; for k outside the terms or a predictor of the other kind, 0 and 0.0 or the
  // empty text and 0.0.
  void getNumPredTerm(long k, long& e, double& coefficient, double& mean) const;
  void getCatPredTerm(long k, std::string& value, double& coefficient) const;
  long getNumberOfPredictorTerms() const;

  void setPredName(std::string_view name) { name_ = name; }
  const std::string& getPredName() const { return name_; }
  bool isNumericPred() const { return std::holds_alternative<ZORStatNumPredictor>(part_); }
  bool isCategoricalPred() const { return std::holds_alternative<ZORStatCatPredictor>(part_); }
  double getPredSignificance() const { return 1.0 - smallestPValue_; }

  // The contribution for the field's current value.
  double calculate(const ZORField& field) const;
  // The contribution of a numeric predictor whose input is missing; 0.0 for any other.
  double meanContribution() const {
    const auto* numeric = std::get_if<ZORStatNumPredictor>(&part_);
    return numeric != nullptr ? numeric->calculateDefault() : 0.0;
  }

  void deletepivNumPred();
  void deletepivCatPred();

  void print() const;

 private:
  // Empty until the first term, then the part of the predictor's kind.
  std::variant<std::monostate, ZORStatNumPredictor, ZORStatCatPredictor> part_;
  std::string name_;
  double smallestPValue_ = 1.0;
  mutable long termCount_ = 0;  // -1 when it must be counted again.
};

}  // namespace zor
