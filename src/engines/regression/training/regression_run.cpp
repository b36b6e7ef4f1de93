#include "engines/regression/training/regression_run.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

#include "anacore/messages/message_service.h"
#include "anacore/xml/markup_writer.h"
#include "engines/regression/legacy/regression_tables.h"
#include "engines/regression/messages.h"
#include "engines/regression/training/model_fitting.h"
#include "engines/regression/training/trace.h"

namespace zor {
namespace {

// The steps of one run, and what lives from one to the next.
class RegressionRun {
 public:
  explicit RegressionRun(const ZORRegressionParameters& p) : p_(p), input_(*p.pcvDataSourceInput) {}

  ReturnCode carryOut() {
    for (const auto step : {&RegressionRun::chooseFields, &RegressionRun::collectCategories,
                            &RegressionRun::checkTexts, &RegressionRun::sumRows,
                            &RegressionRun::selectTerms, &RegressionRun::writeResult}) {
      if (const ReturnCode code = (this->*step)(); code < 0) return code;
    }
    return kDone;
  }

 private:
  ReturnCode chooseFields();
  ReturnCode collectCategories();
  ReturnCode checkTexts();
  ReturnCode sumRows();
  ReturnCode selectTerms();
  ReturnCode measureResidual();
  ReturnCode checkFigures() const;
  ReturnCode writeResult();

  // The terms of the current record; false when it has no target value.
  bool buildRow(std::vector<double>& row) const;
  ReturnCode endOfPass() const { return input_.failed() ? kError : kDone; }
  long columns() const { return 1 + numericSlots() + categoricals_.getTotalNumberOfMembers(); }
  long numericSlots() const { return std::ssize(numeric_) * p_.cvPolynomDegree; }
  // The name of the term in column i, and that of its field.
  std::pair<std::string, std::string> termOf(long column) const;
  ZORSPModelFitting fittingTable();

  const ZORRegressionParameters& p_;
  ZORDataInput& input_;
  ZORNumericField* target_ = nullptr;
  NumericFieldList numeric_;
  CategoricalFieldList categorical_;
  ZORCAVarList categoricals_;
  // The target and each numeric input are summed in units of 2 to these powers, which bring their
  // largest magnitudes to between 0.5 and 1 (the power e of an input in e times its units).
  int targetScale_ = 0;
  std::vector<int> numericScales_;
  ZORSPRegression regression_;
};

// The share of the magnitude of its terms within which a model's value meets a row's target when
// the model explains the target exactly: far above their rounding, far below any measured error.
constexpr double kExactShare = 1e-9;

// The power of two above the largest magnitude: the units that bring it to between 0.5 and 1.
int scaleOf(double largest) {
  int exponent = 0;
  if (std::isfinite(largest)) std::frexp(largest, &exponent);
  return exponent;
}

ReturnCode RegressionRun::chooseFields() {
  ZORField* target = input_.getField(p_.pcvTargetField);
  if (target == nullptr || target->asNumeric() == nullptr) {
    return miningError(regression::msg::kTargetNotNumeric, p_.pcvTargetField);
  }
  target_ = target->asNumeric();
  for (const std::string& name : p_.pcvInputFields) {
    ZORField* field = input_.getField(name);
    if (field == nullptr || field == target) continue;
    if (field->isCategorical()) {
      categorical_.push_back(field->asCategorical());
    } else {
      numeric_.push_back(field->asNumeric());
    }
  }
  return kDone;
}

// Each category becomes an indicator column, in the order in which it first comes. The names
// stand numeric first, so the scan keeps their order.
ReturnCode RegressionRun::collectCategories() {
  NameList names{target_->getName()};
  for (const ZORNumericField* field : numeric_) names.push_back(field->getName());
  for (const ZORCategoricalField* field : categorical_) names.push_back(field->getName());
  long categoricalCount = 0;
  if (const ReturnCode code = categoricals_.init(input_, names, categoricalCount, 1); code < 0) {
    return code;
  }
  const auto largestOf = [&](const std::string& name) {
    const auto at = std::ranges::find(names, name) - names.begin();
    return categoricals_.getLargestMagnitude(at);
  };
  targetScale_ = scaleOf(largestOf(target_->getName()));
  for (const ZORNumericField* field : numeric_) {
    numericScales_.push_back(scaleOf(largestOf(field->getName())));
  }
  return kDone;
}

// Every name and category goes into the model's document, which holds only what XML can; the
// file that the run writes would hold any text, so the run refuses one that the document cannot,
// as every kind does, rather than leave it to fail the import.
ReturnCode RegressionRun::checkTexts() {
  const auto storable = [](const std::string& column, const std::string& text) {
    if (isXmlText(text)) return true;
    miningError(regression::msg::kTextNotStorable, column, text);
    return false;
  };
  if (!storable(target_->getName(), target_->getName())) return kError;
  for (const ZORNumericField* field : numeric_) {
    if (!storable(field->getName(), field->getName())) return kError;
  }
  for (long k = 0; k < categoricals_.getNumberOfVariables(); ++k) {
    const ZORCAVariable& variable = categoricals_.variable(k);
    if (!storable(variable.getName(), variable.getName())) return kError;
    for (long m = 0; m < variable.getMemberCount(); ++m) {
      if (!storable(variable.getName(), *variable.getMember(m))) return kError;
    }
  }
  return kDone;
}

bool RegressionRun::buildRow(std::vector<double>& row) const {
  const std::optional<double> y = target_->getNumericValue();
  if (!y) return false;
  row.assign(static_cast<std::size_t>(columns()), 0.0);
  row[0] = std::ldexp(*y, -targetScale_);
  const long n = std::ssize(numeric_);
  for (long v = 0; v < n; ++v) {
    const std::optional<double> x = numeric_[static_cast<std::size_t>(v)]->getNumericValue();
    const double scaled = std::ldexp(x.value_or(0.0), -numericScales_[static_cast<std::size_t>(v)]);
    double power = 1.0;
    for (long e = 1; e <= p_.cvPolynomDegree; ++e) {
      power *= scaled;
      row[static_cast<std::size_t>(1 + v + n * (e - 1))] = x ? power : DBL_MAX;
    }
  }
  const std::size_t first = static_cast<std::size_t>(1 + numericSlots());
  for (long k = 0; k < std::ssize(categorical_); ++k) {
    const ZORCategoricalField& field = *categorical_[static_cast<std::size_t>(k)];
    const ZORCAVariable& variable = categoricals_.variable(k);
    if (!field.hasValue()) {
      for (long m = 0; m < variable.getMemberCount(); ++m) {
        row[first + static_cast<std::size_t>(variable.getOffset() + m)] = DBL_MAX;
      }
      continue;
    }
    const long column = variable.getMapping(field.getStringValue());
    if (column >= 0) row[first + static_cast<std::size_t>(column)] = 1.0;
  }
  return true;
}

ReturnCode RegressionRun::sumRows() {
  if (const ReturnCode code = regression_.createCorrelation(columns()); code < 0) return code;
  regression_.setColumnScale(0, targetScale_);
  const long n = std::ssize(numeric_);
  for (long v = 0; v < n; ++v) {
    for (long e = 1; e <= p_.cvPolynomDegree; ++e) {
      regression_.setColumnScale(1 + v + n * (e - 1),
                                 static_cast<int>(e) * numericScales_[static_cast<std::size_t>(v)]);
    }
  }
  const long first = 1 + numericSlots();
  for (long k = 0; k < categoricals_.getNumberOfVariables(); ++k) {
    const ZORCAVariable& variable = categoricals_.variable(k);
    regression_.setGroup(first + variable.getOffset(),
                         first + variable.getOffset() + variable.getMemberCount());
  }
  if (const ReturnCode code = input_.rewind(); code < 0) return code;
  ZORMsg::updateStatusPhase(regression::msg::kAccumulationPhase, 0, 0.0);
  const double size = static_cast<double>(std::max(1L, input_.getInputSize()));
  std::vector<double> row;
  while (input_.getNextRecord()) {
    if (buildRow(row)) regression_.addToCorrelation(row.data());
    ZORMsg::updateStatusProgress(static_cast<double>(input_.getRecordNumber()) / size);
  }
  return endOfPass();
}

ReturnCode RegressionRun::selectTerms() {
  if (const ReturnCode code =
          regression_.calculateCorrelation(p_.cvWithConstant ? 1 : 0, p_.cvPolynomDegree);
      code < 0) {
    return code;
  }
  const ReturnCode code = regression_.calculateRegression(static_cast<int>(p_.cvMethod),
                                                          p_.cvEnterLevel, p_.cvRemoveLevel);
  // Without any term the model is the target's mean, which needs no ANOVA.
  const auto& active = regression_.activeVariables();
  if (code < 0 && std::ranges::any_of(active, [](int a) { return a != 0; })) return code;
  ZORMsg::getInstance().clearPending();
  if (const ReturnCode measured = measureResidual(); measured < 0) return measured;
  return checkFigures();
}

// Where the sums find nothing unexplained, the rows tell whether the model meets every target to
// the rounding of its terms, an exact fit, or leaves residuals that the sums lost beside much
// larger values; those are then the model's residual.
ReturnCode RegressionRun::measureResidual() {
  const ZORLIAnova& anova = regression_.getAnova();
  if (anova.residual.sumOfSquares != 0.0 || !(anova.total.sumOfSquares > 0.0) ||
      anova.regression.dOF == 0) {
    return kDone;
  }
  if (const ReturnCode code = input_.rewind(); code < 0) return code;
  bool exact = true;
  double squares = 0.0;  // In the square of the target's units of the run.
  std::vector<double> row;
  while (input_.getNextRecord()) {
    if (!buildRow(row)) continue;
    const std::optional<double> predicted = regression_.predict(row);
    if (!predicted) continue;
    const double y = std::ldexp(row[0], targetScale_);
    const double residual = y - *predicted;
    if (std::fabs(residual) > kExactShare * (std::fabs(y) + regression_.termMagnitude(row))) {
      exact = false;
    }
    const double scaled = std::ldexp(residual, -targetScale_);
    squares += scaled * scaled;
  }
  if (const ReturnCode code = endOfPass(); code < 0) return code;
  if (exact) return kDone;
  const double total = std::ldexp(anova.total.sumOfSquares, -2 * targetScale_);
  return regression_.takeUnexplainedShare(squares / total);
}

std::pair<std::string, std::string> RegressionRun::termOf(long column) const {
  const long n = std::ssize(numeric_);
  if (column <= numericSlots()) {
    const std::string& name = numeric_[static_cast<std::size_t>((column - 1) % n)]->getName();
    const long exponent = (column - 1) / n + 1;
    return {exponent > 1 ? name + " **" + std::to_string(exponent) : name, name};
  }
  long index = column - 1 - numericSlots();
  const std::string* variable = nullptr;
  const std::string* member = nullptr;
  categoricals_.getNextMappingName(index, variable, member);
  if (variable == nullptr || member == nullptr) return {};
  return {*variable + "(" + *member + ")", *variable};
}

// Scaled, the computation holds figures that the units of the data may not: a run refuses a
// model that it could not write as it is.
ReturnCode RegressionRun::checkFigures() const {
  const std::optional<ZORSPRegression::FigureOutOfRange> out = regression_.figureOutOfRange();
  if (!out) return kDone;
  const std::string magnitude = "1e" + std::to_string(std::lround(out->decimalExponent));
  if (out->column == 0) {
    return statisticsError(regression::msg::kTargetOutOfRange, target_->getName(), magnitude);
  }
  const auto [term, field] = termOf(out->column);
  return statisticsError(regression::msg::kTermOutOfRange, term, field, magnitude,
                         target_->getName());
}

// About 150 rows of observed against predicted values, the first among them.
ZORSPModelFitting RegressionRun::fittingTable() {
  ZORSPModelFitting table;
  table.set("observed", "predicted", {}, 0, 0, std::max(1L, input_.getInputSize()));
  std::vector<double> row;
  if (input_.rewind() < 0) return table;
  while (input_.getNextRecord()) {
    if (!buildRow(row)) continue;
    table.add(std::ldexp(row[0], targetScale_), regression_.predict(row).value_or(DBL_MAX), {});
  }
  return table;
}

ReturnCode RegressionRun::writeResult() {
  ReturnCode status = kDone;
  ZORStatLinearRegressionResult result(status, p_.pcvResultFile);
  if (status < 0) return status;
  ZORSPFunction::writeRegressionData(result, target_->getName(), p_.cvConfidenceLevel, 0, 0.0,
                                     p_.cvWithConstant ? 0 : 1);
  ZORSPFunction::writeRegressionAnova(result, regression_.getAnova());
  std::vector<std::string> names{target_->getName()};
  for (const ZORNumericField* field : numeric_) names.push_back(field->getName());
  ZORStatNumberOfVariables counts;
  counts.numberOfNumericVariables = static_cast<int>(names.size());
  counts.numberOfNumericColumns = static_cast<int>(1 + numericSlots());
  counts.numberOfCategoricalColumns = static_cast<int>(categoricals_.getTotalNumberOfMembers());
  counts.numberOfColumns = static_cast<int>(columns());
  ZORSPFunction::writeRegressionTable2(result, names, p_.cvWithConstant ? 1 : 0, regression_,
                                       categoricals_, counts);
  fittingTable().addToResult(result);
  if (const ReturnCode code = endOfPass(); code < 0) return code;
  return result.save();
}

}  // namespace

ReturnCode zorTrainRegression(const ZORRegressionParameters& parameters) {
  if (parameters.pcvDataSourceInput == nullptr) return kError;
  return RegressionRun(parameters).carryOut();
}

}  // namespace zor
