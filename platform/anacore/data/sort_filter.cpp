/*
 * Stores a field's values and reads quantiles off them by rank, sorting them in place.
 */
#include "anacore/data/sort_filter.h"

#include <algorithm>
#include <cmath>

namespace zor {

void ZOROutSortFilter::putRecord() {
  // A NaN would break the order that std::sort relies on.
  if (const auto value = field_.getNumericValue(); value && !std::isnan(*value)) {
    values_.push_back(*value);
  }
}

std::vector<double> ZOROutSortFilter::GetQuantiles(std::span<const double> percentages) {
  std::vector<double> quantiles;
  if (values_.empty()) return quantiles;
  std::sort(values_.begin(), values_.end());
  const auto count = static_cast<double>(values_.size());
  for (const double percentage : percentages) {
    // For 8 values, 50 percent gives rank 4, and 0 percent is raised to rank 1.
    const double rank = std::fmin(std::fmax(std::ceil(percentage * count / 100.0), 1.0), count);
    quantiles.push_back(values_[static_cast<std::size_t>(rank) - 1]);
  }
  return quantiles;
}

}  // namespace zor
