/*
 * Deals records out in cycles of in_ + out_ and skips those not asked for; open and rewind both
 * restart the cycle.
 */
#include "anacore/data/sample_filter.h"

#include <algorithm>
#include <limits>

namespace zor {

ReturnCode ZORInSampleFilter::setSampleAlternate(long in, long out) {
  // The last test keeps in + out, which is computed for every record, from overflowing.
  if (in <= 0 || out < 0 || out > std::numeric_limits<long>::max() - in) return kError;
  in_ = in;
  out_ = out;
  turn_ = 0;
  return kDone;
}

ReturnCode ZORInSampleFilter::open() {
  turn_ = 0;
  return ZORInputFilter::open();
}

ReturnCode ZORInSampleFilter::rewind() {
  turn_ = 0;
  return ZORInputFilter::rewind();
}

bool ZORInSampleFilter::getNextRecord() {
  while (ZORInputFilter::getNextRecord()) {
    inSample_ = turn_ < in_;
    if (++turn_ == in_ + out_) turn_ = 0;
    if (all_ || inSample_ != complement_) return true;
  }
  return false;
}

long ZORInSampleFilter::getInputSize() {
  const long size = ZORInputFilter::getInputSize();
  if (all_ || size == kUnknownSize) return size;
  const long cycle = in_ + out_;
  // With 3 in, 2 out and 14 records: 2 cycles give 6, the 4 left over give 3, so 9 in all.
  const long sample = size / cycle * in_ + std::min(size % cycle, in_);
  return complement_ ? size - sample : sample;
}

}  // namespace zor
