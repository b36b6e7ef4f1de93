/*
 * Carries records from the data source through one flat buffer into the statistics and attribute
 * lists. The caller allocates once, then repeats fill, distribute and clear until fill returns
 * true. clear matters: fill goes on writing at count_, which would lie past the buffer after a
 * full batch.
 */
#include "engines/tree/training/record_batch.h"

#include <algorithm>

#include "anacore/messages/message_service.h"

namespace zor::tree {

// Four bytes for each value and four for each record's slot.
void DataArray::allocate(int numFields) {
  // Gives back any earlier allocation first, or its bytes would stay counted in the budget.
  deallocate();
  numFields_ = numFields;
  counted_ = 4 * capacity_ * numFields + 4 * capacity_;
  values_.assign(static_cast<std::size_t>(capacity_ * numFields), 0.0F);
  budget_.add(counted_);
}

void DataArray::deallocate() {
  // counted_ is zeroed after the release, so the destructor can follow an explicit call without
  // releasing twice.
  budget_.release(counted_);
  counted_ = 0;
  count_ = 0;
  // Swapping with an empty vector frees the memory; clear would keep the capacity.
  std::vector<float>().swap(values_);
}

bool DataArray::fill(ZORDataInput& source, float fraction, std::int64_t numPoints,
                     const std::function<double()>& prob, const ReadRecord& read,
                     const std::function<void()>& passOver) {
  const std::int64_t perCent = std::max<std::int64_t>(numPoints / 100, 1);
  while (source.getNextRecord()) {
    if (count_ > 0 && count_ % perCent == 0) {
      ZORMsg::incrementStatusProgress(static_cast<double>(perCent) /
                                      static_cast<double>(std::max<std::int64_t>(numPoints, 1)));
    }
    if (prob() > fraction) {
      if (passOver) passOver();
      continue;
    }
    const std::span<float> slot(values_.data() + count_ * numFields_,
                                static_cast<std::size_t>(numFields_));
    // A dropped record leaves count_ unchanged, so the next one overwrites its slot.
    if (read(slot) != 0) continue;
    if (++count_ == capacity_) return false;
  }
  if (source.failed()) ZORLAbort(kError);
  ZORMsg::updateStatusProgress(1.0);
  if (source.rewind() < 0) ZORLAbort(kError);
  return true;
}

void DataArray::distribute(int classIndex, const std::vector<std::unique_ptr<Feature>>& features,
                           std::span<FeatureStats> stats,
                           const std::vector<std::unique_ptr<AttArray>>& lists) const {
  for (int a = 0; a <= classIndex; ++a) {
    const FtrType type = features[a]->type;
    // The class field has statistics but no list of its own.
    AttArray* list = a < std::ssize(lists) ? lists[a].get() : nullptr;
    for (std::int64_t i = 0; i < count_; ++i) {
      const std::span<const float> v = (*this)[i];
      stats[a].update(v[a]);
      if (list != nullptr && (type == Continuous || type == Categorical)) {
        list->insert({v[a], static_cast<std::int32_t>(list->count()), v[classIndex]});
      }
    }
  }
}

}  // namespace zor::tree
