// Reading the term table of an old statistics result file into equation slots.
#include <algorithm>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "engines/regression/legacy/regression_tables.h"

namespace zor {

bool ZORSPFunction::isContainedIn(const std::string& name, const std::vector<std::string>& list) {
  return std::ranges::find(list, name) != list.end();
}

// Since 0 is also the first position, the result means something only for a name known to be in
// the list.
long ZORSPFunction::hasIndex(const std::string& name, const std::vector<std::string>& list) {
  const auto found = std::ranges::find(list, name);
  return found != list.end() ? found - list.begin() : 0;
}

// The table's variables: the numeric names in their order, the highest exponent, the number of
// categorical variables and their members. False for an exponent or member that cannot be.
struct TableVariables {
  std::vector<std::string> numeric;
  // Numeric and categorical names together, used to count each name once.
  std::vector<std::string> all;
  ZORCAVarList lists;
  long exponentMax = 1;
  long categoricalCount = 0;
};

// Goes over the rows twice, numeric terms first and categorical ones second. A variable appears in
// one row per exponent or per member, so names are collected only at their first row, and that
// order decides the slots.
bool scanVariables(const ZORStatLinRegTable& table, long n, TableVariables& variables) {
  auto& [numeric, all, lists, exponentMax, categoricalCount] = variables;
  for (long i = 0; i < n; ++i) {
    if (!table.isNumericVariable(i)) continue;
    std::string name;
    long exponent = 0;
    table.getNumericVariable(i, name, exponent);
    if (name.empty()) continue;  // The filler row of a table without terms.
    if (exponent < 1 || exponent > kMaxExponent) return false;
    if (!ZORSPFunction::isContainedIn(name, all)) {
      numeric.push_back(name);
      all.push_back(name);
    }
    exponentMax = std::max(exponentMax, exponent);
  }
  for (long i = 0; i < n; ++i) {
    if (table.isNumericVariable(i) || !table.isCategoricalVariable(i)) continue;
    std::string name, member;
    table.getCategoricalVariable(i, name, member);
    if (!ZORSPFunction::isContainedIn(name, all)) {
      ++categoricalCount;
      all.push_back(name);
    }
    // Fails when a variable would get more than kMaxMembers members; a repeated member is
    // accepted.
    if (lists.updateVariable(name, member) != kDone) {
      return false;
    }
  }
  return true;
}

// Works in three stages: scan the variables to learn the layout, copy each row's figures into its
// slot, then hand everything over. The output arguments are assigned only in the last stage, so a
// failure leaves the caller's values as they were.
ReturnCode ZORSPFunction::readRegressionTable2(const std::string& resultFile,
                                               std::vector<std::string>& names, int& maxExponent,
                                               std::vector<double>& means,
                                               std::unique_ptr<ZORLIEquation>& equation,
                                               ZORCAVarList& categoricals,
                                               ZORStatNumberOfVariables& counts) {
  ReturnCode status = kDone;
  ZORStatLinearRegressionResult result(status, resultFile);
  if (status < 0) {
    ZORDTrace::trace(ZOR_Component::kStatistics, "regression table",
                     "Invalid training result file:" + resultFile);
    return status;
  }
  // The code from load goes only to the trace; the caller gets the result of fileError.
  if (const ReturnCode code = result.load(); code != kDone) {
    ZORDTrace::trace(ZOR_Component::kStatistics, "regression table",
                     "Error reading result file: " + resultFile + " rc =" + std::to_string(code));
    return fileError(msg::kBadResultFile, resultFile);
  }
  const ZORStatLinRegTable& table = *result.getLinRegTable();
  const long n = table.getSize();

  TableVariables variables;
  if (!scanVariables(table, n, variables)) return fileError(msg::kBadResultFile, resultFile);
  // These names are references into `variables`, so the moves at the end empty its members.
  auto& [numeric, all, lists, exponentMax, categoricalCount] = variables;
  const long N = std::ssize(numeric);
  // Must come before the total is read and before any getMapping below, as both depend on the
  // offsets.
  lists.initArrayOffsets();
  ZORStatNumberOfVariables c;
  c.numberOfVariables = static_cast<int>(N + categoricalCount);
  c.numberOfNumericVariables = static_cast<int>(N);
  c.numberOfCategoricalVariables = static_cast<int>(categoricalCount);
  c.numberOfCategoricalColumns = static_cast<int>(lists.getTotalNumberOfMembers());
  // With 3 numeric variables and a highest exponent of 2 this is 7: slot 0 for the constant and
  // slots 1 to 6 for the terms. Four indicator columns would then take slots 7 to 10, making 11
  // columns. A table with only the filler row has the constant's column alone.
  c.numberOfNumericColumns = static_cast<int>(N * exponentMax + 1);
  c.numberOfColumns = c.numberOfNumericColumns + c.numberOfCategoricalColumns;

  auto slots = std::make_unique<ZORLIEquation>(c.numberOfColumns);
  // Combinations of variable and exponent that the table lacks keep a mean of 0.0.
  std::vector<double> slotMeans(static_cast<std::size_t>(c.numberOfColumns), 0.0);
  for (long i = 0; i < n; ++i) {
    long slot = 0;
    if (table.isNumericVariable(i)) {
      std::string name;
      long exponent = 0;
      table.getNumericVariable(i, name, exponent);
      if (name.empty()) continue;
      // The scan put every numeric name into the list, so hasIndex finds it here. With 3
      // variables, the second one at exponent 2 gets slot 1 + 1 + 3 * 1 = 5.
      slot = 1 + hasIndex(name, numeric) + N * (exponent - 1);
    } else {
      std::string name, member;
      table.getCategoricalVariable(i, name, member);
      const long column = lists.getMapping(name, member);
      if (column < 0) return fileError(msg::kBadResultFile, resultFile);
      slot = c.numberOfNumericColumns + column;
    }
    // Keeps terms out of the constant's slot 0 and inside the arrays.
    if (slot < 1 || slot >= c.numberOfColumns) return fileError(msg::kBadResultFile, resultFile);
    slots->coefficient[slot] = table.getRegressionCoefficient(i);
    slots->stdError[slot] = table.getStdError(i);
    slots->beta[slot] = table.getBetaCoefficient(i);
    slots->fValue[slot] = table.getFValue(i);
    slots->fSignificance[slot] = table.getFProbability(i);
    slotMeans[static_cast<std::size_t>(slot)] = table.getMean(i);
  }
  // The constant is no row of the table, so it is fetched separately for slot 0.
  double constant = 0.0, constantError = 0.0;
  table.getConstant(constant, constantError);
  if (c.numberOfColumns > 0) {
    slots->coefficient[0] = constant;
    slots->stdError[0] = constantError;
  }

  // Nothing can be refused from here on. `numeric` is moved only now because hasIndex needed it
  // for the rows.
  names = std::move(numeric);
  maxExponent = static_cast<int>(exponentMax);
  means = std::move(slotMeans);
  equation = std::move(slots);
  categoricals = std::move(lists);
  counts = c;
  return kDone;
}

}  // namespace zor
