// The categorical inputs of a regression and their indicator columns.
//
// Each variable keeps its members (distinct values) in the order they first came, at most 32 of
// them; the indicator columns are numbered from 0 over all variables in their order, each
// variable's members in theirs, and named variable(member). Variables and members are found by
// hashing. A list owns its texts and is used by one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/messages/return_code.h"
#include "anacore/text/words.h"

namespace zor {

inline constexpr long kMaxMembers = 32;

class ZORCAVariable {
 public:
  explicit ZORCAVariable(std::string_view name) : name_(name) {}

  // -2 when the variable already has 32 members; no test for duplicates.
  ReturnCode append(std::string_view value);
  // 0 when the member exists, else append's result.
  ReturnCode update(std::string_view value);
  // offset + position of the member, -1 when absent.
  long getMapping(std::string_view value) const;
  // Null outside 0 to count - 1.
  const std::string* getMember(long i) const;

  const std::string& getName() const { return name_; }
  long getMemberCount() const { return std::ssize(members_); }
  long getOffset() const { return offset_; }
  void setOffset(long offset) { offset_ = offset; }

 private:
  std::string name_;
  long offset_ = 0;
  std::vector<std::string> members_;
  TextMap<long> indexes_;
};

class ZORCAVarList {
 public:
  ReturnCode appendVariable(std::string_view name);
  ReturnCode updateVariable(std::string_view name);
  ReturnCode updateVariable(std::string_view name, std::string_view member);
  // Numbers the indicator columns.
  void initArrayOffsets();
  // The indicator column of that member of that variable; -1 when either is unknown.
  long getMapping(std::string_view name, std::string_view member) const;
  // The name variable(member) of column index, then index + 1; nothing for a negative index.
  std::optional<std::string> getNextMappingName(long& index) const;
  // The same, giving the texts; member is null when index lies beyond the variable's members.
  void getNextMappingName(long& index, const std::string*& variable,
                          const std::string*& member) const;
  // The member count of variable index, then index + 1; -1 without advancing outside the list.
  long getNextNbOfMembers(long& index) const;

  long getNumberOfVariables() const { return std::ssize(variables_); }
  long getTotalNumberOfMembers() const { return total_; }
  const ZORCAVariable& variable(long i) const { return variables_.at(static_cast<std::size_t>(i)); }
  // Null when there is no variable of that name.
  const ZORCAVariable* find(std::string_view name) const;

 private:
  const ZORCAVariable* owning(long index) const;

  std::vector<ZORCAVariable> variables_;
  TextMap<long> indexes_;
  long total_ = 0;
};

}  // namespace zor
