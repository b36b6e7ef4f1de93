// The term table of a linear or polynomial regression result: per term its name, coefficient,
// standard error, beta coefficient, F value and probability, and mean, then the constant with its
// standard error.
//
// Each term also names its input field, its category (for a categorical term) and its exponent
// (for a numeric one). A table read from an old statistics result file may lack these; then every
// term is taken as numeric, of exponent 1, on the field that bears the term's name. A value; used
// by one thread at a time.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

class ZORStatLinRegTable {
 public:
  // Replaces everything by n empty terms that have their fields, categories and exponents.
  void setSize(long n);
  // Drops the fields, categories and exponents of the terms, as an old result file may lack them.
  void clearTermVariables() { variables_.reset(); }
  bool hasTermVariables() const { return variables_.has_value(); }
  long getSize() const { return std::ssize(names_); }

  void setIndependentVariableName(long i, std::string_view name) { names_.at(index(i)) = name; }
  const std::string& getIndependentVariableName(long i) const { return names_.at(index(i)); }

  void setRegressionCoefficient(long i, double value) { cell(i, kCoefficient) = value; }
  void setStdError(long i, double value) { cell(i, kStdError) = value; }
  void setBetaCoefficient(long i, double value) { cell(i, kBeta) = value; }
  void setFValue(long i, double value) { cell(i, kFValue) = value; }
  void setFProbability(long i, double value) { cell(i, kFProbability) = value; }
  double getRegressionCoefficient(long i) const { return cell(i, kCoefficient); }
  double getStdError(long i) const { return cell(i, kStdError); }
  double getBetaCoefficient(long i) const { return cell(i, kBeta); }
  double getFValue(long i) const { return cell(i, kFValue); }
  double getFProbability(long i) const { return cell(i, kFProbability); }

  void setMean(long i, double mean) { means_.at(index(i)) = mean; }
  double getMean(long i) const { return means_.at(index(i)); }
  void setConstant(double constant, double standardError) {
    constant_ = constant;
    constantStdError_ = standardError;
  }
  void getConstant(double& constant, double& standardError) const {
    constant = constant_;
    standardError = constantStdError_;
  }

  void setNumericVariable(long i, std::string_view field, long exponent);
  void setCategoricalVariable(long i, std::string_view field, std::string_view member);
  bool isNumericVariable(long i) const;
  bool isCategoricalVariable(long i) const;
  // Without term variables: the term's name and exponent 1.
  void getNumericVariable(long i, std::string& field, long& exponent) const;
  void getCategoricalVariable(long i, std::string& field, std::string& member) const;

 private:
  enum Column { kCoefficient, kStdError, kBeta, kFValue, kFProbability };
  enum Type : long { kNumericTerm = 0, kCategoricalTerm = 1 };

  struct Variables {
    std::vector<std::string> fields;
    std::vector<std::string> members;
    std::vector<long> types;
    std::vector<long> exponents;
  };

  static std::size_t index(long i) { return static_cast<std::size_t>(i); }
  double& cell(long i, Column c) { return matrix_.at(index(i))[c]; }
  double cell(long i, Column c) const { return matrix_.at(index(i))[c]; }

  std::vector<std::string> names_;
  std::vector<std::array<double, 5>> matrix_;
  double constant_ = 0.0;
  double constantStdError_ = 0.0;
  std::vector<double> means_;
  std::optional<Variables> variables_;
};

}  // namespace zor
