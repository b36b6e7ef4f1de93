// Keeps the records of the first whole pass in a scratch file and plays them back in later passes,
// which then cost the source and the filters below nothing.
//
// It can also remember a few numbers of the run's own with each record from one pass to the next.
#pragma once

#include <string>
#include <string_view>

#include "anacore/data/data_input.h"
#include "anacore/data/paged_file.h"

namespace zor {

class ZORLookasideBuffer final : public ZORInputFilter {
 public:
  ZORLookasideBuffer(ZORDataInput& lower, std::string_view workingDirectory);

  // The fields to keep, chosen before the first pass. All others are missing in the playback.
  ReturnCode setInputBufferFields(FieldList fields);

  // Fields of the caller's own. With each record they get the values that putRecord last stored for
  // it, and are missing until then.
  ReturnCode setUpdatableBufferFields(NumericFieldList fields);
  ReturnCode putRecord();

  ReturnCode open() override;
  ReturnCode rewind() override { return open(); }
  ReturnCode close() override;
  bool getNextRecord() override;
  State getState() const override { return state_; }
  long getInputSize() override;
  long getRecordNumber() const override { return recordNumber_; }

 private:
  bool recordNext();
  bool playNext();
  bool loadUpdatableFields();
  std::size_t updatesOffset() const;
  // Raises the message and gives false.
  bool fail();

  std::string directory_;
  FieldList kept_;
  NumericFieldList updatable_;
  PagedFile records_;
  PagedFile updates_;
  std::string encoded_;
  std::size_t offset_ = 0;
  long recordNumber_ = 0;
  long recorded_ = kUnknownSize;  // Known once a whole pass is in the file.
  State state_ = State::kClosed;
};

}  // namespace zor
