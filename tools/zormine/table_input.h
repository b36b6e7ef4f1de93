// A SQLite table or view as the data source of a run. It streams the rows, owns the fields and
// borrows the database.
//
// A column is categorical when its declared type gives it TEXT affinity, and continuous when it
// gives it a numeric one. A column without a type, as in many views, goes by its first value.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anacore/data/data_input.h"
#include "zormine/database.h"

namespace zor::tool {

// A value of a row as the table holds it, with the type that SQLite gave it when it was read.
struct ZORStoredValue {
  explicit ZORStoredValue(sqlite3_value* stored, int storedType)
      : value(stored), type(storedType) {}
  explicit ZORStoredValue(sqlite3_value* stored)
      : ZORStoredValue(stored, sqlite3_value_type(stored)) {}

  sqlite3_value* value;
  int type;
};

class ZORDataSourceInput final : public ZORDataInput {
 public:
  // Null, after a message, when the table cannot be read.
  static std::unique_ptr<ZORDataSourceInput> create(const Database& database, std::string table);

  // Gives a column another type. Its field is replaced, so this comes before anything holds one.
  void setFieldType(std::string_view name, ZOR_FieldType type);
  // Makes the column of a model's field categorical or numeric as the model's field is, so that
  // each value is read as the model takes it in SQL, whatever the column's declared type: a text in
  // a REAL column is a category for a categorical field. Its field is replaced, as above.
  void takeDataTypeOf(const ZORField& modelField);
  // The same for a model that tells of a field only its name and whether it is categorical.
  void takeDataTypeOf(std::string_view name, bool categorical);
  // The same for every field of the version-6 result stored at `path`, and for the column `target`
  // with the type of the result's predicted field, whatever its name. A file that cannot be read
  // changes nothing and raises no message here: the run that reads it next says what is wrong.
  void takeDataTypesOfResult(const std::string& path, std::string_view target = {});
  // The declared type of the column behind a field; null for a field that is not this table's.
  const std::string* declaredType(const ZORField& field) const;
  // The current row's value of the column behind a field, as the table holds it, while the field
  // still holds what was read from it; nothing otherwise. Valid until the next row is read.
  std::optional<ZORStoredValue> storedValue(const ZORField& field) const;

  ReturnCode open() override;
  ReturnCode rewind() override { return open(); }
  ReturnCode close() override;
  bool getNextRecord() override;
  State getState() const override { return state_; }
  long getInputSize() override { return size_; }
  long getRecordNumber() const override { return recordNumber_; }
  const FieldList& getAllFields() const override { return fields_; }

  // Whether any pass has ended in an error.
  bool hasEverFailed() const { return everFailed_; }

 private:
  struct Column {
    std::unique_ptr<ZORField> field;
    std::string declaredType;
    int type = SQLITE_NULL;  // of the value in the current row
    bool warned = false;
  };

  ZORDataSourceInput(const Database& database, std::string table)
      : database_(database), table_(std::move(table)) {}

  bool describeTable();
  bool holdsText(const std::string& column, const std::string& declaredType) const;
  void readValue(int position, Column& column);

  const Database& database_;
  std::string table_;
  Statement rows_;
  std::vector<Column> columns_;
  FieldList fields_;
  long size_ = 0;
  long recordNumber_ = 0;
  State state_ = State::kClosed;
  bool everFailed_ = false;
};

}  // namespace zor::tool
