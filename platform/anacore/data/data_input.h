// A rewindable stream of records, and the base of the filters that are stacked on one.
//
// An input writes each record into its fields, which live as long as the source at the bottom of
// the stack. A filter borrows the input below it and shows the same fields. One thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "anacore/fields/field.h"
#include "anacore/messages/return_code.h"

namespace zor {

using NameList = std::vector<std::string>;

class ZORDataInput {
 public:
  enum class State { kReady = 0, kEndOfData = 1, kReadError = 2, kClosed = 3 };
  static constexpr long kUnknownSize = -1;

  ZORDataInput() = default;
  ZORDataInput(const ZORDataInput&) = delete;
  ZORDataInput& operator=(const ZORDataInput&) = delete;
  virtual ~ZORDataInput() = default;

  // Both stand the input before its first record, whatever its state.
  virtual ReturnCode open() = 0;
  virtual ReturnCode rewind() = 0;
  virtual ReturnCode close() = 0;

  // False at the end of the data and after an error, which raises its message. The state tells
  // which it was, and every pass has to look: half a table must not pass for a whole one.
  virtual bool getNextRecord() = 0;
  // Reads `count` records; false when there are not that many.
  virtual bool skipRecord(long count);
  virtual State getState() const = 0;
  bool failed() const { return getState() == State::kReadError; }

  // The number of records in a pass, or kUnknownSize.
  virtual long getInputSize() = 0;
  // The number of records read from the source so far in this pass.
  virtual long getRecordNumber() const = 0;

  virtual const FieldList& getAllFields() const = 0;

  // Null when there is no such field.
  ZORField* getField(std::string_view name) const;
  // The fields of one kind among `names`, in their order. Unknown names are passed over.
  FieldList getFields(const NameList& names) const;
  NumericFieldList getContinuousFields(const NameList& names) const;
  FieldList getDiscreteFields(const NameList& names) const;
  NumericFieldList getDiscreteNumericFields(const NameList& names) const;
  CategoricalFieldList getDiscreteNonNumericFields(const NameList& names) const;
};

// Forwards everything to the input below.
class ZORInputFilter : public ZORDataInput {
 public:
  explicit ZORInputFilter(ZORDataInput& lower) : lower_(lower) {}

  ReturnCode open() override { return lower_.open(); }
  ReturnCode rewind() override { return lower_.rewind(); }
  ReturnCode close() override { return lower_.close(); }
  bool getNextRecord() override { return lower_.getNextRecord(); }
  State getState() const override { return lower_.getState(); }
  long getInputSize() override { return lower_.getInputSize(); }
  long getRecordNumber() const override { return lower_.getRecordNumber(); }
  const FieldList& getAllFields() const override { return lower_.getAllFields(); }

 protected:
  ZORDataInput& getLowerLevelInput() const { return lower_; }

 private:
  ZORDataInput& lower_;
};

}  // namespace zor
