#include "zormine/table_output.h"

#include "anacore/messages/message_service.h"
#include "zormine/messages.h"

namespace zor::tool {
namespace {

// SQLite binds a BLOB without a pointer as NULL, and gives no pointer for an empty one.
void bindBlob(sqlite3_stmt* statement, int position, const void* bytes, sqlite3_uint64 length) {
  if (length == 0) {
    sqlite3_bind_zeroblob(statement, position, 0);
  } else {
    sqlite3_bind_blob64(statement, position, bytes, length, SQLITE_STATIC);
  }
}

// The same for a text, which is empty, not NULL, without a pointer.
void bindText(sqlite3_stmt* statement, int position, const char* text, sqlite3_uint64 length) {
  sqlite3_bind_text64(statement, position, text != nullptr ? text : "", length, SQLITE_STATIC,
                      SQLITE_UTF8);
}

// By the type the value had when it was read, which reading it as text may have changed since.
void bindStored(sqlite3_stmt* statement, int position, const ZORStoredValue& stored) {
  sqlite3_value* value = stored.value;
  switch (stored.type) {
    case SQLITE_INTEGER:
      sqlite3_bind_int64(statement, position, sqlite3_value_int64(value));
      break;
    case SQLITE_FLOAT:
      sqlite3_bind_double(statement, position, sqlite3_value_double(value));
      break;
    case SQLITE_BLOB:
      bindBlob(statement, position, sqlite3_value_blob(value),
               static_cast<sqlite3_uint64>(sqlite3_value_bytes(value)));
      break;
    case SQLITE_TEXT:
      bindText(statement, position, reinterpret_cast<const char*>(sqlite3_value_text(value)),
               static_cast<sqlite3_uint64>(sqlite3_value_bytes(value)));
      break;
    default:
      sqlite3_bind_null(statement, position);
  }
}

// A column of the data source is copied as the table holds it, a BLOB as a BLOB and an integer with
// all its digits; the run's own fields are written from their values.
void bindValue(sqlite3_stmt* statement, int position, const ZORField& field,
               const ZORDataSourceInput& source) {
  if (const std::optional<ZORStoredValue> stored = source.storedValue(field)) {
    bindStored(statement, position, *stored);
  } else if (!field.hasValue()) {
    sqlite3_bind_null(statement, position);
  } else if (const ZORNumericField* numeric = field.asNumeric()) {
    sqlite3_bind_double(statement, position, numeric->getDoubleValue());
  } else {
    // A run that plays its records back from a buffer of its own still has the bytes of a BLOB.
    const std::string_view text = field.asCategorical()->getStringValue();
    const std::string* declared = source.declaredType(field);
    if (declared != nullptr && sqlite3_strlike("%BLOB%", declared->c_str(), 0) == 0) {
      bindBlob(statement, position, text.data(), text.size());
    } else {
      bindText(statement, position, text.data(), text.size());
    }
  }
}

}  // namespace

ReturnCode TableOutput::checkNameIsFree() {
  return database_.prepare("CREATE TABLE " + quoteIdentifier(table_) + "(x)") ? kDone : fail();
}

std::string TableOutput::columnType(const ZORField& field) const {
  // A declared type is free text from the database, so it is quoted like a name.
  // A column without a type, as in a view, stays without one, so that its values keep theirs. So
  // does a STRICT table's column of type ANY, which keeps every value as it is given: declared ANY
  // in a table that is not STRICT, it would turn texts that read as numbers into numbers.
  const std::string* declared = source_.declaredType(field);
  if (declared != nullptr) {
    const bool keepsAnyValue = declared->empty() || sqlite3_stricmp(declared->c_str(), "ANY") == 0;
    return keepsAnyValue ? "" : quoteIdentifier(*declared);
  }
  return field.isCategorical() ? "TEXT" : "REAL";
}

ReturnCode TableOutput::open(const FieldList& fields) {
  fields_ = fields;
  std::string columns;
  std::string values;
  for (const ZORField* field : fields_) {
    const char* separator = columns.empty() ? "" : ", ";
    columns.append(separator).append(quoteIdentifier(field->getName()));
    if (const std::string type = columnType(*field); !type.empty())
      columns.append(" ").append(type);
    values.append(separator).append("?");
  }
  const std::string table = quoteIdentifier(table_);
  if (!database_.execute("CREATE TABLE " + table + "(" + columns + ")")) return fail();
  insert_ = database_.prepare("INSERT INTO " + table + " VALUES(" + values + ")");
  return insert_ ? kDone : fail();
}

ReturnCode TableOutput::putRecord() {
  for (int i = 0; i < std::ssize(fields_); ++i)
    bindValue(insert_.get(), i + 1, *fields_[i], source_);
  const ReturnCode code = sqlite3_step(insert_.get()) == SQLITE_DONE ? kDone : fail();
  sqlite3_reset(insert_.get());
  return code;
}

ReturnCode TableOutput::fail() {
  everFailed_ = true;
  return miningError(msg::kTableNotWritten, table_, database_.lastError());
}

}  // namespace zor::tool
