/*
 * Shows an input's first three fields as rows, once open has checked that they exist and the third
 * is numeric.
 */
#include "anabase/value_mapping.h"

namespace zor {

ReturnCode ZORDValueMapping::open() {
  const FieldList& fields = input_.getAllFields();
  if (fields.size() < 3 || fields[2]->isCategorical()) return kError;
  return input_.open();
}

std::optional<ZORDValueMapping::Row> ZORDValueMapping::getNextRecord() {
  const FieldList& fields = input_.getAllFields();
  while (input_.getNextRecord()) {
    if (const auto similarity = fields[2]->getNumericValue()) {
      // Points at the input's own fields, so the next read changes what this row shows.
      return Row{fields[0], fields[1], *similarity};
    }
  }
  return std::nullopt;
}

}  // namespace zor
