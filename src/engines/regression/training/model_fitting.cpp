/*
 * Lays out the table's columns, then picks by a running count of calls which records become rows.
 * set has to come before add, which relies on its column kinds, counters and step. Each kept
 * record appends one entry to every column.
 */
#include "engines/regression/training/model_fitting.h"

#include <algorithm>
#include <cfloat>

namespace zor {
namespace {

constexpr double kKeptRows = 150.0;

}  // namespace

void ZORSPModelFitting::set(std::string_view firstHeading, std::string_view secondHeading,
                            const std::vector<std::string>& names, long firstSupplementary,
                            long decimalCount, long recordCount) {
  firstSupplementary_ = firstSupplementary;
  // A start beyond the last name gives a negative difference, clamped to no further columns.
  supplementaryColumns_ =
      std::clamp(std::ssize(names) - firstSupplementary, 0L, kMaxSupplementaryColumns);
  setSize(supplementaryColumns_ + 3);
  const std::string_view headings[] = {"", firstHeading, secondHeading};
  for (long c = 0; c < 3; ++c) {
    setColumnHeading(c, headings[c]);
    setDecimalColumn(c);
  }
  for (long j = 0; j < supplementaryColumns_; ++j) {
    setColumnHeading(3 + j, names[static_cast<std::size_t>(firstSupplementary + j)]);
    if (j < decimalCount) {
      setDecimalColumn(3 + j);
    } else {
      setStringColumn(3 + j);
    }
  }
  // At least 1, so 90 records are all kept; 1500 give a step of 10.
  step_ = std::max(1.0, static_cast<double>(recordCount) / kKeptRows);
  recordsSeen_ = 0;
  nextRow_ = 1;
  rowsTaken_ = 1;
}

void ZORSPModelFitting::add(double first, double second, const FieldList& fields) {
  // Equality misses no row, as nextRow_ grows with each one kept: at step 10, 1, 20, 30.
  if (++recordsSeen_ != nextRow_) return;
  ++rowsTaken_;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): the rows kept stay those of earlier runs.
  nextRow_ = static_cast<long>(static_cast<double>(rowsTaken_) * step_ + 0.5);
  append(0, static_cast<double>(recordsSeen_));
  append(1, first);
  append(2, second);
  for (long j = 0; j < supplementaryColumns_; ++j) {
    const auto position = static_cast<std::size_t>(firstSupplementary_ + j);
    const ZORField* field = position < fields.size() ? fields[position] : nullptr;
    if (isDecimalColumn(3 + j)) {
      const std::optional<double> value =
          field != nullptr ? field->getNumericValue() : std::nullopt;
      // DBL_MAX marks a missing number and keeps the columns level.
      append(3 + j, value.value_or(DBL_MAX));
    } else {
      // A missing text still takes its row, or the column would slip against the others.
      append(3 + j, field != nullptr && field->hasValue() ? field->getValueText() : "");
    }
  }
}

}  // namespace zor
