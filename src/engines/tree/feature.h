// How the tree code describes the fields of its records, and how it reads one record.
//
// A record is a vector of floats, one per feature, with a parallel array of validity flags: a
// continuous value is stored as itself, a category as its index in the feature's category table.
// Features belong to their classifier; the category table of a CategFtr belongs to the feature.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "anacore/fields/field.h"
#include "engines/tree/hash_table.h"
#include "engines/tree/run_settings.h"

namespace zor::tree {

enum FtrType { Continuous = 0, Categorical = 1, Classification = 2, Regression = 3 };

// The text that a missing category reads as.
inline constexpr std::string_view kMissingCategory = "\"\"";

class CategFtr;

class Feature {
 public:
  Feature(std::string name, FtrType type) : type(type), name(std::move(name)) {}
  Feature(const Feature&) = delete;
  Feature& operator=(const Feature&) = delete;
  virtual ~Feature() = default;

  static std::string_view typeString(int type);

  bool isCategory() const { return type == Categorical || type == Classification; }
  CategFtr& categorical();
  const CategFtr& categorical() const;

  int index = -1;   // The slot of the feature's value in a record.
  int number = -1;  // Equal to index.
  float weight = 1.0F;
  FtrType type;
  std::string name;
};

class CategFtr final : public Feature {
 public:
  CategFtr(std::string name, FtrType type) : Feature(std::move(name), type) {}
  int size() const { return table.count(); }

  HashTable table{50, 0.8F};
};

inline CategFtr& Feature::categorical() { return static_cast<CategFtr&>(*this); }
inline const CategFtr& Feature::categorical() const { return static_cast<const CategFtr&>(*this); }

// A double as a float, the out-of-range ones as infinities.
float narrowToFloat(double value);

// The longest category text or field name that the tree code keeps, in bytes.
inline constexpr std::size_t kMaxCategoryLength = 1998;
// The first kMaxCategoryLength bytes of a text, cut back to the end of its last whole UTF-8
// character, so that a cut text is still text and training and scoring cut it alike.
std::string_view categoryPrefix(std::string_view text);

// Reads the input features' values of one scoring record from the feeder's fields, one field per
// feature in feature order. A missing value is invalid; a category the model does not know is
// valid, with an index that no category has. Allocates nothing.
void readScoringRecord(std::span<const std::unique_ptr<Feature>> features, const FieldList& fields,
                       const TreeRunSettings& settings, std::span<float> values,
                       std::span<unsigned char> valid);

}  // namespace zor::tree
