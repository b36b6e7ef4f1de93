// The small value containers of the statistics code: a symmetric matrix kept as its upper
// triangle, a general matrix in row-major order, and vectors of doubles and of integers.
//
// Each owns one zero-filled block and knows its dimensions. Re-sizing drops the old contents;
// assignment copies sizes and every element. An index outside the dimensions throws
// std::out_of_range rather than touching other memory. Values, used by one thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace zor {

class ZORStSymMatrix {
 public:
  ZORStSymMatrix() = default;
  explicit ZORStSymMatrix(long n) { setSize(n); }

  void setSize(long n) {
    deallocate();
    numberOfRows_ = numberOfCols_ = std::max(n, 0L);
    allocate();
  }
  // Element (r, c) and element (c, r) are one stored value.
  double& operator()(long r, long c) {
    const long a = std::min(r, c), b = std::max(r, c);
    if (a < 0 || b >= numberOfRows_) throw std::out_of_range("symmetric matrix element");
    return rows_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b - a)];
  }
  double operator()(long r, long c) const { return const_cast<ZORStSymMatrix&>(*this)(r, c); }

  long GetNumberOfRows() const { return numberOfRows_; }
  long GetNumberOfCols() const { return numberOfCols_; }
  // The number of values stored: n (n + 1) / 2.
  long storedValues() const { return numberOfRows_ * (numberOfRows_ + 1) / 2; }

  void allocate() {
    rows_.clear();
    for (long r = 0; r < numberOfRows_; ++r) {
      rows_.emplace_back(static_cast<std::size_t>(numberOfRows_ - r), 0.0);
    }
  }
  void deallocate() {
    rows_.clear();
    numberOfRows_ = numberOfCols_ = 0;
  }

 private:
  long numberOfRows_ = 0;
  long numberOfCols_ = 0;
  std::vector<std::vector<double>> rows_;  // Row r holds the elements (r, c) with c >= r.
};

class ZORStMatrix {
 public:
  ZORStMatrix() = default;
  ZORStMatrix(long rows, long cols) { DefineRowColumn(rows, cols); }

  long DefineRowColumn(long rows, long cols) {
    deallocate();
    numberOfRows_ = std::max(rows, 0L);
    numberOfCols_ = std::max(cols, 0L);
    allocate();
    return 0;
  }
  double& at(long r, long c) { return data_.at(index(r, c)); }
  double at(long r, long c) const { return data_.at(index(r, c)); }

  long GetNumberOfRows() const { return numberOfRows_; }
  long GetNumberOfCols() const { return numberOfCols_; }

  void allocate() { data_.assign(static_cast<std::size_t>(numberOfRows_ * numberOfCols_), 0.0); }
  void deallocate() {
    data_.clear();
    numberOfRows_ = numberOfCols_ = 0;
  }

 private:
  std::size_t index(long r, long c) const {
    if (r < 0 || r >= numberOfRows_ || c < 0 || c >= numberOfCols_) {
      throw std::out_of_range("matrix element");
    }
    return static_cast<std::size_t>(r * numberOfCols_ + c);
  }

  long numberOfRows_ = 0;
  long numberOfCols_ = 0;
  std::vector<double> data_;
};

// A vector of doubles or of 32-bit integers.
template <typename Value>
class ZORStVector {
 public:
  ZORStVector() = default;
  explicit ZORStVector(long n) { Define(n); }

  long Define(long n) {
    data_.assign(static_cast<std::size_t>(std::max(n, 0L)), Value{});
    return 0;
  }
  long GetNumberOfRows() const { return std::ssize(data_); }
  Value& operator[](long i) { return data_.at(static_cast<std::size_t>(i)); }
  Value operator[](long i) const { return data_.at(static_cast<std::size_t>(i)); }

  void allocate() { data_.assign(data_.size(), Value{}); }
  void deallocate() { data_.clear(); }

 private:
  std::vector<Value> data_;
};

using ZORStRVector = ZORStVector<double>;
using ZORStIVector = ZORStVector<int>;

}  // namespace zor
