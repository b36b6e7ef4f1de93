/*
 * Writes the field as NormDiscrete if a category is linked, otherwise as NormContinuous, with the
 * map's points in the order they were added.
 */
#include "anacore/results/normalized_field.h"

namespace zor {

void ZORDNormalizedField::writeNormalizedField(ZORUXMLostream& xml) const {
  xml.startElem(category_ ? "NormDiscrete" : "NormContinuous");
  xml.writeAttr("field", field_->getName());
  if (category_) xml.writeAttr("value", *category_);
  for (const auto& [raw, normalized] : points_) {
    xml.startElem("LinearNorm").writeAttr("orig", raw).writeAttr("norm", normalized).endElem();
  }
  xml.endElem();
}

}  // namespace zor
