// The PMML form of continuous statistics. PMML's arrays cover the inner buckets; the two outer ones
// are attributes.

#include <algorithm>
#include <cmath>

#include "anacore/fields/continuous_statistics.h"
#include "anacore/fields/counts_element.h"
#include "anacore/fields/statistics_fault.h"
#include "anacore/messages/message_service.h"
#include "anacore/text/words.h"
#include "anacore/xml/pmml.h"

namespace zor {
namespace {

template <typename T>
std::span<const T> innerBuckets(const std::vector<T>& buckets) {
  return std::span(buckets).subspan(1, buckets.size() - 2);
}

void writeIntervals(ZORUXMLostream& xml, std::span<const double> limits) {
  for (std::size_t i = 1; i < limits.size(); ++i) {
    xml.startElem("Interval");
    xml.writeAttr("closure", i + 1 < limits.size() ? "closedOpen" : "closedClosed");
    xml.writeAttr("leftMargin", limits[i - 1]).writeAttr("rightMargin", limits[i]).endElem();
  }
}

// Nothing unless the intervals have finite margins, ascend and each begins where the one before
// ends.
std::optional<std::vector<double>> readLimits(DOM_Element contStats, StatisticsFault& fault) {
  std::vector<double> limits;
  for (const DOM_Element interval : contStats.getElementChildrenWithName("Interval")) {
    std::optional<double> left;
    std::optional<double> right;
    if (!readRealAttribute(interval, "leftMargin", left, fault) ||
        !readRealAttribute(interval, "rightMargin", right, fault)) {
      return std::nullopt;
    }
    if (!left) return missingFault(fault, "Interval@leftMargin"), std::nullopt;
    if (!right) return missingFault(fault, "Interval@rightMargin"), std::nullopt;
    if (!(*left <= *right)) return attributeFault(fault, interval, "rightMargin"), std::nullopt;
    if (limits.empty()) limits.push_back(*left);
    if (limits.back() != *left) return attributeFault(fault, interval, "leftMargin"), std::nullopt;
    limits.push_back(*right);
  }
  return limits;
}

// The first entry of the frequencies (the first Array) that no count can be, or the first of the
// sums (the second) that is no finite number.
bool bucketFault(StatisticsFault& fault, std::span<const long> frequencies,
                 std::span<const double> sums) {
  long total = 0;
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    if (frequencies[i] < 0 || frequencies[i] > kLargestCount - total) {
      fault = {"ContStats frequencies[" + std::to_string(i + 1) + "]",
               std::to_string(frequencies[i])};
      return false;
    }
    total += frequencies[i];
  }
  for (std::size_t i = 0; i < sums.size(); ++i) {
    if (!std::isfinite(sums[i])) {
      fault = {"ContStats sums[" + std::to_string(i + 1) + "]", makeTokens(sums[i]).front()};
      return false;
    }
  }
  return true;
}

}  // namespace

void ZORContinuousStatistics::saveXML(ZORUXMLostream& xml,
                                      const ZORContinuousStatistics* whole) const {
  writeCounts(xml, {getNumberOfRecords(), missing_});
  if (anySeen_) {
    xml.startElem("NumericInfo").writeAttr("minimum", seen_.low).writeAttr("maximum", seen_.high);
    xml.writeAttr("mean", getMean()).writeAttr("standardDeviation", getStandardDeviation());
    xml.endElem();
  }
  // A sum of squares beyond the range of a double is left out; the deviation then stands for it.
  xml.startElem("ContStats").writeAttr("totalValuesSum", sum_);
  if (std::isfinite(sumOfSquares_)) xml.writeAttr("totalSquaresSum", sumOfSquares_);
  if (const double squares = squaresAboutMean();
      scale_ == 0.0 || squares / scale_ / scale_ == scaledSquares_) {
    xml.writeAttr("x-squaresAboutMean", squares);
  }
  if (hasLimits()) {
    xml.writeAttr("x-lowFreq", frequencies_.front()).writeAttr("x-lowSum", sums_.front());
    xml.writeAttr("x-highFreq", frequencies_.back()).writeAttr("x-highSum", sums_.back());
    if (whole == nullptr || whole->limits_ != limits_) writeIntervals(xml, limits_);
    writeArray(xml, innerBuckets(frequencies_));
    writeArray(xml, innerBuckets(sums_));
  }
  xml.endElem();
}

ReturnCode ZORContinuousStatistics::loadXML(DOM_Element parent,
                                            const ZORContinuousStatistics* whole) {
  *this = ZORContinuousStatistics();
  StatisticsFault fault;
  const auto counts = readCounts(parent, fault);
  if (!counts) return refuseStatistics(parent, fault);
  values_ = counts->total - counts->missing;
  missing_ = counts->missing;
  const DOM_Element contStats = parent.getFirstElementChildWithName("ContStats");
  if (!loadMoments(parent.getFirstElementChildWithName("NumericInfo"), contStats, fault) ||
      !loadHistogram(contStats, whole, fault)) {
    return refuseStatistics(parent, fault);
  }
  return kDone;
}

// Statistics of finite values are finite: an extreme, mean or sum that is infinite or undefined is
// refused like an unreadable one, since a row scored against it would get no finite score either.
bool ZORContinuousStatistics::loadMoments(DOM_Element numericInfo, DOM_Element contStats,
                                          StatisticsFault& fault) {
  if (!numericInfo) return values_ == 0 || missingFault(fault, "NumericInfo");
  std::optional<double> minimum;
  std::optional<double> maximum;
  if (!readRealAttribute(numericInfo, "minimum", minimum, fault) ||
      !readRealAttribute(numericInfo, "maximum", maximum, fault)) {
    return false;
  }
  if (!minimum) return missingFault(fault, "NumericInfo@minimum");
  if (!maximum) return missingFault(fault, "NumericInfo@maximum");
  if (!(*minimum <= *maximum)) return attributeFault(fault, numericInfo, "maximum");
  includeInRange(*minimum, *maximum);

  // The sums are exact. Where a document lacks them they follow from mean and deviation.
  const auto count = static_cast<double>(values_);
  std::optional<double> mean;
  std::optional<double> sum;
  std::optional<double> deviation;
  std::optional<double> squares;
  std::optional<double> squaresSum;
  // Documents written before the squares were kept in scaled units hold an infinite or undefined
  // spread for values beyond about 1e154 (and a cluster's statistics inf - inf once a value is
  // taken out): spreads are taken as they stand, so long as they are numbers.
  if (!readRealAttribute(numericInfo, "mean", mean, fault) ||
      !readRealAttribute(contStats, "totalValuesSum", sum, fault) ||
      !readRealAttribute(numericInfo, "standardDeviation", deviation, fault, false) ||
      !readRealAttribute(contStats, "x-squaresAboutMean", squares, fault, false) ||
      !readRealAttribute(contStats, "totalSquaresSum", squaresSum, fault, false)) {
    return false;
  }
  sum_ = sum.value_or(mean.value_or(0.0) * count);
  if (!std::isfinite(sum_)) return attributeFault(fault, numericInfo, "mean");
  widenScale(std::max(std::abs(*minimum), std::abs(*maximum)));
  if (scale_ == 0.0) {
    scaledSquares_ = 0.0;
  } else if (squares) {
    scaledSquares_ = *squares / scale_ / scale_;
  } else {
    const double scaledDeviation = deviation.value_or(0.0) / scale_;
    scaledSquares_ = scaledDeviation * scaledDeviation * (count - 1.0);
  }
  sumOfSquares_ = squaresSum.value_or(squaresAboutMean() + sum_ * getMean());
  return true;
}

bool ZORContinuousStatistics::loadHistogram(DOM_Element contStats,
                                            const ZORContinuousStatistics* whole,
                                            StatisticsFault& fault) {
  auto limits = readLimits(contStats, fault);
  if (!limits) return false;
  const DOM_Element frequencyArray = contStats.getFirstElementChildWithName("Array");
  if (!frequencyArray) {
    updateBucketLimits(std::move(*limits));
    return true;
  }
  const DOM_Element sumArray = frequencyArray.getNextElementSiblingWithName("Array");
  const auto frequencies = readIntegerArray(frequencyArray);
  if (!frequencies)
    return arrayFault(fault, frequencyArray, "ContStats frequencies", zorStringToInteger);
  const auto sums = readRealArray(sumArray);
  if (!sums) return arrayFault(fault, sumArray, "ContStats sums", zorStringToRealC);
  if (limits->empty() && whole != nullptr) limits = whole->limits_;
  // As many frequencies as sums, and as many as the intervals make buckets.
  if (frequencies->empty() || sums->size() != frequencies->size()) {
    return attributeFault(fault, sumArray, "n");
  }
  if (limits->size() != frequencies->size() + 1) return attributeFault(fault, frequencyArray, "n");
  std::optional<long> lowFrequency;
  std::optional<long> highFrequency;
  std::optional<double> lowSum;
  std::optional<double> highSum;
  if (!readIntegerAttribute(contStats, "x-lowFreq", lowFrequency, fault) ||
      !readIntegerAttribute(contStats, "x-highFreq", highFrequency, fault) ||
      !readRealAttribute(contStats, "x-lowSum", lowSum, fault) ||
      !readRealAttribute(contStats, "x-highSum", highSum, fault)) {
    return false;
  }
  if (!bucketFault(fault, *frequencies, *sums)) return false;
  if (lowFrequency.value_or(0) < 0) return attributeFault(fault, contStats, "x-lowFreq");
  updateBucketLimits(std::move(*limits));
  std::copy(frequencies->begin(), frequencies->end(), frequencies_.begin() + 1);
  std::copy(sums->begin(), sums->end(), sums_.begin() + 1);
  frequencies_.front() = lowFrequency.value_or(0);
  frequencies_.back() = highFrequency.value_or(0);
  sums_.front() = lowSum.value_or(0.0);
  sums_.back() = highSum.value_or(0.0);
  if (!arePlausible(frequencies_)) return attributeFault(fault, contStats, "x-highFreq");
  return true;
}

}  // namespace zor
