// A buffer of doubles that an object owns, or that reads the values of another object's buffer in
// place. A link borrows: the buffer it points to must outlive it and keep its size.
#pragma once

#include <span>
#include <vector>

namespace zor {

class PYXFloatBuffer {
 public:
  long getSize() const { return static_cast<long>(size_); }
  // Gives the buffer values of its own, all 0.0, and drops a link.
  void setSize(long size);
  // Takes these values as its own, and drops a link.
  void setValues(std::vector<double> values);
  // Reads `size` values at `data` from now on.
  void setDataLink(long size, double* data);
  // Sets every value to 0.0.
  void initialize();

  double* data() { return data_; }
  const double* data() const { return data_; }
  std::span<double> values() { return {data_, size_}; }
  std::span<const double> values() const { return {data_, size_}; }

 private:
  std::vector<double> own_;
  double* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zor
