/*
 * Keeps running totals and a histogram of a stream of numbers, to which values can be added, from
 * which they can be removed, and which can be merged. The spread is held in scaledSquares_, the
 * sum of squared deviations from the mean divided by the square of scale_, so that large values do
 * not overflow it. With n buckets between the limits, bucket 0 takes what lies below and bucket n
 * + 1 what lies above. New limits empty the histogram.
 */
#include "anacore/fields/continuous_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zor {
namespace {

constexpr long kDefaultBuckets = 20;
constexpr double kValidDeviations = 2.0;
constexpr double kLargest = std::numeric_limits<double>::max();

// The least of 1, 2, 5 and 10 times a power of ten that is at least `width`.
double roundWidth(double width) {
  // For 0.37 the power is 0.1 and the result 0.5; for 7 the power is 1, no factor reaches it, and
  // the result is 10.
  const double power = std::pow(10.0, std::floor(std::log10(width)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= width) return factor * power;
  }
  return 10.0 * power;
}

std::vector<double> equalWidths(long buckets, double lower, double upper) {
  buckets = std::max(buckets, 1L);
  const double width = (upper - lower) / static_cast<double>(buckets);
  // The last limit stays `upper` itself, so rounding cannot move it.
  std::vector<double> limits(buckets + 1, upper);
  for (long i = 0; i < buckets; ++i) limits[i] = lower + static_cast<double>(i) * width;
  return limits;
}

}  // namespace

ZORContinuousStatistics::ZORContinuousStatistics(long buckets, double lower, double upper) {
  updateBucketLimits(equalWidths(buckets, lower, upper));
}

void ZORContinuousStatistics::update(double value) {
  const double meanBefore = values_ > 0 ? getMean() : value;
  ++values_;
  sum_ += value;
  sumOfSquares_ += value * value;
  // Must follow the new count and sum, because addSquares takes the mean after the change from
  // them.
  addSquares(value, meanBefore, 1.0);
  includeInRange(value, value);
  if (hasLimits()) updateHistogram(value);
}

void ZORContinuousStatistics::updateHistogram(double value) {
  const long bucket = getHistoBucket(value);
  ++frequencies_[bucket];
  sums_[bucket] += value;
}

ReturnCode ZORContinuousStatistics::updateRemove(double value) {
  const long bucket = getHistoBucket(value);
  // Refused before anything has changed. A value whose bucket is empty cannot have been counted
  // there.
  if (values_ == 0 || (hasLimits() && frequencies_[bucket] == 0)) return kError;
  // An emptied bucket gets a sum of exactly 0, so no rounding error stays behind.
  if (hasLimits()) sums_[bucket] = --frequencies_[bucket] > 0 ? sums_[bucket] - value : 0.0;
  const double meanBefore = getMean();
  if (--values_ == 0) {
    sum_ = sumOfSquares_ = scaledSquares_ = 0.0;
    return kDone;
  }
  // The range seen is not narrowed, even when the value was its end.
  sum_ -= value;
  sumOfSquares_ -= value * value;
  addSquares(value, meanBefore, -1.0);
  return kDone;
}

void ZORContinuousStatistics::widenScale(double value) {
  value = std::abs(value);
  // Written as a negation so that NaN is turned away too.
  if (!(value > scale_) || !std::isfinite(value)) return;
  // A value of 10 gives the scale 8. If the scale was 2, the ratio is 0.25 and the old squares
  // shrink to a sixteenth.
  const double scale = std::ldexp(1.0, std::ilogb(value));
  const double ratio = scale_ / scale;
  scaledSquares_ = scaledSquares_ * ratio * ratio;
  scale_ = scale;
}

void ZORContinuousStatistics::addSquares(double value, double meanBefore, double sign) {
  widenScale(value);
  if (scale_ == 0.0) return;  // Every value so far is 0, and so is every deviation.
  const double scaled = value / scale_;
  // Adding 9 to 2 and 4 moves the mean from 3 to 5. The squares grow by (9 - 3) * (9 - 5) = 24,
  // from 2 to 26, here divided by the squared scale. Removal subtracts the same product.
  scaledSquares_ += sign * ((scaled - meanBefore / scale_) * (scaled - getMean() / scale_));
}

ReturnCode ZORContinuousStatistics::updateRemoveMissing() {
  if (missing_ == 0) return kError;
  --missing_;
  return kDone;
}

void ZORContinuousStatistics::mergeWith(const ZORContinuousStatistics& other) {
  missing_ += other.missing_;
  if (other.values_ == 0) return;
  // Brings both sides to the larger scale. The means and the pairs below must be taken before the
  // totals change.
  widenScale(other.scale_);
  const double pairs = static_cast<double>(values_) * static_cast<double>(other.values_);
  const double shift = scale_ > 0.0 ? other.getMean() / scale_ - getMean() / scale_ : 0.0;
  const double ratio = scale_ > 0.0 ? other.scale_ / scale_ : 0.0;
  values_ += other.values_;
  sum_ += other.sum_;
  sumOfSquares_ += other.sumOfSquares_;
  // The last term is the distance between the two groups. For {1, 3} and {5, 7}, with squares of 2
  // each, it is 4 * 4 * 4 / 4 = 16, which makes 20 in all.
  scaledSquares_ +=
      other.scaledSquares_ * ratio * ratio + shift * shift * pairs / static_cast<double>(values_);
  includeInRange(other.seen_.low, other.seen_.high);
  // Buckets are matched by their number, so both sides need the same limits.
  for (std::size_t b = 0; b < std::min(sums_.size(), other.sums_.size()); ++b) {
    frequencies_[b] += other.frequencies_[b];
    sums_[b] += other.sums_[b];
  }
}

void ZORContinuousStatistics::resetAll() {
  // The bucket limits outlive the reset.
  values_ = missing_ = 0;
  sum_ = sumOfSquares_ = scaledSquares_ = scale_ = 0.0;
  seen_ = {0.0, 0.0};
  anySeen_ = false;
  resetHistogram();
}

void ZORContinuousStatistics::resetHistogram() {
  frequencies_.assign(getNumberOfHistoBuckets() + 2, 0);
  sums_.assign(frequencies_.size(), 0.0);
}

double ZORContinuousStatistics::getVariance() const {
  // Equal ends mean equal values, and the answer is exactly 0 whatever rounding left in the
  // squares.
  if (values_ < 2 || seen_.low == seen_.high) return 0.0;
  return std::max(squaresAboutMean(), 0.0) / static_cast<double>(values_ - 1);
}

// The scale is a power of two, so this is the root of the variance wherever that is in range.
double ZORContinuousStatistics::getStandardDeviation() const {
  if (values_ < 2 || seen_.low == seen_.high) return 0.0;
  return scale_ * std::sqrt(std::max(scaledSquares_, 0.0) / static_cast<double>(values_ - 1));
}

void ZORContinuousStatistics::includeInRange(double lowest, double highest) {
  if (!anySeen_ || lowest < seen_.low) seen_.low = lowest;
  if (!anySeen_ || highest > seen_.high) seen_.high = highest;
  anySeen_ = true;
}

std::optional<ZORContinuousStatistics::Interval> ZORContinuousStatistics::unwritableValues() const {
  // An overflow of the totals cannot be pinned to one bucket, so the whole range seen is given;
  // otherwise it is the range of the first bucket whose sum overflowed.
  if (!std::isfinite(sum_) || !std::isfinite(getStandardDeviation())) return seen_;
  for (long bucket = 0; bucket < std::ssize(sums_); ++bucket) {
    if (!std::isfinite(sums_[bucket])) return getBucketLimits(bucket);
  }
  return std::nullopt;
}

void ZORContinuousStatistics::makeAbsoluteLimits() {
  if (hasLimits()) return;
  // For values from 0 to 100 with mean 50 and deviation 20, the range is 10 to 90. The width 4 is
  // rounded to 5, and the limits run 10, 15 and so on to 95, which makes 17 buckets.
  const double reach = kValidDeviations * getStandardDeviation();
  const double low = std::max(seen_.low, getMean() - reach);
  const double high = std::min(seen_.high, getMean() + reach);
  const double width = high > low ? roundWidth((high - low) / kDefaultBuckets) : 0.0;
  const double first = std::floor(low / width);
  const double buckets = std::floor(high / width) - first + 1.0;
  // A width of 0 makes the count NaN, which fails every comparison and so ends up here. The last
  // test catches a width too small to change numbers of this size.
  if (!(buckets >= 1.0 && buckets <= 2 * kDefaultBuckets &&
        (first + 1.0) * width > first * width)) {
    // The values are all equal, or too close or too far apart to be divided.
    const double margin = std::max(1.0, std::abs(seen_.high) / kDefaultBuckets);
    // One bucket holds everything, its top above the greatest value where a double allows it. If
    // only 7 was seen, the limits are 7 and 8.
    updateBucketLimits({seen_.low, std::min(seen_.high + margin, kLargest)});
    return;
  }
  // A round limit beyond the largest double is that double: the top bucket holds its high limit.
  std::vector<double> limits{std::clamp(first * width, -kLargest, low)};
  for (long i = 1; limits.back() <= high && limits.back() < kLargest; ++i) {
    limits.push_back(std::min((first + static_cast<double>(i)) * width, kLargest));
  }
  updateBucketLimits(std::move(limits));
}

void ZORContinuousStatistics::updateNumberOfHistoBuckets(long buckets) {
  // Supplies limits if there are none yet; the outer ones are kept and only the division between
  // them changes.
  makeAbsoluteLimits();
  updateBucketLimits(equalWidths(buckets, limits_.front(), limits_.back()));
}

void ZORContinuousStatistics::updateBucketLimits(std::vector<double> limits) {
  limits_ = std::move(limits);
  // Sizes the counts from the new limits, so it must come after them.
  resetHistogram();
}

long ZORContinuousStatistics::getHistoBucket(double value) const {
  // A bucket holds its low limit but not its high one, except the top bucket. With limits 0, 10
  // and 20, both 10 and 20 fall in bucket 2, 25 in bucket 3 and -1 in bucket 0.
  if (hasLimits() && value == limits_.back()) return getNumberOfHistoBuckets();
  return std::upper_bound(limits_.begin(), limits_.end(), value) - limits_.begin();
}

ZORContinuousStatistics::Interval ZORContinuousStatistics::getBucketLimits(long bucket) const {
  const double lower = getLowerValidLimit();
  const double upper = getUpperValidLimit();
  // The outer buckets reach to the extremes seen, and have no width when nothing lies beyond the
  // limits.
  if (bucket <= 0) return {anySeen_ ? std::min(seen_.low, lower) : lower, lower};
  if (bucket > getNumberOfHistoBuckets()) {
    return {upper, anySeen_ ? std::max(seen_.high, upper) : upper};
  }
  return {limits_[bucket - 1], limits_[bucket]};
}

long ZORContinuousStatistics::getSumOfFrequencies() const {
  return std::accumulate(frequencies_.begin(), frequencies_.end(), 0L);
}

}  // namespace zor
