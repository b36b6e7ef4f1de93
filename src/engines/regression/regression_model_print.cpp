// Dumps of a regression model to the standard output, for debugging.
#include <iostream>

#include "engines/regression/predictors.h"
#include "engines/regression/regression_document.h"
#include "engines/regression/regression_model.h"

namespace zor {

void ZORStatNumPredictor::print() const {
  // The position in both containers is the exponent, so the loop starts at 1 and includes the
  // largest one.
  for (long e = 1; e <= coefficients_.getMaxPosition(); ++e) {
    std::cout << "Coefficient: " << coefficients_.get(e) << "\tExponent: " << e
              << "\tMean: " << means_.get(e) << std::endl;
  }
}

void ZORStatCatPredictor::print() const {
  // Here the position is just a running number from 0, shared by a value and its coefficient.
  for (long index = 0; index <= coefficients_.getMaxPosition(); ++index) {
    std::cout << "Coefficient: " << coefficients_.get(index) << "\tValue: " << values_.get(index)
              << std::endl;
  }
}

void ZORStatPred::print() const {
  std::cout << "Name: " << name_ << std::endl;
  // At most one of the two lookups succeeds; a predictor that holds neither kind prints its name
  // alone.
  if (const auto* numeric = std::get_if<ZORStatNumPredictor>(&part_)) numeric->print();
  if (const auto* categorical = std::get_if<ZORStatCatPredictor>(&part_)) categorical->print();
}

void ZORStatRegressionModel::print() const {
  for (const ZORStatPred& predictor : predictors_) predictor.print();
}

void ZORStatXMLDevice::print() const {
  // A device holds no model until one is loaded or set.
  if (model_) {
    model_->print();
  } else {
    std::cout << "No model loaded\n";
  }
}

}  // namespace zor
