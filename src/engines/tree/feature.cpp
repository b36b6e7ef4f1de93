/*
 * Turns one scoring record's fields into parallel arrays of floats and validity flags. Continuous
 * values are narrowed to float, while category texts are normalised and looked up in their
 * feature's table. Features, fields and both arrays share one index, and the length of `values`
 * decides how many are read.
 */
#include "engines/tree/feature.h"

#include <cmath>
#include <limits>

#include "anacore/text/words.h"

namespace zor::tree {
namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string_view Feature::typeString(int type) {
  switch (type) {
    case Continuous:
      return "Continuous";
    case Categorical:
      return "Categorical";
    case Classification:
      return "Classification";
    case Regression:
      return "Regression";
    default:
      return "Unknown feature type";
  }
}

std::string_view categoryPrefix(std::string_view text) {
  return wholeCharacters(text, kMaxCategoryLength);
}

// Converting a double beyond float's range is undefined in C++, so both ends are tested first. A
// NaN fails both tests and stays NaN.
float narrowToFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

void readScoringRecord(std::span<const std::unique_ptr<Feature>> features, const FieldList& fields,
                       const TreeRunSettings& settings, std::span<float> values,
                       std::span<unsigned char> valid) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Feature& feature = *features[i];
    const ZORField& field = *fields[i];
    if (feature.type == Continuous) {
      // The feeder makes a value that is not a number, or out of range, missing.
      const bool usable = field.hasValue() && field.isValid();
      valid[i] = usable ? 1 : 0;
      values[i] = usable ? narrowToFloat(field.asNumeric()->getDoubleValue()) : 0.0F;
      continue;
    }
    std::string_view text;
    if (field.hasValue()) {
      // Cutting comes first, so that blanks which the cut leaves at the end are stripped too.
      text = withoutTrailingBlanks(categoryPrefix(field.asCategorical()->getStringValue()));
    }
    // An absent or all-blank text is looked up like any other, so it counts as valid when the
    // table holds the missing category.
    if (text.empty()) text = kMissingCategory;
    const HashTable& table = feature.categorical().table;
    int category = table.lookup(text);
    bool usable = category >= 0;
    if (!usable && settings.XMLResultUsed == 1 && text != kMissingCategory) {
      category = table.count() + 1;
      usable = true;
    }
    valid[i] = usable ? 1 : 0;
    values[i] = usable ? static_cast<float>(category) : 0.0F;
  }
}

}  // namespace zor::tree
