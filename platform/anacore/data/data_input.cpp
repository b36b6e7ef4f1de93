/*
 * Finds fields by name and sorts them by kind for the inputs built on this class. Each typed list
 * starts from getFields, which turns names into fields, and selectFields then keeps those that a
 * predicate accepts, in the order of the names.
 */
#include "anacore/data/data_input.h"

#include <algorithm>

namespace zor {
namespace {

template <typename Field, typename Wanted>
std::vector<Field*> selectFields(const FieldList& fields, Wanted wanted) {
  std::vector<Field*> selected;
  for (ZORField* field : fields) {
    // The cast is unchecked, so the predicate may accept only fields that really are of class
    // Field.
    if (wanted(*field)) selected.push_back(static_cast<Field*>(field));
  }
  return selected;
}

}  // namespace

bool ZORDataInput::skipRecord(long count) {
  // A count of zero or less reads nothing and succeeds; after a false, the records before the end
  // are used up.
  for (; count > 0; --count) {
    if (!getNextRecord()) return false;
  }
  return true;
}

ZORField* ZORDataInput::getField(std::string_view name) const {
  const FieldList& fields = getAllFields();
  // With two fields of one name, the first wins.
  const auto found = std::ranges::find(fields, name, &ZORField::getName);
  return found != fields.end() ? *found : nullptr;
}

FieldList ZORDataInput::getFields(const NameList& names) const {
  FieldList fields;
  for (const std::string& name : names) {
    // A name given twice yields its field twice.
    if (ZORField* field = getField(name)) fields.push_back(field);
  }
  return fields;
}

NumericFieldList ZORDataInput::getContinuousFields(const NameList& names) const {
  return selectFields<ZORNumericField>(getFields(names),
                                       [](const ZORField& field) { return field.isContinuous(); });
}

FieldList ZORDataInput::getDiscreteFields(const NameList& names) const {
  return selectFields<ZORField>(getFields(names),
                                [](const ZORField& field) { return !field.isContinuous(); });
}

NumericFieldList ZORDataInput::getDiscreteNumericFields(const NameList& names) const {
  return selectFields<ZORNumericField>(
      getDiscreteFields(names), [](const ZORField& field) { return !field.isCategorical(); });
}

CategoricalFieldList ZORDataInput::getDiscreteNonNumericFields(const NameList& names) const {
  return selectFields<ZORCategoricalField>(
      getFields(names), [](const ZORField& field) { return field.isCategorical(); });
}

}  // namespace zor
