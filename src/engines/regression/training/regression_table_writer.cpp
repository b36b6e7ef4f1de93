// Filling a statistics result from a finished regression computation.
#include "engines/regression/legacy/regression_tables.h"
#include "engines/regression/training/stepwise_regression.h"

namespace zor {
namespace {

// The figures of the equation's coefficient `slot` in one row of the table.
void setCoefficient(ZORStatLinRegTable& table, long row, const ZORLIEquation& equation, long slot,
                    double mean) {
  // The slot counts from 0 for the constant, so the terms of the equation begin at slot 1. The
  // mean comes in separately because the callers differ: one reads it from the regression's means,
  // the other gives 0.0 for a category.
  table.setRegressionCoefficient(row, equation.coefficient[slot]);
  table.setStdError(row, equation.stdError[slot]);
  table.setBetaCoefficient(row, equation.beta[slot]);
  table.setFValue(row, equation.fValue[slot]);
  table.setFProbability(row, equation.fSignificance[slot]);
  table.setMean(row, mean);
}

// An equation without a constant shows it as zero.
void setConstant(ZORStatLinRegTable& table, const ZORLIEquation& equation, int withConstant) {
  if (withConstant != 0) {
    table.setConstant(equation.coefficient[0], equation.stdError[0]);
  } else {
    table.setConstant(0.0, 0.0);
  }
}

// A numeric column holds a variable or, after the first `variables` columns, one of its powers.
std::string powerName(const std::string& name, long exponent) {
  // The name "x" with exponent 3 becomes "x **3"; exponent 1 leaves the plain name.
  return exponent > 1 ? name + " **" + std::to_string(exponent) : name;
}

}  // namespace

// Only active terms get a row here, numeric and categorical alike, and each row stores its
// variable with the exponent or category as well as the display name. writeRegressionTable differs
// in both points.
void ZORSPFunction::writeRegressionTable2(ZORStatLinearRegressionResult& result,
                                          const std::vector<std::string>& names, int withConstant,
                                          const ZORSPRegression& regression,
                                          const ZORCAVarList& categoricals,
                                          const ZORStatNumberOfVariables& counts) {
  const ZORLIEquation& equation = *regression.getEquation();
  const std::vector<double>& means = regression.getMeans();
  const ZORSPRegression::Flags active = regression.getActiveVariables();
  long rows = 0;
  // Slot 0 is left out because the constant has its own place in the table. The sum has to cover
  // the rows that the two loops below fill, since the table gets its size before them.
  for (long i = 1; i < counts.numberOfColumns; ++i)
    rows += active[static_cast<std::size_t>(i)] != 0;
  ZORStatLinRegTable table;
  // A model without an active term still gets a table of one row, which neither loop then fills.
  table.setSize(rows == 0 ? 1 : rows);

  long row = 0;
  // fill moves on to the next row, so whatever else belongs to a row must be set before it is
  // called.
  const auto fill = [&](long slot, double mean) {
    setCoefficient(table, row++, equation, slot, mean);
  };
  const long variables = counts.numberOfNumericVariables - 1;  // The target is not one.
  // The test of variables keeps the division and remainder below from dividing by zero when the
  // inputs are categorical only.
  for (long i = 1; i < counts.numberOfNumericColumns && variables > 0; ++i) {
    if (active[static_cast<std::size_t>(i)] == 0) continue;
    // The columns run through all variables once per power. With 3 variables, column 5 gives name
    // (5 - 1) % 3 + 1 = 2 and exponent (5 - 1) / 3 + 1 = 2, the square of the second variable.
    const std::string& name = names.at(static_cast<std::size_t>((i - 1) % variables + 1));
    const long exponent = (i - 1) / variables + 1;
    table.setNumericVariable(row, name, exponent);
    table.setIndependentVariableName(row, powerName(name, exponent));
    fill(i, means[static_cast<std::size_t>(i)]);
  }
  long index = 0;
  for (long k = 0; k < counts.numberOfCategoricalColumns; ++k) {
    const std::string* variable = nullptr;
    const std::string* member = nullptr;
    // The walk through the categories advances only by this call, so it has to come before the
    // test for inactive columns; skipping it would shift the names of the columns that follow.
    categoricals.getNextMappingName(index, variable, member);
    const long slot = counts.numberOfNumericColumns + k;
    if (active[static_cast<std::size_t>(slot)] == 0 || variable == nullptr || member == nullptr) {
      continue;
    }
    table.setCategoricalVariable(row, *variable, *member);
    table.setIndependentVariableName(row, *variable + "(" + *member + ")");
    // A category has no mean in this table and shows 0.0.
    fill(slot, 0.0);
  }
  setConstant(table, equation, withConstant);
  result.set(table);
}

void ZORSPFunction::writeRegressionTable(ZORStatLinearRegressionResult& result,
                                         const std::vector<std::string>& names, int withConstant,
                                         const ZORSPRegression& regression,
                                         const ZORCAVarList& categoricals,
                                         const ZORStatNumberOfVariables& counts) {
  const ZORLIEquation& equation = *regression.getEquation();
  const std::vector<double>& means = regression.getMeans();
  const ZORSPRegression::Flags active = regression.getActiveVariables();
  // Each categorical column takes a row, active or not; only the numeric terms are filtered. The
  // second loop below therefore has no test of active.
  long rows = counts.numberOfCategoricalColumns;
  for (long i = 1; i < counts.numberOfNumericColumns; ++i) {
    rows += active[static_cast<std::size_t>(i)] != 0;
  }
  ZORStatLinRegTable table;
  table.setSize(rows == 0 ? 1 : rows);
  // The rows of this table are described by their display name alone; no variable, exponent or
  // category is set for them.
  table.clearTermVariables();

  long row = 0;
  const auto fill = [&](long slot, const std::string& name) {
    table.setIndependentVariableName(row, name);
    setCoefficient(table, row++, equation, slot, means[static_cast<std::size_t>(slot)]);
  };
  const long variables = counts.numberOfNumericVariables - 1;  // The target is not one.
  for (long i = 1; i < counts.numberOfNumericColumns && variables > 0; ++i) {
    if (active[static_cast<std::size_t>(i)] == 0) continue;
    const std::string& name = names.at(static_cast<std::size_t>((i - 1) % variables + 1));
    const long exponent = (i - 1) / variables + 1;
    fill(i, powerName(name, exponent));
  }
  long index = 0;
  for (long k = 0; k < counts.numberOfCategoricalColumns; ++k) {
    // A column without a mapping name keeps its row under an empty name, so the number of rows
    // still agrees with the size set above.
    fill(counts.numberOfNumericColumns + k, categoricals.getNextMappingName(index).value_or(""));
  }
  setConstant(table, equation, withConstant);
  result.set(table);
}

void ZORSPFunction::writeRegressionAnova(ZORStatLinearRegressionResult& result,
                                         const ZORLIAnova& anova) {
  ZORStatLinRegANOVA table;
  // R squared and the standard error go directly into the result, the rest into the table. F
  // compares the mean squares of regression and residual, so it is handed over in the regression
  // line only.
  result.setRSquared(anova.squaredCor);
  result.setStandardError(anova.stdError);
  table.setRegression(static_cast<double>(anova.regression.dOF), anova.regression.sumOfSquares,
                      anova.regression.meanSquare, anova.regression.fValue,
                      anova.regression.significance);
  table.setResidual(static_cast<double>(anova.residual.dOF), anova.residual.sumOfSquares,
                    anova.residual.meanSquare);
  table.setTotal(static_cast<double>(anova.total.dOF), anova.total.sumOfSquares);
  result.set(table);
}

void ZORSPFunction::writeRegressionData(ZORStatLinearRegressionResult& result,
                                        const std::string& dependentName, double confidenceLevel,
                                        long durbinWatsonLag, double durbinWatsonProbability,
                                        int throughOrigin) {
  result.setDependentVariableName(dependentName);
  result.setDurbinWatsonProbability(durbinWatsonLag, durbinWatsonProbability);
  result.setConfidenceLevel(confidenceLevel);
  result.setThroughOrigin(throughOrigin);
}

}  // namespace zor
