/*
 * Writes to both arrays pass through a capacity check that doubles the room, and a refused
 * doubling leaves the stored entries as they were.
 */
#include "engines/regression/dynamic_arrays.h"

#include <algorithm>

#include "anacore/messages/message_service.h"
#include "engines/regression/messages.h"

namespace zor {

void ZORStatDynamicRealArray::set(long i, double v) {
  if (i < 0 || i >= kMaxArraySlots) {
    miningError(regression::msg::kNoStorage);
    return;
  }
  // Index 5 in a new array takes the capacity from 2 to 4 to 8.
  while (i >= capacity()) {
    if (increaseMembers() != kDone) return;
  }
  slots_[static_cast<std::size_t>(i)] = v;
  if (i > maxPosition_) maxPosition_ = i;
}

ReturnCode ZORStatDynamicRealArray::increaseMembers() {
  if (2 * capacity() > kMaxArraySlots) return miningError(regression::msg::kArrayFull);
  slots_.resize(2 * slots_.size(), 0.0);
  return kDone;
}

// Clears the values only: the capacity and the highest index stay.
void ZORStatDynamicRealArray::initMembers() { std::fill(slots_.begin(), slots_.end(), 0.0); }

void ZORStatDynamicYStringArray::insert(std::string_view s) {
  if (find(s) >= 0) return;
  if (std::ssize(entries_) == capacity_ && increaseMembers() != kDone) return;
  // The size before the append is the new entry's index, so this comes ahead of emplace_back.
  indexes_.emplace(std::string(s), std::ssize(entries_));
  entries_.emplace_back(s);
}

ReturnCode ZORStatDynamicYStringArray::increaseMembers() {
  if (2 * capacity_ > kMaxArraySlots) return miningError(regression::msg::kArrayFull);
  capacity_ *= 2;
  entries_.reserve(static_cast<std::size_t>(capacity_));
  return kDone;
}

}  // namespace zor
