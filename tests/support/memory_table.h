// A data source and an output table in memory, for tests of training code.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "anacore/data/data_input.h"
#include "anacore/data/output_cursor.h"

namespace zor::test {

// Missing, a number or a category.
using Cell = std::variant<std::monostate, double, std::string>;
using Row = std::vector<Cell>;

class MemoryTable final : public ZORDataInput {
 public:
  MemoryTable(const std::vector<std::pair<std::string, ZOR_FieldType>>& columns,
              std::vector<Row> rows);

  // Makes every pass end in a read error after that many records.
  void failAfter(long records) { failAfter_ = records; }

  ReturnCode open() override;
  ReturnCode rewind() override { return open(); }
  ReturnCode close() override;
  bool getNextRecord() override;
  State getState() const override { return state_; }
  long getInputSize() override { return std::ssize(rows_); }
  long getRecordNumber() const override { return recordNumber_; }
  const FieldList& getAllFields() const override { return fields_; }

 private:
  std::vector<std::unique_ptr<ZORField>> ownFields_;
  FieldList fields_;
  std::vector<Row> rows_;
  long recordNumber_ = 0;
  long failAfter_ = -1;
  State state_ = State::kClosed;
};

// The current values of some fields.
Row currentRow(const FieldList& fields);

class MemoryOutput final : public ZOROutputCursor {
 public:
  ReturnCode open(const FieldList& fields) override;
  ReturnCode putRecord() override;
  ReturnCode close() override { return kDone; }

  NameList columns;
  std::vector<Row> rows;

 private:
  FieldList fields_;
};

}  // namespace zor::test
