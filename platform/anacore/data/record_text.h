// The text form of one input record, as the record builders write it:
//
//   <field name="AGE">40</field><field name="REGION">N</field><field name="INCOME"/>
//
// Two records one after the other are again a record. Names and values are escaped, so no value can
// add or change a field. ZORDSingleRecordFeeder is the reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zor {

// Each appends one field to `record`: a number, a missing value, a text.
void zorRecordDataNum(std::string& record, std::string_view name, double value);
void zorRecordDataNum0(std::string& record, std::string_view name);
void zorRecordDataStr(std::string& record, std::string_view name, std::string_view value);

// The number that a record's value holds. A text that is no finite number, such as "inf", "nan" or
// "1e400", holds none: the value is missing, and so it is in a mining run.
std::optional<double> zorRecordNumber(std::string_view text);

// What stands between <row> and </row>, or the whole of a record that has no row tags. Nothing when
// the text is neither.
std::optional<std::string_view> zorRecordPruneRowTags(std::string_view text);

}  // namespace zor
