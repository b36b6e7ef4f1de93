// One input of a network, or one coordinate of a cluster centre, and how it follows from a field,
// which it borrows: by a piecewise linear map of a number, or as the indicator of one category.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "anacore/fields/field.h"
#include "anacore/xml/markup_writer.h"

namespace zor {

class ZORDNormalizedField {
 public:
  explicit ZORDNormalizedField(const ZORField& field) : field_(&field) {}

  // Adds a point of the map.
  void setNumMap(double raw, double normalized) { points_.emplace_back(raw, normalized); }
  void linkToCategory(std::string category) { category_ = std::move(category); }

  // Writes a NormContinuous or NormDiscrete element.
  void writeNormalizedField(ZORUXMLostream& xml) const;

 private:
  const ZORField* field_;
  std::vector<std::pair<double, double>> points_;
  std::optional<std::string> category_;
};

}  // namespace zor
