// Collects the values that one field takes, and tells their quantiles. It borrows the field and
// keeps one number a record in memory.
#pragma once

#include <span>
#include <vector>

#include "anacore/fields/field.h"

namespace zor {

class ZOROutSortFilter {
 public:
  explicit ZOROutSortFilter(const ZORNumericField& sortValueField) : field_(sortValueField) {}

  // Takes the field's current value, if it has one.
  void putRecord();
  void forgetRecords() { values_.clear(); }

  // For each percentage, the least value that so many of the values do not exceed. Empty when no
  // value was put.
  std::vector<double> GetQuantiles(std::span<const double> percentages);

 private:
  const ZORNumericField& field_;
  std::vector<double> values_;
};

}  // namespace zor
