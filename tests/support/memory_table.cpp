/*
 * Plays rows held in memory through field objects, and collects rows from such fields. Each
 * getNextRecord() overwrites the values in the same fields, so a reader must take what it needs
 * before the next call, as currentRow() does by copying. Once a pass has ended, only open() starts
 * another.
 */
#include "support/memory_table.h"

namespace zor::test {

MemoryTable::MemoryTable(const std::vector<std::pair<std::string, ZOR_FieldType>>& columns,
                         std::vector<Row> rows)
    : rows_(std::move(rows)) {
  for (const auto& [name, type] : columns) {
    // The list holds plain pointers into objects that ownFields_ owns; they stay valid when that
    // vector grows.
    fields_.push_back(ownFields_.emplace_back(makeField(name, type)).get());
  }
}

ReturnCode MemoryTable::open() {
  recordNumber_ = 0;
  state_ = State::kReady;
  return kDone;
}

ReturnCode MemoryTable::close() {
  state_ = State::kClosed;
  return kDone;
}

bool MemoryTable::getNextRecord() {
  if (state_ != State::kReady) return false;
  // The failure is tested first: with three rows, failAfter(3) delivers all three and then ends in
  // a read error, while -1 matches no record number.
  if (recordNumber_ == failAfter_ || recordNumber_ == getInputSize()) {
    state_ = recordNumber_ == failAfter_ ? State::kReadError : State::kEndOfData;
    return false;
  }
  const Row& row = rows_[recordNumber_++];
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // at() throws if the row has fewer cells than there are columns.
    if (const auto* number = std::get_if<double>(&row.at(i))) {
      fields_[i]->asNumeric()->setValue(*number);
    } else if (const auto* text = std::get_if<std::string>(&row[i])) {
      fields_[i]->asCategorical()->setValue(*text);
    } else {
      fields_[i]->setMissing();
    }
  }
  return true;
}

Row currentRow(const FieldList& fields) {
  Row row(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A field without a value leaves its cell as the monostate.
    if (!fields[i]->hasValue()) continue;
    const ZORNumericField* numeric = fields[i]->asNumeric();
    row[i] = numeric != nullptr ? Cell(numeric->getDoubleValue()) : Cell(fields[i]->getValueText());
  }
  return row;
}

ReturnCode MemoryOutput::open(const FieldList& fields) {
  fields_ = fields;
  for (const ZORField* field : fields) columns.push_back(field->getName());
  return kDone;
}

ReturnCode MemoryOutput::putRecord() {
  rows.push_back(currentRow(fields_));
  return kDone;
}

}  // namespace zor::test
