/*
 * Steps a single prepared SELECT over the whole table and puts each row's values into fields that
 * are overwritten row by row. Result columns, columns_ and fields_ share one index, which links a
 * field to its declared type and its stored value. Creation describes the columns, then field
 * types may be changed, then open() comes before the first getNextRecord(). Each read also keeps
 * the SQLite type of every value, so that storedValue() can later hand back the original in place
 * of the field's reading of it.
 */
#include "zormine/table_input.h"

#include <algorithm>
#include <cmath>

#include "anacore/data/record_text.h"
#include "anacore/messages/message_service.h"
#include "anacore/results/basic_result.h"
#include "anacore/text/numbers.h"
#include "zormine/messages.h"

namespace zor::tool {
namespace {

// sqlite3_strlike gives 0 for a match and ignores ASCII case, so "bigint" matches "%INT%".
bool mentions(const std::string& declaredType, const char* pattern) {
  return sqlite3_strlike(pattern, declaredType.c_str(), 0) == 0;
}

std::string_view textOf(sqlite3_value* value) {
  // The text is asked for before its length, since this call may convert the value and the length
  // must be that of the converted bytes.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// A real is written as the record builders write it, so that it is the same category in SQL.
std::string_view categoryOf(const ZORStoredValue& stored, NumberBuffer& buffer) {
  // The view may point into `buffer` or into SQLite's own memory, so it is used while the buffer
  // lives and before the next step.
  return stored.type == SQLITE_FLOAT ? zorRealToStringC(sqlite3_value_double(stored.value), buffer)
                                     : textOf(stored.value);
}

// The number of a stored value that is no NULL; nothing when it holds none, as in a record text.
std::optional<double> numberOf(const ZORStoredValue& stored) {
  sqlite3_value* value = stored.value;
  if (stored.type != SQLITE_FLOAT && stored.type != SQLITE_INTEGER) {
    return zorRecordNumber(textOf(value));
  }
  const double number = sqlite3_value_double(value);
  // SQLite can store an infinity, which counts here as no number.
  return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

// Whether `field` holds what reading `value` gave it: a run may have moved on to other rows since,
// or put a value of its own into the field.
bool holdsWhatWasRead(const ZORField& field, const ZORStoredValue& value) {
  if (value.type == SQLITE_NULL) return !field.hasValue();
  if (const ZORCategoricalField* categorical = field.asCategorical()) {
    NumberBuffer buffer;
    return categorical->hasValue() && categoryOf(value, buffer) == categorical->getStringValue();
  }
  const std::optional<double> number = numberOf(value);
  // A text such as 'abc' in a continuous column was read as missing. A field still without a value
  // therefore matches it, and storedValue() gives back 'abc', not NULL.
  if (!number) return !field.hasValue();
  return field.hasValue() && *number == field.asNumeric()->getDoubleValue();
}

}  // namespace

std::unique_ptr<ZORDataSourceInput> ZORDataSourceInput::create(const Database& database,
                                                               std::string table) {
  std::unique_ptr<ZORDataSourceInput> input(new ZORDataSourceInput(database, std::move(table)));
  return input->describeTable() ? std::move(input) : nullptr;
}

bool ZORDataSourceInput::describeTable() {
  rows_ = database_.prepare("SELECT * FROM " + quoteIdentifier(table_));
  // The count is not prepared when the first statement failed, so lastError() still tells of that
  // failure.
  const Statement count =
      rows_ ? database_.prepare("SELECT count(*) FROM " + quoteIdentifier(table_)) : nullptr;
  if (!count || sqlite3_step(count.get()) != SQLITE_ROW) {
    miningError(msg::kTableNotRead, table_, database_.lastError());
    return false;
  }
  size_ = sqlite3_column_int64(count.get(), 0);
  for (int i = 0; i < sqlite3_column_count(rows_.get()); ++i) {
    const std::string name = sqlite3_column_name(rows_.get(), i);
    // SQLite gives no declared type for an expression in a view; the empty string then matches no
    // pattern in holdsText().
    const char* declared = sqlite3_column_decltype(rows_.get(), i);
    Column& column = columns_.emplace_back();
    column.declaredType = declared != nullptr ? declared : "";
    column.field =
        makeField(name, holdsText(name, column.declaredType) ? ZOR_FieldType::kCategorical
                                                             : ZOR_FieldType::kContinuous);
    // The field lives on the heap, so this pointer stays good when columns_ grows and moves its
    // elements.
    fields_.push_back(column.field.get());
  }
  return true;
}

bool ZORDataSourceInput::holdsText(const std::string& column,
                                   const std::string& declaredType) const {
  // SQLite's own rules of affinity, in their order. Types such as DATE fall through them.
  const auto isAnyOf = [&declaredType](std::initializer_list<const char*> patterns) {
    return std::ranges::any_of(patterns, [&](const char* p) { return mentions(declaredType, p); });
  };
  // The order decides for types that fit several patterns: "CHARINT" has both INT and CHAR and is
  // numeric.
  if (isAnyOf({"%INT%"})) return false;
  if (isAnyOf({"%CHAR%", "%CLOB%", "%TEXT%"})) return true;
  if (isAnyOf({"%REAL%", "%FLOA%", "%DOUB%", "%NUM%", "%DEC%"})) return false;
  const std::string name = quoteIdentifier(column);
  // A DATE column whose first non-NULL value is a text becomes categorical. Without such a value,
  // or when the query fails, the column is continuous.
  const Statement first =
      database_.prepare("SELECT typeof(" + name + ") IN ('text', 'blob') FROM " +
                        quoteIdentifier(table_) + " WHERE " + name + " IS NOT NULL LIMIT 1");
  return first && sqlite3_step(first.get()) == SQLITE_ROW &&
         sqlite3_column_int(first.get(), 0) != 0;
}

void ZORDataSourceInput::setFieldType(std::string_view name, ZOR_FieldType type) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (fields_[i]->getName() != name) continue;
    // This destroys the old field, so fields_ is given the new pointer at once. The declared type
    // stays, since it describes the table and not the field.
    columns_[i].field = makeField(std::string(name), type);
    fields_[i] = columns_[i].field.get();
  }
}

void ZORDataSourceInput::takeDataTypeOf(const ZORField& modelField) {
  takeDataTypeOf(modelField.getName(), modelField.isCategorical());
}

void ZORDataSourceInput::takeDataTypeOf(std::string_view name, bool categorical) {
  const ZORField* column = getField(name);
  // A column that already has the right kind keeps its field, and pointers to it stay valid.
  // Unknown names are ignored.
  if (column == nullptr || column->isCategorical() == categorical) return;
  setFieldType(name, categorical ? ZOR_FieldType::kCategorical : ZOR_FieldType::kContinuous);
}

void ZORDataSourceInput::takeDataTypesOfResult(const std::string& path, std::string_view target) {
  ZORDBasicDescrStatsResult result;
  {
    ZORMsg quiet;
    const ZORMsg::Scope scope(quiet);
    if (result.load(path) < 0) return;
  }
  for (const ZORField* field :
       concatFields(result.getContinuousFields(), result.getDiscreteFields())) {
    takeDataTypeOf(*field);
  }
  const ZORField* predicted = result.findFieldByIndicator(usage::kPredicted);
  // This comes after the loop, so the predicted field's type wins if the result also lists a field
  // named like `target`.
  if (!target.empty() && predicted != nullptr) takeDataTypeOf(target, predicted->isCategorical());
}

const std::string* ZORDataSourceInput::declaredType(const ZORField& field) const {
  // The search compares addresses, not names: a model's field of the same name is not found, nor
  // is a field that has been replaced.
  const auto found = std::ranges::find(fields_, &field);
  return found != fields_.end() ? &columns_[found - fields_.begin()].declaredType : nullptr;
}

ReturnCode ZORDataSourceInput::open() {
  sqlite3_reset(rows_.get());
  // Zero means that no row has been read yet, which storedValue() relies on. everFailed_ is left
  // alone, so an error in an earlier pass is still known after a rewind.
  recordNumber_ = 0;
  state_ = State::kReady;
  return kDone;
}

ReturnCode ZORDataSourceInput::close() {
  sqlite3_reset(rows_.get());
  state_ = State::kClosed;
  return kDone;
}

bool ZORDataSourceInput::getNextRecord() {
  // Once a pass has ended, only open() starts another. Stepping a finished statement again could
  // silently begin anew at the first row.
  if (state_ != State::kReady) return false;
  const int code = sqlite3_step(rows_.get());
  if (code != SQLITE_ROW) {
    state_ = code == SQLITE_DONE ? State::kEndOfData : State::kReadError;
    if (failed()) miningError(msg::kTableNotRead, table_, database_.lastError());
    everFailed_ = everFailed_ || failed();
    return false;
  }
  ++recordNumber_;
  for (int i = 0; i < std::ssize(columns_); ++i) readValue(i, columns_[i]);
  return true;
}

std::optional<ZORStoredValue> ZORDataSourceInput::storedValue(const ZORField& field) const {
  const auto found = std::ranges::find(fields_, &field);
  // Before the first row and after the end the statement has no current row to take a value from.
  if (found == fields_.end() || state_ != State::kReady || recordNumber_ == 0) return std::nullopt;
  const auto position = found - fields_.begin();
  // The type comes from the column, not from the value, because reading an integer as text for a
  // categorical field may have changed what SQLite reports.
  const ZORStoredValue stored{sqlite3_column_value(rows_.get(), static_cast<int>(position)),
                              columns_[position].type};
  return holdsWhatWasRead(field, stored) ? std::optional(stored) : std::nullopt;
}

void ZORDataSourceInput::readValue(int position, Column& column) {
  // The type is taken before anything reads the value, since reading it as text can change it.
  const ZORStoredValue value{sqlite3_column_value(rows_.get(), position)};
  column.type = value.type;
  ZORField& field = *column.field;
  if (value.type == SQLITE_NULL) return field.setMissing();
  if (field.isCategorical()) {
    NumberBuffer buffer;
    return field.asCategorical()->setValue(categoryOf(value, buffer));
  }
  if (const std::optional<double> number = numberOf(value)) {
    return field.asNumeric()->setValue(*number);
  }
  field.setMissing();
  // The flag is set by the first bad value and never cleared: three texts in a continuous column
  // give three missing values but one warning, also over several passes.
  if (!std::exchange(column.warned, true)) {
    miningWarning(msg::kValueNotNumeric, field.getName(), textOf(value.value));
  }
}

}  // namespace zor::tool
