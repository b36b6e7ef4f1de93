// Reads a record text (see record_text.h) into the fields of a model, which it borrows.
//
// This runs once for every row scored. It makes one pass over the text and, once its buffers have
// grown, allocates nothing. The rows of a statement name their fields in the same order, so it
// remembers the start tags of the last record and needs no look-up while they repeat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "anacore/data/data_input.h"
#include "anacore/text/words.h"

namespace zor {

// As a data input it has one record, the last one set, and delivers it again and again.
class ZORDSingleRecordFeeder final : public ZORDataInput {
 public:
  ReturnCode setFields(FieldList fields);
  // Opens or closes the ranges of the fields.
  void allValuesAreValid(bool open);

  // Gives the fields that the record names their values, and makes all others missing. Unknown
  // names are ignored and the last of a repeated name counts. A numeric field given anything but a
  // finite number is missing, with a warning. A malformed record is an error.
  ReturnCode setRecordValues(std::string_view record);

  ReturnCode open() override { return kDone; }
  ReturnCode rewind() override { return kDone; }
  ReturnCode close() override { return kDone; }
  bool getNextRecord() override { return true; }
  State getState() const override { return State::kReady; }
  long getInputSize() override { return 1; }
  long getRecordNumber() const override { return 1; }
  const FieldList& getAllFields() const override { return fields_; }

 private:
  // A start tag up to the quote that ends its name, and the fields of that name.
  struct KnownTag {
    std::string text;
    const FieldList* fields = nullptr;
  };

  // Each takes what it reads off the front of `rest`.
  const FieldList* readName(std::string_view& rest, std::size_t position);
  ReturnCode readValue(std::string_view& rest, const FieldList& fields);

  FieldList fields_;
  TextMap<FieldList> fieldsByName_;
  const FieldList noFields_{};
  std::vector<KnownTag> lastTags_;
  std::string unescaped_;
};

}  // namespace zor
