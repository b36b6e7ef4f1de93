// A field: a named column with its current value, its range of values and its statistics.
//
// Data inputs and the record feeder write each record into the same field objects, and engines read
// them there. A field is owned by its data source, its result or its engine, and is used by one
// thread at a time.
//
// A discrete field numbers the values of its range in their order: the value index. While all
// values are valid, the statistics pass adds those that it has not seen to the range. Once the
// range is closed, a value outside it is present but not valid.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "anacore/fields/continuous_statistics.h"
#include "anacore/fields/discrete_statistics.h"
#include "anacore/text/words.h"

namespace zor {

enum class ZOR_FieldType {
  kCategorical = 0,
  kContinuous = 1,
  kDiscreteNumeric = 2,
  kNumeric = 4,   // A number without range or statistics, such as a score.
  kDiscrete = 5,  // Treated as categorical.
};

enum class ZOR_DataType { kCategorical = 0, kNumeric = 1 };

constexpr ZOR_DataType fieldTypeToDataType(ZOR_FieldType type) {
  return type == ZOR_FieldType::kCategorical || type == ZOR_FieldType::kDiscrete
             ? ZOR_DataType::kCategorical
             : ZOR_DataType::kNumeric;
}

// What becomes of continuous values outside the valid limits of their field's statistics.
enum class ZOR_OutlierTreatment {
  kValidValues = 0,
  kIncreasingBuckets = 1,
  kMissingValues = 2,
  kMinMax = 3,
};

// The value index of a value that is missing or outside the range.
inline constexpr long kMissingIndex = -2;

class ZORNumericField;
class ZORCategoricalField;

class ZORField {
 public:
  ZORField(const ZORField&) = delete;
  ZORField& operator=(const ZORField&) = delete;
  virtual ~ZORField() = default;

  const std::string& getName() const { return name_; }
  ZOR_FieldType getFieldType() const { return type_; }
  bool isCategorical() const { return fieldTypeToDataType(type_) == ZOR_DataType::kCategorical; }
  bool isContinuous() const { return type_ == ZOR_FieldType::kContinuous; }

  // Null for a field of the other data type.
  ZORNumericField* asNumeric();
  const ZORNumericField* asNumeric() const;
  ZORCategoricalField* asCategorical();
  const ZORCategoricalField* asCategorical() const;

  // The current value.

  bool hasValue() const { return present_; }
  bool isValid() const { return valid_; }
  // Nothing when the value is missing, is not valid or is a category.
  std::optional<double> getNumericValue() const {
    return valid_ && !isCategorical() ? std::optional(number_) : std::nullopt;
  }
  // Nothing when the value is missing or not in the range. A continuous field has no range.
  std::optional<long> getValueIndex() const {
    return index_ >= 0 ? std::optional(index_) : std::nullopt;
  }
  long getValueIndexOrMissing() const { return index_; }
  // The value as text, whichever the data type; empty when it is missing.
  virtual std::string getValueText() const = 0;

  void setMissing() {
    present_ = valid_ = false;
    index_ = kMissingIndex;
  }
  // Takes a value of the range. Any other index makes the value missing.
  virtual void setValueByIndex(long index) = 0;

  // The range.

  virtual long numberOfValues() const = 0;
  // The values of the range as texts, in index order.
  virtual std::vector<std::string> newCategoryRange() const = 0;
  // Opens or closes the range.
  void allValuesAreValid(bool open) { rangeOpen_ = open; }

  // Statistics. A continuous field has the continuous ones and a discrete field the discrete ones.

  ZORContinuousStatistics& continuousStatistics() { return continuous_; }
  const ZORContinuousStatistics& continuousStatistics() const { return continuous_; }
  ZORDiscreteStatistics& discreteStatistics() { return discrete_; }
  const ZORDiscreteStatistics& discreteStatistics() const { return discrete_; }

  // Counts the current value, adding it to an open range first.
  void updateStatistics();
  // Takes type, range and statistics of a field of the same data type.
  virtual void adoptDescription(const ZORField& other);

 protected:
  ZORField(std::string name, ZOR_FieldType type) : name_(std::move(name)), type_(type) {}

  virtual void addValueToRange() = 0;
  // Moves the frequencies along with their values, given the old index of each new one.
  void reorderFrequencies(const std::vector<long>& oldIndexes);

  std::string name_;
  ZOR_FieldType type_;
  bool present_ = false;
  bool valid_ = false;
  bool rangeOpen_ = true;
  long index_ = kMissingIndex;
  double number_ = 0.0;
  ZORContinuousStatistics continuous_;
  ZORDiscreteStatistics discrete_;
};

class ZORNumericField final : public ZORField {
 public:
  struct NumericStats {
    double mean = 0.0;
    double variance = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
  };

  explicit ZORNumericField(std::string name, ZOR_FieldType type = ZOR_FieldType::kNumeric)
      : ZORField(std::move(name), type) {}

  void setValue(double value) {
    number_ = value;
    present_ = valid_ = true;
    replaced_ = false;
    if (type_ == ZOR_FieldType::kDiscreteNumeric) lookUpValue();
  }
  // The number last set, valid or not.
  double getDoubleValue() const { return number_; }

  // Puts a derived number, such as a normalised one, in the place of the value or the raw one back,
  // without consulting the range.
  void replaceValue(double value, bool valid) {
    number_ = value;
    valid_ = valid;
    replaced_ = true;
  }
  bool valueWasReplaced() const { return replaced_; }

  const std::vector<double>& getNumericRange() const { return range_; }
  // Repeated values are dropped. The frequencies follow their values, and the value is missing.
  void setValueRange(const std::vector<double>& values);

  // A field with a positive period wraps around, as hours and angles do.
  double getCyclePeriod() const { return cyclePeriod_; }
  double getCycleStart() const { return cycleStart_; }
  void setCycle(double start, double period) {
    cycleStart_ = start;
    cyclePeriod_ = period;
  }

  // From the statistics of whichever kind the field has; the variance is that of a sample.
  NumericStats numericStats() const;

  std::string getValueText() const override;
  void setValueByIndex(long index) override;
  long numberOfValues() const override { return std::ssize(range_); }
  std::vector<std::string> newCategoryRange() const override;
  void adoptDescription(const ZORField& other) override;

 private:
  void lookUpValue();
  void addValueToRange() override;

  bool replaced_ = false;
  std::vector<double> range_;
  std::unordered_map<double, long> indexes_;
  double cycleStart_ = 0.0;
  double cyclePeriod_ = 0.0;
};

class ZORCategoricalField final : public ZORField {
 public:
  explicit ZORCategoricalField(std::string name, ZOR_FieldType type = ZOR_FieldType::kCategorical)
      : ZORField(std::move(name), type) {}

  void setValue(std::string_view text);
  // The text last set, valid or not; empty when the value is missing.
  std::string_view getStringValue() const { return present_ ? text_ : std::string_view(); }

  const std::vector<std::string>& getCategoryRange() const { return range_; }
  // The value index of a category, or kMissingIndex.
  long indexOf(std::string_view category) const;
  // Repeated values are dropped. The frequencies follow their values, and the value is missing.
  void setValueRange(const std::vector<std::string>& categories);

  std::string getValueText() const override { return std::string(getStringValue()); }
  void setValueByIndex(long index) override;
  long numberOfValues() const override { return std::ssize(range_); }
  std::vector<std::string> newCategoryRange() const override { return range_; }
  void adoptDescription(const ZORField& other) override;

 private:
  void addValueToRange() override;

  std::string text_;
  std::vector<std::string> range_;
  TextMap<long> indexes_;
};

inline ZORNumericField* ZORField::asNumeric() {
  return isCategorical() ? nullptr : static_cast<ZORNumericField*>(this);
}
inline const ZORNumericField* ZORField::asNumeric() const {
  return isCategorical() ? nullptr : static_cast<const ZORNumericField*>(this);
}
inline ZORCategoricalField* ZORField::asCategorical() {
  return isCategorical() ? static_cast<ZORCategoricalField*>(this) : nullptr;
}
inline const ZORCategoricalField* ZORField::asCategorical() const {
  return isCategorical() ? static_cast<const ZORCategoricalField*>(this) : nullptr;
}

// A field of the class that goes with its type.
std::unique_ptr<ZORField> makeField(std::string name, ZOR_FieldType type);

// Lists that borrow their fields.
using FieldList = std::vector<ZORField*>;
using NumericFieldList = std::vector<ZORNumericField*>;
using CategoricalFieldList = std::vector<ZORCategoricalField*>;

// The fields of several lists, one list after the other.
template <typename... Lists>
FieldList concatFields(const Lists&... lists) {
  FieldList fields;
  (fields.insert(fields.end(), lists.begin(), lists.end()), ...);
  return fields;
}

}  // namespace zor
