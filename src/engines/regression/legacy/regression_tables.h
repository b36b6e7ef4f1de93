// Moves a regression equation between the term table of a statistics result and the numbered
// slots of an equation vector.
//
// Slot 0 is the constant. Numeric variable v (0-based, in the order of the names) with exponent e
// sits in slot 1 + v + N * (e - 1), N being the number of numeric variables: all exponent-1 slots
// come first. The categorical indicator columns follow, in the order of the categorical list, from
// slot N * E + 1 on, E being the largest exponent.
//
// Reading serves the import of old result files; writing, defined beside the training code,
// serves the mining run. All members are static and keep no state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anacore/messages/return_code.h"
#include "engines/regression/legacy/categorical_variables.h"
#include "engines/regression/legacy/statistics_result.h"
#include "engines/regression/regression_records.h"

namespace zor {

class ZORSPRegression;

struct ZORStatNumberOfVariables {
  int numberOfVariables = 0;
  int numberOfNumericVariables = 0;
  int numberOfCategoricalVariables = 0;
  int numberOfColumns = 0;
  int numberOfNumericColumns = 0;  // N * E + 1, slot 0 included.
  int numberOfCategoricalColumns = 0;
};

// The largest exponent that a result file may give a term.
inline constexpr long kMaxExponent = 127;

class ZORSPFunction {
 public:
  // Reads the file's term table into the slots. A table that names an exponent outside 1 to 127
  // or a category that cannot be mapped is refused with 2038; nothing is kept then.
  static ReturnCode readRegressionTable2(const std::string& resultFile,
                                         std::vector<std::string>& names, int& maxExponent,
                                         std::vector<double>& means,
                                         std::unique_ptr<ZORLIEquation>& equation,
                                         ZORCAVarList& categoricals,
                                         ZORStatNumberOfVariables& counts);

  // The term table of a finished computation. `names` holds the target first, then the numeric
  // variables; the counts are those of the computation's layout.
  static void writeRegressionTable2(ZORStatLinearRegressionResult& result,
                                    const std::vector<std::string>& names, int withConstant,
                                    const ZORSPRegression& regression,
                                    const ZORCAVarList& categoricals,
                                    const ZORStatNumberOfVariables& counts);
  // The older form of the same table: display names only, and a row for every categorical
  // column, in the model or not.
  static void writeRegressionTable(ZORStatLinearRegressionResult& result,
                                   const std::vector<std::string>& names, int withConstant,
                                   const ZORSPRegression& regression,
                                   const ZORCAVarList& categoricals,
                                   const ZORStatNumberOfVariables& counts);
  static void writeRegressionAnova(ZORStatLinearRegressionResult& result, const ZORLIAnova& anova);
  static void writeRegressionData(ZORStatLinearRegressionResult& result,
                                  const std::string& dependentName, double confidenceLevel,
                                  long durbinWatsonLag, double durbinWatsonProbability,
                                  int throughOrigin);

  // Whether a run offers the variables that a model was trained on: kError with 7274 when it
  // offers fewer, with 7275 naming those it lacks; kDone otherwise, after the warning 7276 naming
  // those that the model does not use.
  static ReturnCode checkInputVariables(const std::vector<std::string>& input,
                                        const std::vector<std::string>& training);

  static bool isContainedIn(const std::string& name, const std::vector<std::string>& list);
  // The position of the first equal element; 0 when there is none.
  static long hasIndex(const std::string& name, const std::vector<std::string>& list);
};

}  // namespace zor
