// The categorical inputs of a regression and their indicator columns.
//
// Each variable keeps its members (distinct values) in the order they first came, at most 32 of
// them; the indicator columns are numbered from 0 over all variables in their order, each
// variable's members in theirs, and named variable(member). Variables and members are found by
// hashing. A list owns its texts and is used by one thread at a time.
//
// The training half, defined beside the training code, scans a data source: it gathers the
// members of the categorical fields with a few figures of the numeric target, sets a record's
// indicator values, and copies a source's records with their indicator columns added.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/data/data_input.h"
#include "anacore/data/output_cursor.h"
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
  // Traces the name, the members and the offset.
  void show() const;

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
  void show() const;

  // The training half.

  // Moves the categorical fields among names[first...] to the end, swapping each field that is
  // not categorical, from the end backwards, with the nearest categorical one before it, and
  // counts them. A name that the input lacks counts as not categorical.
  static void sortFields(const ZORDataInput& input, NameList& names, long& categoricalCount,
                         long first);
  // Sorts the names as above, makes one variable per categorical field and reads the input once
  // for their members and for the figures of the numeric target at names[0]. Errors: 7279 when the
  // target has fewer values than there are names, 7280 when it hardly varies, 7281 at a 33rd
  // member, or the input's own. It also takes the largest magnitude of each numeric field.
  ReturnCode init(ZORDataInput& input, NameList& names, long& categoricalCount, long first);
  // The largest magnitude of names[i] after init, for each i before the categorical fields; 0.0
  // for a field without values.
  double getLargestMagnitude(long i) const { return largest_.at(static_cast<std::size_t>(i)); }
  // Sets values[valueOffset...] to the indicator values of the current record: 1.0 for the member
  // of fields[firstCategorical + k] in variable k, 0.0 elsewhere.
  long mapValues(const FieldList& fields, long firstCategorical, std::span<double> values,
                 long valueOffset) const;
  // Writes each record of the input with the fields of the names and one indicator column per
  // member, named variable(member). Nothing to do without indicator columns or cursor.
  ReturnCode writeMapping(ZORDataInput& input, const NameList& names, ZOROutputCursor* cursor,
                          long firstCategorical) const;

  double getTargetMean() const { return targetMean_; }
  double getTargetStdDev() const { return targetStdDev_; }
  // 1.0 while no target value had come above a largest (or below a smallest) that differed from
  // the smallest (or largest); 0.0 after.
  double getExtremesFlag() const { return extremesFlag_; }
  // 1.0 when the smallest and the largest value each make more than a tenth of the values, or
  // together more than a half.
  double getConcentrationFlag() const { return concentrationFlag_; }

 private:
  const ZORCAVariable* owning(long index) const;

  std::vector<ZORCAVariable> variables_;
  TextMap<long> indexes_;
  long total_ = 0;
  double targetMean_ = 0.0;
  double targetStdDev_ = 0.0;
  double extremesFlag_ = 0.0;
  double concentrationFlag_ = 0.0;
  std::vector<double> largest_;
};

}  // namespace zor
