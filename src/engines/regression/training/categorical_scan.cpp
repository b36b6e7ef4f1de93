// The training half of the categorical variables: scanning a data source for their members and
// writing its records with their indicator columns.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engines/regression/legacy/categorical_variables.h"
#include "engines/regression/messages.h"
#include "engines/regression/training/trace.h"

namespace zor {
namespace {

// The variance, as a share of the square of the largest magnitude, below which the target's
// values differ in their last digits only: a spread of some units of the last place of a double.
constexpr double kLeastTargetVariance = 1e-30;

FieldList fieldsOf(const ZORDataInput& input, const NameList& names) {
  FieldList fields;
  for (const std::string& name : names) fields.push_back(input.getField(name));
  return fields;
}

bool isCategorical(const ZORField* field) { return field != nullptr && field->isCategorical(); }

// The running figures of the target. The sums are kept around the first value, so that a target
// far from zero does not lose its spread to cancellation, and in units of a power of two at the
// largest magnitude so far, so that no square leaves the range of a double; since a power of two
// scales without rounding, the figures are those of the values wherever those are in range.
struct TargetFigures {
  long count = 0;
  double shift = 0.0;
  int scale = 0;  // The units of mean and meanOfSquares: 2 to this power.
  bool scaled = false;
  double mean = 0.0;  // Of the values less the shift.
  double meanOfSquares = 0.0;
  double smallest = 0.0;
  double largest = 0.0;
  long smallestCount = 0;
  long largestCount = 0;
  double extremes = 0.0;

  // Widens the units when x is beyond them.
  void takeMagnitude(double x) {
    if (x == 0.0 || !std::isfinite(x)) return;
    int e = 0;
    std::frexp(x, &e);
    if (scaled && e <= scale) return;
    if (scaled) {
      mean = std::ldexp(mean, scale - e);
      meanOfSquares = std::ldexp(meanOfSquares, 2 * (scale - e));
    }
    scale = e;
    scaled = true;
  }

  void add(double x) {
    takeMagnitude(x);
    if (count++ == 0) {
      shift = x;
      smallest = largest = x;
      extremes = 1.0;
      return;
    }
    const double c = static_cast<double>(count);
    const double d = std::ldexp(x, -scale) - std::ldexp(shift, -scale);
    mean = (mean * (c - 1.0) + d) / c;
    meanOfSquares = (meanOfSquares * (c - 1.0) + d * d) / c;
    if (x == largest) {
      ++largestCount;
    } else if (x > largest) {
      if (largest != smallest) extremes = 0.0;
      largestCount = 1;
      largest = x;
    }
    if (x == smallest) {
      ++smallestCount;
    } else if (x < smallest) {
      if (largest != smallest) extremes = 0.0;
      smallestCount = 1;
      smallest = x;
    }
  }
  // In the units.
  double variance() const { return std::fabs(meanOfSquares - mean * mean); }
  double largestMagnitude() const { return std::max(std::fabs(smallest), std::fabs(largest)); }
};

}  // namespace

void ZORCAVariable::show() const {
  statisticsTrace("Variable :", name_);
  for (const std::string& member : members_) statisticsTrace("Var member :", member);
  statisticsTrace("Offset :", offset_);
}

void ZORCAVarList::show() const {
  for (const ZORCAVariable& v : variables_) v.show();
}

void ZORCAVarList::sortFields(const ZORDataInput& input, NameList& names, long& categoricalCount,
                              long first) {
  FieldList fields = fieldsOf(input, names);
  categoricalCount = 0;
  for (long i = std::ssize(names) - 1; i >= first; --i) {
    const auto at = static_cast<std::size_t>(i);
    if (isCategorical(fields[at])) {
      ++categoricalCount;
      continue;
    }
    long j = i - 1;
    while (j >= first && !isCategorical(fields[static_cast<std::size_t>(j)])) --j;
    if (j < first) {
      if (categoricalCount == 0) break;
      continue;
    }
    std::swap(fields[at], fields[static_cast<std::size_t>(j)]);
    std::swap(names[at], names[static_cast<std::size_t>(j)]);
    ++categoricalCount;
  }
}

ReturnCode ZORCAVarList::init(ZORDataInput& input, NameList& names, long& categoricalCount,
                              long first) {
  const long n = std::ssize(names);
  sortFields(input, names, categoricalCount, first);
  const FieldList fields = fieldsOf(input, names);
  const long firstCategorical = n - categoricalCount;
  if (const ReturnCode code = input.open(); code < 0) {
    statisticsTrace("Error loading input data ");
    return code;
  }
  const auto fail = [&input](ReturnCode code) {
    input.close();
    return code;
  };
  for (long k = firstCategorical; k < n; ++k) {
    if (const ReturnCode code = appendVariable(names[static_cast<std::size_t>(k)]); code != kDone) {
      return fail(code);
    }
  }
  const ZORField* target = n > 0 ? fields.front() : nullptr;
  TargetFigures figures;
  largest_.assign(static_cast<std::size_t>(firstCategorical), 0.0);
  while (input.getNextRecord()) {
    for (long k = 0; k < firstCategorical; ++k) {
      const ZORField* field = fields[static_cast<std::size_t>(k)];
      if (const std::optional<double> x = field ? field->getNumericValue() : std::nullopt) {
        double& largest = largest_[static_cast<std::size_t>(k)];
        largest = std::max(largest, std::fabs(*x));
      }
    }
    for (long k = firstCategorical; k < n; ++k) {
      const ZORField* field = fields[static_cast<std::size_t>(k)];
      if (field == nullptr || !field->hasValue()) continue;
      const std::string text = field->getValueText();
      if (updateVariable(field->getName(), text) != kDone) {
        return fail(statisticsError(regression::msg::kTooManyMembers, field->getName(), text));
      }
    }
    if (const std::optional<double> x = target ? target->getNumericValue() : std::nullopt) {
      figures.add(*x);
    }
  }
  // Half a table must not pass for a whole one; the input has raised its message.
  if (input.failed()) return fail(kError);
  const std::string targetName = target != nullptr ? target->getName() : std::string();
  if (figures.count < n) {
    return fail(statisticsError(regression::msg::kTooFewTargetValues, targetName));
  }
  const double variance = figures.variance();
  const double largest = std::ldexp(figures.largestMagnitude(), -figures.scale);
  if (!(variance >= kLeastTargetVariance * largest * largest)) {
    return fail(statisticsError(regression::msg::kTargetConstant, targetName));
  }
  targetStdDev_ = std::ldexp(std::sqrt(variance), figures.scale);
  targetMean_ = figures.shift + std::ldexp(figures.mean, figures.scale);
  extremesFlag_ = figures.extremes;
  const double c = static_cast<double>(figures.count);
  const double smallestShare = static_cast<double>(figures.smallestCount) / c;
  const double largestShare = static_cast<double>(figures.largestCount) / c;
  statisticsTrace(" percent mincount=", smallestShare);
  statisticsTrace(" percent maxcount=", largestShare);
  concentrationFlag_ =
      (smallestShare > 0.1 && largestShare > 0.1) || smallestShare + largestShare > 0.5 ? 1.0 : 0.0;
  input.close();
  initArrayOffsets();
  if (ZORMsg::cvTraceLevel() > 8) show();
  return kDone;
}

long ZORCAVarList::mapValues(const FieldList& fields, long firstCategorical,
                             std::span<double> values, long valueOffset) const {
  if (total_ <= 0) return 0;
  const auto offset = static_cast<std::size_t>(valueOffset);
  std::fill_n(values.begin() + static_cast<std::ptrdiff_t>(offset), total_, 0.0);
  for (long k = 0; k < getNumberOfVariables(); ++k) {
    const auto position = static_cast<std::size_t>(firstCategorical + k);
    const ZORField* field = position < fields.size() ? fields[position] : nullptr;
    if (field == nullptr || !field->hasValue()) continue;
    const long column = variable(k).getMapping(field->getValueText());
    if (column >= 0) values[offset + static_cast<std::size_t>(column)] = 1.0;
  }
  return 0;
}

ReturnCode ZORCAVarList::writeMapping(ZORDataInput& input, const NameList& names,
                                      ZOROutputCursor* cursor, long firstCategorical) const {
  if (total_ <= 0 || cursor == nullptr) return kDone;
  std::vector<double> values(static_cast<std::size_t>(total_), 0.0);
  const FieldList inputFields = fieldsOf(input, names);
  FieldList outputFields = inputFields;
  if (const ReturnCode code = input.open(); code < 0) {
    statisticsTrace("Error reading input data ");
    return code;
  }
  std::vector<std::unique_ptr<ZORNumericField>> indicators;
  long index = 0;
  for (long column = 0; column < total_; ++column) {
    indicators.push_back(std::make_unique<ZORNumericField>(getNextMappingName(index).value_or(""),
                                                           ZOR_FieldType::kNumeric));
    outputFields.push_back(indicators.back().get());
  }
  if (ZORMsg::cvTraceLevel() != 0) {
    std::string text = "Output table: ";
    for (const ZORField* field : outputFields) {
      text.append(",").append(field != nullptr ? field->getName() : "");
    }
    statisticsTrace(text);
  }
  if (const ReturnCode code = cursor->open(outputFields); code < 0) {
    statisticsTrace("Error open output data ");
    input.close();
    return code;
  }
  const auto finish = [&](ReturnCode code) {
    cursor->close();
    input.close();
    return code;
  };
  while (input.getNextRecord()) {
    mapValues(inputFields, firstCategorical, values, 0);
    for (std::size_t column = 0; column < indicators.size(); ++column) {
      indicators[column]->setValue(values[column]);
    }
    if (cursor->putRecord() < 0) return finish(kError);
  }
  return finish(input.failed() ? kError : kDone);
}

}  // namespace zor
