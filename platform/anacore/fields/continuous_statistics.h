// The moments and the histogram of a continuous field. A plain value.
//
// The histogram has the inner buckets 1 to n between the lower and the upper valid limit, bucket 0
// below them and bucket n + 1 above. A bucket holds its low limit but not its high one, except that
// bucket n holds both.
//
// Fresh statistics have no limits yet and gather only the moments. makeAbsoluteLimits then places
// the buckets by what was seen, and a second pass over the data fills them.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "anacore/messages/return_code.h"
#include "anacore/xml/dom_node.h"
#include "anacore/xml/markup_writer.h"

namespace zor {

struct StatisticsFault;

class ZORContinuousStatistics {
 public:
  struct Interval {
    double low;
    double high;
  };

  ZORContinuousStatistics() = default;
  // Empty statistics with that many buckets of equal width.
  ZORContinuousStatistics(long buckets, double lower, double upper);

  // Counting.

  void update(double value);
  void updateMissing() { ++missing_; }
  // Counts a value in its bucket only: for the pass after the one that gathered the moments.
  void updateHistogram(double value);
  // Take one record back; the lowest and highest value seen stay. An error, without a message, when
  // none such was counted.
  ReturnCode updateRemove(double value);
  ReturnCode updateRemoveMissing();
  // Adds statistics that have the same buckets.
  void mergeWith(const ZORContinuousStatistics& other);
  // Forget what was counted and keep the buckets.
  void resetAll();
  void resetHistogram();

  // Moments. All are 0 without values.

  long getNumberOfRecords() const { return values_ + missing_; }
  long getNumberOfValues() const { return values_; }
  double getSumOfSquares() const { return sumOfSquares_; }
  double getMean() const { return values_ > 0 ? sum_ / static_cast<double>(values_) : 0.0; }
  // The sample variance, free of the cancellation that the sum of squares suffers from. It is
  // infinite or 0 where the values are so large or so small that their squares leave the range of
  // a double; the standard deviation is not.
  double getVariance() const;
  double getStandardDeviation() const;
  double getLowestValue() const { return seen_.low; }
  double getHighestValue() const { return seen_.high; }
  // Widens the range of values seen, so that the outer buckets match those of other statistics.
  void includeInRange(double lowest, double highest);
  // The values whose figures no double can hold, so that saveXML would write inf or nan for them:
  // all values where their sum or their deviation leaves the range, else those of the first
  // bucket whose sum does. Nothing where every figure is finite.
  std::optional<Interval> unwritableValues() const;

  // Buckets. Changing them empties the histogram.

  bool hasLimits() const { return !limits_.empty(); }
  // Unless there are limits already, places up to 21 buckets of a round width over the values seen
  // within two standard deviations of the mean. The upper limit lies beyond those values, or is
  // the largest double where nothing does.
  void makeAbsoluteLimits();
  void updateNumberOfHistoBuckets(long buckets);
  // The n + 1 limits of the inner buckets, in ascending order.
  void updateBucketLimits(std::vector<double> limits);

  long getNumberOfHistoBuckets() const { return hasLimits() ? std::ssize(limits_) - 1 : 0; }
  std::span<const double> getLimits() const { return limits_; }
  // Without limits, the lowest and highest value seen.
  double getLowerValidLimit() const { return hasLimits() ? limits_.front() : seen_.low; }
  double getUpperValidLimit() const { return hasLimits() ? limits_.back() : seen_.high; }

  // These take a bucket from 0 to n + 1. The outer ones reach to the lowest and highest value seen.
  long getHistoBucket(double value) const;
  Interval getBucketLimits(long bucket) const;
  long getFrequency(long bucket) const { return frequencies_[bucket]; }
  double getValuesSum(long bucket) const { return sums_[bucket]; }
  // Over all buckets.
  long getSumOfFrequencies() const;

  // The content of a UnivariateStats or PartitionFieldStats element. Statistics of a part of the
  // records are given those of the whole, and then do not repeat limits that they share. Loading
  // raises a message when it fails.
  void saveXML(ZORUXMLostream& xml, const ZORContinuousStatistics* whole = nullptr) const;
  ReturnCode loadXML(DOM_Element parent, const ZORContinuousStatistics* whole = nullptr);

 private:
  // False, with the place that cannot be read in `fault`, when loading fails.
  bool loadMoments(DOM_Element numericInfo, DOM_Element contStats, StatisticsFault& fault);
  bool loadHistogram(DOM_Element contStats, const ZORContinuousStatistics* whole,
                     StatisticsFault& fault);
  // The squared deviations from the mean, (value - before) * (value - after), added or taken away.
  void addSquares(double value, double meanBefore, double sign);
  // Makes the scale at least as large as the magnitude of `value`.
  void widenScale(double value);
  double squaresAboutMean() const { return scaledSquares_ * scale_ * scale_; }

  long values_ = 0;
  long missing_ = 0;
  double sum_ = 0.0;
  double sumOfSquares_ = 0.0;
  // The sum of the squared deviations from the mean, divided by the square of `scale_`: a power of
  // two near the largest magnitude seen, 0 while every value is 0. Dividing by a power of two is
  // exact, so the sum is that of the plain squares wherever those stay in range.
  double scaledSquares_ = 0.0;
  double scale_ = 0.0;
  Interval seen_{0.0, 0.0};
  bool anySeen_ = false;

  std::vector<double> limits_;
  std::vector<long> frequencies_{0, 0};
  std::vector<double> sums_{0.0, 0.0};
};

}  // namespace zor
