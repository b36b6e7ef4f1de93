/*
 * Collects category texts per variable and translates between a (variable, member) pair and its
 * indicator column, in both directions. The update methods gather the texts, initArrayOffsets then
 * gives each variable its first column, and only after that do the mapping methods give columns
 * that count over the whole list. A member added later makes the offsets stale until
 * initArrayOffsets runs again.
 */
#include "engines/regression/legacy/categorical_variables.h"

namespace zor {

ReturnCode ZORCAVariable::append(std::string_view value) {
  if (getMemberCount() >= kMaxMembers) return kError;
  // The position is read before members_ grows. For a repeated text, emplace keeps the first
  // position while members_ still gains an entry, so update is the call that keeps members
  // distinct.
  indexes_.emplace(std::string(value), getMemberCount());
  members_.emplace_back(value);
  return kDone;
}

// A known member succeeds even when the variable is full.
ReturnCode ZORCAVariable::update(std::string_view value) {
  return indexes_.contains(value) ? kDone : append(value);
}

long ZORCAVariable::getMapping(std::string_view value) const {
  const auto found = indexes_.find(value);
  return found != indexes_.end() ? offset_ + found->second : -1;
}

const std::string* ZORCAVariable::getMember(long i) const {
  return i >= 0 && i < getMemberCount() ? &members_[static_cast<std::size_t>(i)] : nullptr;
}

ReturnCode ZORCAVarList::appendVariable(std::string_view name) {
  indexes_.emplace(std::string(name), getNumberOfVariables());
  variables_.emplace_back(name);
  return kDone;
}

ReturnCode ZORCAVarList::updateVariable(std::string_view name) {
  return indexes_.contains(name) ? kDone : appendVariable(name);
}

ReturnCode ZORCAVarList::updateVariable(std::string_view name, std::string_view member) {
  const auto found = indexes_.find(name);
  if (found != indexes_.end())
    return variables_[static_cast<std::size_t>(found->second)].update(member);
  if (const ReturnCode code = appendVariable(name); code != kDone) return code;
  return variables_.back().update(member);
}

// The pointer goes into variables_, so appending another variable may invalidate it.
const ZORCAVariable* ZORCAVarList::find(std::string_view name) const {
  const auto found = indexes_.find(name);
  return found != indexes_.end() ? &variables_[static_cast<std::size_t>(found->second)] : nullptr;
}

// Member counts 3, 2 and 4 give offsets 0, 3 and 5 and a total of 9.
void ZORCAVarList::initArrayOffsets() {
  total_ = 0;
  for (ZORCAVariable& v : variables_) {
    v.setOffset(total_);
    total_ += v.getMemberCount();
  }
}

long ZORCAVarList::getMapping(std::string_view name, std::string_view member) const {
  const ZORCAVariable* v = find(name);
  return v != nullptr ? v->getMapping(member) : -1;
}

// The last variable whose offset is at most index.
const ZORCAVariable* ZORCAVarList::owning(long index) const {
  const ZORCAVariable* owner = nullptr;
  for (const ZORCAVariable& v : variables_) {
    if (v.getOffset() > index) break;
    owner = &v;
  }
  return owner;
}

std::optional<std::string> ZORCAVarList::getNextMappingName(long& index) const {
  const std::string* variable = nullptr;
  const std::string* member = nullptr;
  getNextMappingName(index, variable, member);
  if (variable == nullptr) return std::nullopt;
  return *variable + "(" + (member != nullptr ? *member : std::string()) + ")";
}

void ZORCAVarList::getNextMappingName(long& index, const std::string*& variable,
                                      const std::string*& member) const {
  variable = member = nullptr;
  // The index advances whatever the outcome, even when it is negative or the list is empty.
  const long current = index++;
  if (current < 0) return;
  const ZORCAVariable* owner = owning(current);
  if (owner == nullptr) return;
  variable = &owner->getName();
  member = owner->getMember(current - owner->getOffset());
}

long ZORCAVarList::getNextNbOfMembers(long& index) const {
  if (index < 0 || index >= getNumberOfVariables()) return -1;
  return variable(index++).getMemberCount();
}

}  // namespace zor
