/*
 * Keeps a sliding window in the output buffer: process shifts it left by one record and fills the
 * last slot with the newest record or, when b is above 0, with the one a history queue has held
 * for b calls. setTimeSeriesParams sizes every buffer and has to run before the first process.
 */
#include "engines/neural/time_series_filter.h"

#include <algorithm>

namespace zor {

ZORRTimeSeriesFilter::ZORRTimeSeriesFilter(std::string name) : PYXObject(std::move(name), kTypeId) {
  registerBuffer("InputBufferDummy", inputDummy_);
  registerBuffer("OutputBuffer", output_);
  setStatus(kReady);
}

void ZORRTimeSeriesFilter::setTimeSeriesParams(long a, long b, long c, long d) {
  a_ = a;
  b_ = b;
  c_ = c;
  d_ = d;
  inputLink_.setSize(c + d);
  output_.setSize(a * c + d);
  history_.assign(static_cast<std::size_t>(b * c), 0.0);
  count_ = 0;
  full_ = false;
}

int ZORRTimeSeriesFilter::process() {
  double* out = output_.data();
  const double* in = inputLink_.data();
  for (long i = c_; i < a_ * c_; ++i) out[i - c_] = out[i];
  if (b_ * c_ > 0) {
    std::copy_n(history_.begin(), c_, out + (a_ - 1) * c_);
    std::copy(history_.begin() + c_, history_.end(), history_.begin());
  }
  if (b_ > 0) {
    std::copy_n(in, c_, history_.end() - c_);
    std::copy_n(in + c_, d_, out + a_ * c_);
  } else if (c_ + d_ > 0) {
    std::copy_n(in, c_ + d_, out + a_ * c_ - c_);
  }
  // With a = 3, b = 1, c = 1 and d = 0, the inputs 1, 2, 3, 4 leave 1, 2, 3 in the window at the
  // fourth call, the first at which it is full.
  if (++count_ >= a_ + b_) full_ = true;
  return 0;
}

int ZORRTimeSeriesFilter::reset() {
  output_.initialize();
  count_ = 0;
  full_ = false;
  return 0;
}

}  // namespace zor
