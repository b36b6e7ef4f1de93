/*
 * Setting the size, taking values and linking each update the pointer and the count together, so
 * readers use the same view whether the values are owned or borrowed.
 */
#include "neurokit/buffer.h"

#include <algorithm>

namespace zor {

void PYXFloatBuffer::setSize(long size) {
  own_.assign(static_cast<std::size_t>(std::max(size, 0L)), 0.0);
  data_ = own_.data();
  size_ = own_.size();
}

void PYXFloatBuffer::setValues(std::vector<double> values) {
  own_ = std::move(values);
  data_ = own_.data();
  size_ = own_.size();
}

void PYXFloatBuffer::setDataLink(long size, double* data) {
  own_.clear();
  data_ = data;
  size_ = static_cast<std::size_t>(std::max(size, 0L));
}

void PYXFloatBuffer::initialize() { std::fill_n(data_, size_, 0.0); }

}  // namespace zor
