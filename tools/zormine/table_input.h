// A SQLite table or view as the data source of a run. It streams the rows, owns the fields and
// borrows the database.
//
// A column is categorical when its declared type gives it TEXT affinity, and continuous when it
// gives it a numeric one. A column without a type, as in many views, goes by its first value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anacore/data/data_input.h"
#include "zormine/database.h"

namespace zor::tool {

class ZORDataSourceInput final : public ZORDataInput {
 public:
  // Null, after a message, when the table cannot be read.
  static std::unique_ptr<ZORDataSourceInput> create(const Database& database, std::string table);

  // Gives a column another type. Its field is replaced, so this comes before anything holds one.
  void setFieldType(std::string_view name, ZOR_FieldType type);
  // The declared type of the column behind a field; null for a field that is not this table's.
  const std::string* declaredType(const ZORField& field) const;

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
