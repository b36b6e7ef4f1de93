#include "zormine/table_output.h"

#include "anacore/messages/message_service.h"
#include "zormine/messages.h"

namespace zor::tool {
namespace {

void bindValue(sqlite3_stmt* statement, int position, const ZORField& field) {
  if (!field.hasValue()) {
    sqlite3_bind_null(statement, position);
  } else if (const ZORNumericField* numeric = field.asNumeric()) {
    sqlite3_bind_double(statement, position, numeric->getDoubleValue());
  } else {
    const std::string_view text = field.asCategorical()->getStringValue();
    sqlite3_bind_text64(statement, position, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}

}  // namespace

ReturnCode TableOutput::checkNameIsFree() {
  return database_.prepare("CREATE TABLE " + quoteIdentifier(table_) + "(x)") ? kDone : fail();
}

std::string TableOutput::columnType(const ZORField& field) const {
  // A declared type is free text from the database, so it is quoted like a name.
  const std::string* declared = source_.declaredType(field);
  if (declared != nullptr && !declared->empty()) return quoteIdentifier(*declared);
  if (field.isCategorical()) return "TEXT";
  return declared != nullptr ? "NUMERIC" : "REAL";
}

ReturnCode TableOutput::open(const FieldList& fields) {
  fields_ = fields;
  std::string columns;
  std::string values;
  for (const ZORField* field : fields_) {
    const char* separator = columns.empty() ? "" : ", ";
    columns.append(separator).append(quoteIdentifier(field->getName()));
    columns.append(" ").append(columnType(*field));
    values.append(separator).append("?");
  }
  const std::string table = quoteIdentifier(table_);
  if (!database_.execute("CREATE TABLE " + table + "(" + columns + ")")) return fail();
  insert_ = database_.prepare("INSERT INTO " + table + " VALUES(" + values + ")");
  return insert_ ? kDone : fail();
}

ReturnCode TableOutput::putRecord() {
  for (int i = 0; i < std::ssize(fields_); ++i) bindValue(insert_.get(), i + 1, *fields_[i]);
  const ReturnCode code = sqlite3_step(insert_.get()) == SQLITE_DONE ? kDone : fail();
  sqlite3_reset(insert_.get());
  return code;
}

ReturnCode TableOutput::fail() {
  everFailed_ = true;
  return miningError(msg::kTableNotWritten, table_, database_.lastError());
}

}  // namespace zor::tool
