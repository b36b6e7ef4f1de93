// Divides the records into a sample and the rest, by turns: so many in, so many out. Every pass
// divides them the same way.
#pragma once

#include "anacore/data/data_input.h"

namespace zor {

class ZORInSampleFilter final : public ZORInputFilter {
 public:
  using ZORInputFilter::ZORInputFilter;

  // An error, without a message, unless `in` is positive and `out` is not negative.
  ReturnCode setSampleAlternate(long in, long out);
  // Delivers the records outside the sample in place of those inside.
  void setComplementBehavior(bool complement) { complement_ = complement; }
  // Delivers every record.
  void getAll(bool all) { all_ = all; }

  // Whether the record last delivered belongs to the sample.
  bool isInSample() const { return inSample_; }

  ReturnCode open() override;
  ReturnCode rewind() override;
  bool getNextRecord() override;
  // The number of records that would be delivered as things are set.
  long getInputSize() override;

 private:
  long in_ = 1;
  long out_ = 0;
  long turn_ = 0;  // Of the next record, from 0 to in_ + out_ - 1.
  bool complement_ = false;
  bool all_ = false;
  bool inSample_ = true;
};

}  // namespace zor
