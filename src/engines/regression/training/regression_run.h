// A training run of a linear or polynomial regression: from a data source to a statistics result
// file that the import turns into a RegressionModel.
//
// The run reads the data three times: once for the categories of the categorical inputs, the
// target's spread and the largest magnitude of each numeric column, once to sum the rows of terms
// (powers of the numeric inputs up to the degree, and one indicator column per category, each
// numeric column in units of a power of two that bring its largest magnitude near 1), and once to
// keep about 150 rows of observed against predicted values; where the sums find nothing left
// unexplained, once more to measure the residuals row by row. Nothing is kept per row, so memory
// depends on the number of terms only. A row without a target value is left out; a missing input
// takes the mean of its column. A model with a figure that no double can hold in the units of the
// data is refused, naming the column to scale.
#pragma once

#include "anacore/data/mining_parameters.h"
#include "anacore/messages/return_code.h"
#include "engines/regression/training/stepwise_regression.h"

namespace zor {

struct ZORRegressionParameters : ZORMiningParameters {
  std::string pcvTargetField;
  NameList pcvInputFields;  // Numeric and categorical, in their order.
  ZORRegressionMethod cvMethod = ZORRegressionMethod::kFull;
  long cvPolynomDegree = 1;
  bool cvWithConstant = true;
  double cvEnterLevel = 0.05;   // Stepwise: a term enters below this significance...
  double cvRemoveLevel = 0.10;  // ...and leaves above this one.
  double cvConfidenceLevel = 0.95;
};

// Writes the result file pcvResultFile: kDone, or the error raised.
ReturnCode zorTrainRegression(const ZORRegressionParameters& parameters);

}  // namespace zor
