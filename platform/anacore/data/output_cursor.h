// The table that a mining run fills, one row for each putRecord. It borrows its fields until it is
// closed. Every failure raises its message.
#pragma once

#include "anacore/fields/field.h"
#include "anacore/messages/return_code.h"

namespace zor {

class ZOROutputCursor {
 public:
  ZOROutputCursor() = default;
  ZOROutputCursor(const ZOROutputCursor&) = delete;
  ZOROutputCursor& operator=(const ZOROutputCursor&) = delete;
  virtual ~ZOROutputCursor() = default;

  // Creates the table with one column for each field.
  virtual ReturnCode open(const FieldList& fields) = 0;
  // Writes the fields' current values. A field without a value gives NULL.
  virtual ReturnCode putRecord() = 0;
  virtual ReturnCode close() = 0;
};

}  // namespace zor
