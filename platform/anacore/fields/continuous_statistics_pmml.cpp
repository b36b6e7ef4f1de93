// The PMML form of continuous statistics. PMML's arrays cover the inner buckets; the two outer ones
// are attributes.

#include <algorithm>
#include <cmath>

#include "anacore/fields/continuous_statistics.h"
#include "anacore/fields/counts_element.h"
#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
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

// Statistics of finite values are finite; an infinite or undefined one is refused like an
// unreadable one, since a row scored against it would get no finite score either.
bool isFiniteOrAbsent(std::optional<double> value) { return !value || std::isfinite(*value); }

// Nothing unless the intervals have finite margins, ascend and each begins where the one before
// ends.
std::optional<std::vector<double>> readLimits(DOM_Element contStats) {
  std::vector<double> limits;
  for (const DOM_Element interval : contStats.getElementChildrenWithName("Interval")) {
    const auto left = interval.getRealAttribute("leftMargin");
    const auto right = interval.getRealAttribute("rightMargin");
    if (!left || !right || !std::isfinite(*left) || !std::isfinite(*right) || !(*left <= *right)) {
      return std::nullopt;
    }
    if (limits.empty()) limits.push_back(*left);
    if (limits.back() != *left) return std::nullopt;
    limits.push_back(*right);
  }
  return limits;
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
  const auto counts = readCounts(parent);
  if (!counts) return fileError(msg::kBadElement, parent.getTagName(), "Counts");
  values_ = counts->total - counts->missing;
  missing_ = counts->missing;
  const DOM_Element contStats = parent.getFirstElementChildWithName("ContStats");
  if (!loadMoments(parent.getFirstElementChildWithName("NumericInfo"), contStats)) {
    return fileError(msg::kBadElement, parent.getTagName(), "NumericInfo");
  }
  if (!loadHistogram(contStats, whole)) {
    return fileError(msg::kBadElement, parent.getTagName(), "ContStats");
  }
  return kDone;
}

bool ZORContinuousStatistics::loadMoments(DOM_Element numericInfo, DOM_Element contStats) {
  if (!numericInfo) return values_ == 0;
  const auto minimum = numericInfo.getRealAttribute("minimum");
  const auto maximum = numericInfo.getRealAttribute("maximum");
  if (!minimum || !maximum || !std::isfinite(*minimum) || !std::isfinite(*maximum) ||
      !(*minimum <= *maximum)) {
    return false;
  }
  includeInRange(*minimum, *maximum);

  // The sums are exact. Where a document lacks them they follow from mean and deviation.
  const auto count = static_cast<double>(values_);
  const auto mean = numericInfo.getRealAttribute("mean");
  const auto sum = contStats.getRealAttribute("totalValuesSum");
  if (!isFiniteOrAbsent(mean) || !isFiniteOrAbsent(sum)) return false;
  const double deviation = numericInfo.getRealAttribute("standardDeviation").value_or(0.0);
  sum_ = sum.value_or(mean.value_or(0.0) * count);
  // Documents written before the squares were kept in scaled units hold an infinite or undefined
  // spread for values beyond about 1e154 (and a cluster's statistics inf - inf once a value is
  // taken out): spreads are taken as they stand.
  widenScale(std::max(std::abs(*minimum), std::abs(*maximum)));
  if (const auto squares = contStats.getRealAttribute("x-squaresAboutMean"); scale_ == 0.0) {
    scaledSquares_ = 0.0;
  } else if (squares) {
    scaledSquares_ = *squares / scale_ / scale_;
  } else {
    const double scaledDeviation = deviation / scale_;
    scaledSquares_ = scaledDeviation * scaledDeviation * (count - 1.0);
  }
  sumOfSquares_ =
      contStats.getRealAttribute("totalSquaresSum").value_or(squaresAboutMean() + sum_ * getMean());
  return std::isfinite(sum_);
}

bool ZORContinuousStatistics::loadHistogram(DOM_Element contStats,
                                            const ZORContinuousStatistics* whole) {
  auto limits = readLimits(contStats);
  if (!limits) return false;
  const DOM_Element frequencyArray = contStats.getFirstElementChildWithName("Array");
  if (!frequencyArray) {
    updateBucketLimits(std::move(*limits));
    return true;
  }
  const auto frequencies = readIntegerArray(frequencyArray);
  const auto sums = readRealArray(frequencyArray.getNextElementSiblingWithName("Array"));
  if (limits->empty() && whole != nullptr) limits = whole->limits_;
  if (!frequencies || !sums || frequencies->empty() || sums->size() != frequencies->size() ||
      limits->size() != frequencies->size() + 1) {
    return false;
  }
  updateBucketLimits(std::move(*limits));
  std::copy(frequencies->begin(), frequencies->end(), frequencies_.begin() + 1);
  std::copy(sums->begin(), sums->end(), sums_.begin() + 1);
  frequencies_.front() = contStats.getIntegerAttribute("x-lowFreq").value_or(0);
  frequencies_.back() = contStats.getIntegerAttribute("x-highFreq").value_or(0);
  sums_.front() = contStats.getRealAttribute("x-lowSum").value_or(0.0);
  sums_.back() = contStats.getRealAttribute("x-highSum").value_or(0.0);
  return arePlausible(frequencies_) &&
         std::ranges::all_of(sums_, [](double sum) { return std::isfinite(sum); });
}

}  // namespace zor
