/*
 * Sizes the term table and keeps the optional description of its terms: field, category, kind and
 * exponent. The setters do nothing once that description has been dropped, while the getters then
 * fall back on the term names.
 */
#include "engines/regression/lin_reg_table.h"

namespace zor {

// A negative n gives an empty table. The vectors all get the same length, so an index valid for
// one is valid for the others. The zeros in types make each new term numeric, with exponent 0
// until it is set.
void ZORStatLinRegTable::setSize(long n) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  names_.assign(count, std::string());
  matrix_.assign(count, {});
  constant_ = constantStdError_ = 0.0;
  means_.assign(count, 0.0);
  variables_ = Variables{std::vector<std::string>(count), std::vector<std::string>(count),
                         std::vector<long>(count, 0), std::vector<long>(count, 0)};
}

void ZORStatLinRegTable::setNumericVariable(long i, std::string_view field, long exponent) {
  if (!variables_) return;
  // This first at() throws for a bad index before anything is changed; a negative i becomes a huge
  // unsigned value and is refused too.
  variables_->types.at(index(i)) = kNumericTerm;
  variables_->fields.at(index(i)) = field;
  variables_->members.at(index(i)).clear();
  variables_->exponents.at(index(i)) = exponent;
}

void ZORStatLinRegTable::setCategoricalVariable(long i, std::string_view field,
                                                std::string_view member) {
  if (!variables_) return;
  variables_->types.at(index(i)) = kCategoricalTerm;
  variables_->fields.at(index(i)) = field;
  variables_->members.at(index(i)) = member;
  variables_->exponents.at(index(i)) = 0;
}

bool ZORStatLinRegTable::isNumericVariable(long i) const {
  // Without term variables the answer is true for whatever i, as the index is not checked then.
  return !variables_ || variables_->types.at(index(i)) == kNumericTerm;
}

bool ZORStatLinRegTable::isCategoricalVariable(long i) const {
  return variables_ && variables_->types.at(index(i)) == kCategoricalTerm;
}

void ZORStatLinRegTable::getNumericVariable(long i, std::string& field, long& exponent) const {
  if (!variables_) {
    field = names_.at(index(i));
    exponent = 1;
    return;
  }
  field = variables_->fields.at(index(i));
  exponent = variables_->exponents.at(index(i));
}

void ZORStatLinRegTable::getCategoricalVariable(long i, std::string& field,
                                                std::string& member) const {
  if (!variables_) {
    field = names_.at(index(i));
    member.clear();
    return;
  }
  field = variables_->fields.at(index(i));
  member = variables_->members.at(index(i));
}

}  // namespace zor
