// A batch of training records on their way from the data source to the attribute lists.
//
// The reading pass fills the batch with the records that the sample keeps, scatters them into the
// lists, empties it and goes on until the source has no record left. A record is one float per
// field, the class field last; the batch keeps them in one buffer of capacity × fields floats,
// which counts in the run's budget while the batch is allocated. One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "anacore/data/data_input.h"
#include "engines/tree/feature.h"
#include "engines/tree/memory_budget.h"
#include "engines/tree/training/attribute_list.h"
#include "engines/tree/training/grow_node.h"

namespace zor::tree {

class DataArray {
 public:
  // Converts the source's current record into the values; 0 keeps it, anything else drops it.
  using ReadRecord = std::function<int(std::span<float> values)>;

  // At least one record, whatever the capacity asked for.
  DataArray(std::int64_t capacity, MemoryBudget& budget)
      : capacity_(capacity > 0 ? capacity : 1), budget_(budget) {}
  DataArray(const DataArray&) = delete;
  DataArray& operator=(const DataArray&) = delete;
  ~DataArray() { deallocate(); }

  void allocate(int numFields);
  void deallocate();

  std::int64_t capacity() const { return capacity_; }
  std::int64_t count() const { return count_; }
  std::span<const float> operator[](std::int64_t i) const {
    return {values_.data() + i * numFields_, static_cast<std::size_t>(numFields_)};
  }
  void clear() { count_ = 0; }

  // Reads records until the batch is full (false) or the source has none left (true); a record is
  // kept when prob() is at most the fraction, and `passOver` sees each record that it is not. Each
  // record read while the batch holds a multiple of numPoints / 100 records adds that share of
  // numPoints to the run's progress, so a sample runs ahead of the reading. At the source's end the
  // progress is 1 and the source is rewound; a source that fails or cannot be rewound ends the run.
  bool fill(ZORDataInput& source, float fraction, std::int64_t numPoints,
            const std::function<double()>& prob, const ReadRecord& read,
            const std::function<void()>& passOver = {});

  // Attribute by attribute, each record's value goes to the attribute's statistics and, for an
  // input attribute, to its list with the list's count as record id and the class value; so each
  // record has the same id in every list, its number in the reading order.
  void distribute(int classIndex, const std::vector<std::unique_ptr<Feature>>& features,
                  std::span<FeatureStats> stats,
                  const std::vector<std::unique_ptr<AttArray>>& lists) const;

 private:
  std::int64_t capacity_;
  MemoryBudget& budget_;
  int numFields_ = 0;
  std::int64_t counted_ = 0;
  std::int64_t count_ = 0;
  std::vector<float> values_;
};

}  // namespace zor::tree
