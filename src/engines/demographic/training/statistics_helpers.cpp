/*
 * Finds the target's namesake in a list and copies parts of its description into the target;
 * separately, works out round histogram limits for continuous statistics. The copying functions
 * share one look-up and return kDone with or without a namesake, so the return code does not tell
 * a caller whether anything changed. The computed limits go back through the reference parameters,
 * while a reduced bucket count is written to the statistics themselves.
 */
#include "engines/demographic/training/statistics_helpers.h"

#include <algorithm>
#include <cmath>

namespace zor {
namespace {

template <typename List>
auto* namedLike(const ZORField& target, const List& list) {
  const auto at = std::ranges::find(list, target.getName(), &ZORField::getName);
  return at != list.end() ? *at : nullptr;
}

}  // namespace

ReturnCode setCatStatistics(ZORCategoricalField& target, const CategoricalFieldList& list,
                            bool withStatistics) {
  const ZORCategoricalField* found = namedLike(target, list);
  if (found == nullptr) return kDone;
  target.setValueRange(found->newCategoryRange());
  if (withStatistics) target.discreteStatistics() = found->discreteStatistics();
  return kDone;
}

ReturnCode setNumStatistics(ZORNumericField& target, const NumericFieldList& list,
                            bool withStatistics) {
  const ZORNumericField* found = namedLike(target, list);
  if (found == nullptr) return kDone;
  target.setValueRange(found->getNumericRange());
  if (withStatistics) target.discreteStatistics() = found->discreteStatistics();
  return kDone;
}

// These statistics always keep their valid limits as the ends of their bucket limits, so copying
// the bucket limits copies both; statistics without buckets have no shape to copy.
ReturnCode setContStatistics(ZORNumericField& target, const NumericFieldList& list,
                             bool withStatistics) {
  const ZORNumericField* found = namedLike(target, list);
  if (found == nullptr) return kDone;
  const ZORContinuousStatistics& theirs = found->continuousStatistics();
  if (withStatistics) {
    target.continuousStatistics() = theirs;
  } else if (theirs.hasLimits()) {
    const auto limits = theirs.getLimits();
    target.continuousStatistics().updateBucketLimits({limits.begin(), limits.end()});
  }
  return kDone;
}

void computeContinuousDefaults(ZORContinuousStatistics& statistics, double& lower, double& upper) {
  lower = statistics.getLowerValidLimit();
  upper = statistics.getUpperValidLimit();
  const double sd = statistics.getStandardDeviation();
  long n = statistics.getNumberOfHistoBuckets();
  // Without spread the narrowed range can be empty, which sends log10 to minus infinity, and zero
  // buckets would divide by zero.
  if (sd == 0.0 || n == 0) return;
  const double mean = statistics.getMean();
  lower = std::max(lower, mean - 2.0 * sd);
  upper = std::min(upper, mean + 2.0 * sd);
  const double w = (upper - lower) / static_cast<double>(n);
  const double e = std::floor(std::log10(w));
  const double f = std::log10(w) - e;
  // The leading digit of w picks the next round step above it: from 1 to below 2 gives 2, from 2
  // to below 5 gives 5, the rest 10. With valid limits 0 and 100, mean 50, deviation 10 and 10
  // buckets, the range is 30 to 70, w is 4 and the width becomes 5.
  double m = 2.0;
  if (f >= std::log10(5.0)) {
    m = 10.0;
  } else if (f >= std::log10(2.0)) {
    m = 5.0;
  }
  const double width = m * std::pow(10.0, e);
  const double narrowedUpper = upper;
  lower = std::floor(lower / width) * width;
  upper = lower + static_cast<double>(n) * width;
  const long buckets = n;
  // In that example upper starts at 80 and drops to 70 while n goes from 10 to 8. A last bucket
  // goes when it starts at or above narrowedUpper, and one bucket stays in any case.
  while (n > 1 && upper - width >= narrowedUpper) {
    upper -= width;
    --n;
  }
  if (n != buckets) statistics.updateNumberOfHistoBuckets(n);
}

}  // namespace zor
