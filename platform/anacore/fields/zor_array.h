// A vector without an end: reading beyond its elements gives its fill value, and writing there
// grows it. For tables indexed by value or bucket, where "never seen" should read as zero. Lists
// that need no fill value are plain std::vector.
#pragma once

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace zor {

template <typename T>
class ZORArray {
 public:
  ZORArray() = default;
  explicit ZORArray(std::vector<T> elements, T fill = T())
      : elements_(std::move(elements)), fill_(fill) {}

  long numberOfElements() const { return std::ssize(elements_); }
  std::span<const T> elements() const { return elements_; }

  T get(long index) const {
    return index >= 0 && index < numberOfElements() ? elements_[index] : fill_;
  }

  // The element at a non-negative index, for writing.
  T& at(long index) {
    if (index >= numberOfElements()) elements_.resize(index + 1, fill_);
    return elements_[index];
  }

  // Gives every element the fill value.
  void reset() { std::fill(elements_.begin(), elements_.end(), fill_); }

 private:
  std::vector<T> elements_;
  T fill_{};
};

}  // namespace zor
