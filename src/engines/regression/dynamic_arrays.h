// The two small growable arrays of a regression model: numbers by exponent or category number, and
// the distinct category texts of a predictor.
//
// Both start with room for two entries and double it as they fill, up to 128 entries. Past that
// they refuse to grow, raising 7503; an index outside 0 to 127 raises 7505 and stores nothing. The
// arrays own their entries and belong to one model, which is used by one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "anacore/messages/return_code.h"
#include "anacore/text/words.h"

namespace zor {

inline constexpr long kMaxArraySlots = 128;

class ZORStatDynamicRealArray {
 public:
  ZORStatDynamicRealArray() : slots_(2, 0.0) {}

  // Grows as needed; raises the highest index to `i` if larger.
  void set(long i, double v);
  // 0.0 for a slot never set and for any index outside the storage.
  double get(long i) const {
    return i >= 0 && i < capacity() ? slots_[static_cast<std::size_t>(i)] : 0.0;
  }
  // The highest index ever set, -1 when none.
  long getMaxPosition() const { return maxPosition_; }
  long capacity() const { return std::ssize(slots_); }

  // Doubles the storage: kDone, or kError with its message raised.
  ReturnCode increaseMembers();
  void initMembers();

 private:
  std::vector<double> slots_;
  long maxPosition_ = -1;
};

// Texts in the order they were first inserted, each once. Found by hashing, not by scanning.
class ZORStatDynamicYStringArray {
 public:
  ZORStatDynamicYStringArray() { entries_.reserve(2); }

  // Appends a copy unless an equal text is already there.
  void insert(std::string_view s);
  // The index of the text, -1 when absent.
  long find(std::string_view s) const {
    const auto found = indexes_.find(s);
    return found != indexes_.end() ? found->second : -1;
  }
  // The text at `i`, the empty text outside the entries. Borrowed until the next insert.
  std::string_view get(long i) const {
    return i >= 0 && i <= getMaxPosition() ? std::string_view(entries_[static_cast<std::size_t>(i)])
                                           : std::string_view();
  }
  long getMaxPosition() const { return std::ssize(entries_) - 1; }
  long capacity() const { return capacity_; }

  ReturnCode increaseMembers();

 private:
  std::vector<std::string> entries_;
  TextMap<long> indexes_;
  long capacity_ = 2;
};

}  // namespace zor
