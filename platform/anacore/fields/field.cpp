/*
 * Keeps a field's current value, its value range and its statistics in step. A value is looked up
 * in the range to get an index, and the discrete statistics count by that index. Whatever replaces
 * the range must therefore carry the frequencies over to the new indexes and drop the current
 * value, whose index belonged to the old range.
 */
#include "anacore/fields/field.h"

#include <algorithm>

#include "anacore/text/numbers.h"

namespace zor {
namespace {

// Replaces a range and its index, and tells for each new value which index it had before.
template <typename Value, typename Indexes>
std::vector<long> replaceRange(const std::vector<Value>& values, std::vector<Value>& range,
                               Indexes& indexes) {
  // Built apart from the old range and index, which are still needed for the lookups. With a range
  // of a, b, c and new values c, x, c, a, the new range is c, x, a and the result is 2,
  // kMissingIndex, 0.
  std::vector<Value> newRange;
  Indexes newIndexes;
  std::vector<long> oldIndexes;
  for (const Value& value : values) {
    // A repeated value is skipped, so indexes stay without gaps and each matches its position in
    // the range.
    if (!newIndexes.emplace(value, std::ssize(newRange)).second) continue;
    newRange.push_back(value);
    const auto old = indexes.find(value);
    oldIndexes.push_back(old != indexes.end() ? old->second : kMissingIndex);
  }
  range = std::move(newRange);
  indexes = std::move(newIndexes);
  return oldIndexes;
}

}  // namespace

void ZORField::updateStatistics() {
  if (isContinuous()) {
    valid_ ? continuous_.update(number_) : continuous_.updateMissing();
    return;
  }
  if (type_ == ZOR_FieldType::kNumeric) return;
  // A valid value without an index occurs only while the range is open. It needs its index before
  // the count below, which would otherwise take it for missing. A value outside a closed range is
  // not valid and is counted as missing.
  if (valid_ && index_ < 0) addValueToRange();
  discrete_.update(index_);
}

void ZORField::adoptDescription(const ZORField& other) {
  type_ = other.type_;
  continuous_ = other.continuous_;
  discrete_ = other.discrete_;
  setMissing();
}

// Records whose value left the range become missing, so the number of records stays the same. With
// frequencies 5, 3, 2, one missing record and old indexes 2, 0, the result is 2, 5 and 11 - 7 = 4
// missing.
void ZORField::reorderFrequencies(const std::vector<long>& oldIndexes) {
  const long records = discrete_.getNumberOfRecords();
  ZORDiscreteStatistics reordered;
  for (long i = 0; i < std::ssize(oldIndexes); ++i) {
    reordered.update(i, discrete_.getFrequency(oldIndexes[i]));
  }
  reordered.update(kMissingIndex, records - reordered.getSumOfFrequencies());
  discrete_ = std::move(reordered);
  setMissing();
}

void ZORNumericField::lookUpValue() {
  const auto found = indexes_.find(number_);
  index_ = found != indexes_.end() ? found->second : kMissingIndex;
  valid_ = rangeOpen_ || index_ >= 0;
}

// The value must not be in the range yet: emplace would keep its old index while the range grew.
// The index is taken before the append, so it is the new last position.
void ZORNumericField::addValueToRange() {
  index_ = numberOfValues();
  range_.push_back(number_);
  indexes_.emplace(number_, index_);
}

void ZORNumericField::setValueRange(const std::vector<double>& values) {
  reorderFrequencies(replaceRange(values, range_, indexes_));
}

ZORNumericField::NumericStats ZORNumericField::numericStats() const {
  if (isContinuous()) {
    return {continuous_.getMean(), continuous_.getVariance(), continuous_.getLowestValue(),
            continuous_.getHighestValue()};
  }
  NumericStats stats;
  if (range_.empty()) return stats;
  // The extremes are those of the range, so a value that was never counted takes part too.
  stats.minimum = std::ranges::min(range_);
  stats.maximum = std::ranges::max(range_);
  const auto count = static_cast<double>(discrete_.getSumOfFrequencies());
  const auto sumOver = [this](auto term) {
    double sum = 0.0;
    for (long i = 0; i < numberOfValues(); ++i) {
      sum += term(range_[i]) * static_cast<double>(discrete_.getFrequency(i));
    }
    return sum;
  };
  if (count >= 1.0) stats.mean = sumOver([](double x) { return x; }) / count;
  // Values 1 and 3, counted twice each, have mean 8 / 4 = 2 and sample variance 4 / 3. With a
  // single distinct value the sum is skipped, as rounding in the mean could make it slightly more
  // than zero.
  if (count >= 2.0 && stats.minimum != stats.maximum) {
    const double mean = stats.mean;
    stats.variance = sumOver([mean](double x) { return (x - mean) * (x - mean); }) / (count - 1.0);
  }
  return stats;
}

std::string ZORNumericField::getValueText() const {
  // Depends on presence, not validity: a value outside a closed range still has its text.
  return present_ ? zorRealToStringC(number_) : std::string();
}

void ZORNumericField::setValueByIndex(long index) {
  index >= 0 && index < numberOfValues() ? setValue(range_[index]) : setMissing();
}

std::vector<std::string> ZORNumericField::newCategoryRange() const {
  std::vector<std::string> texts;
  texts.reserve(range_.size());
  for (const double value : range_) texts.push_back(zorRealToStringC(value));
  return texts;
}

void ZORNumericField::adoptDescription(const ZORField& other) {
  // The other field must be numeric too. Its range goes along with its statistics, whose
  // frequencies mean nothing without the same indexes.
  const ZORNumericField& numeric = *other.asNumeric();
  range_ = numeric.range_;
  indexes_ = numeric.indexes_;
  setCycle(numeric.cycleStart_, numeric.cyclePeriod_);
  ZORField::adoptDescription(other);
}

void ZORCategoricalField::setValue(std::string_view text) {
  text_ = text;
  index_ = indexOf(text_);
  present_ = true;
  // An unknown category stays valid while the range is open, and updateStatistics then adds it.
  valid_ = rangeOpen_ || index_ >= 0;
}

long ZORCategoricalField::indexOf(std::string_view category) const {
  if (indexes_.empty()) return kMissingIndex;
  const auto found = indexes_.find(category);
  return found != indexes_.end() ? found->second : kMissingIndex;
}

void ZORCategoricalField::addValueToRange() {
  index_ = numberOfValues();
  range_.push_back(text_);
  indexes_.emplace(text_, index_);
}

void ZORCategoricalField::setValueRange(const std::vector<std::string>& categories) {
  reorderFrequencies(replaceRange(categories, range_, indexes_));
}

void ZORCategoricalField::setValueByIndex(long index) {
  index >= 0 && index < numberOfValues() ? setValue(range_[index]) : setMissing();
}

void ZORCategoricalField::adoptDescription(const ZORField& other) {
  range_ = other.asCategorical()->range_;
  indexes_ = other.asCategorical()->indexes_;
  ZORField::adoptDescription(other);
}

std::unique_ptr<ZORField> makeField(std::string name, ZOR_FieldType type) {
  if (fieldTypeToDataType(type) == ZOR_DataType::kCategorical) {
    return std::make_unique<ZORCategoricalField>(std::move(name), type);
  }
  return std::make_unique<ZORNumericField>(std::move(name), type);
}

}  // namespace zor
