// The growth state of an open node, and the record-id probes that route the records of a split.
//
// A core receives its node's records in attribute-list order and keeps the class counts (or the
// target sums) on both sides of a moving threshold, so that one pass over a sorted list scores
// every boundary between two distinct values. For a categorical attribute it fills a category ×
// class table that the subset search reads at the end. It also remembers side 0 of the node's best
// split and holds (or borrows) the node's attribute lists. Cores count their bytes in the budget.
//
// A probe is a set of record ids: the ids of the smaller child, recorded while the test
// attribute's list is routed, so that the other lists are routed by asking it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engines/tree/training/attribute_list.h"
#include "engines/tree/training/grow_node.h"

namespace zor::tree {

class SPRINTCore {
 public:
  static constexpr std::int64_t kBytes = 40;

  explicit SPRINTCore(GrowNode& owner);
  SPRINTCore(const SPRINTCore&) = delete;
  SPRINTCore& operator=(const SPRINTCore&) = delete;
  ~SPRINTCore();

  void allocCounts();
  void deleteCounts();
  void initializeEvaluation(const Feature& f);
  // 1 when the node's best split changed.
  int evaluate(const Feature& f, float v, float c);
  void finalizeEvaluation(const Feature& f);

  std::int64_t listOffset = 0;
  int childIndex = 0;
  Count leftCount = 0;
  std::vector<Count> leftClassCounts;  // Empty when not kept.
  double leftSum = 0.0;
  double leftSqSum = 0.0;
  // The node's lists, one per input attribute: owned in per-node mode, borrowed from the level's
  // shared set otherwise.
  std::vector<std::unique_ptr<AttArray>> ownLists;
  std::vector<AttArray*> lists;

 private:
  GrowNode& owner_;
  MemoryBudget& budget_;
  bool regression_;
  std::vector<std::vector<Count>> catClassCounts_;
  std::array<std::vector<Count>, 2> sideCounts_;
  bool countsMade_ = false;
  float lastValue_ = 0.0F;
  bool valueSeen_ = false;
  std::array<double, 2> sideSums_{};
  std::array<double, 2> sideSqSums_{};
  std::vector<double> catSums_;
  std::vector<double> catSqSums_;
};

class Probe {
 public:
  explicit Probe(std::int64_t n) : capacity_(n > 0 ? n : 0) {}
  virtual ~Probe() = default;
  virtual std::string_view type() const = 0;
  virtual void clear() = 0;
  virtual int consider(std::int64_t id, bool flag) = 0;
  // 1 or 0; -1 for an id that a bit probe cannot hold.
  virtual int probe(std::int64_t id) const = 0;

 protected:
  std::int64_t count_ = 0;
  std::int64_t capacity_;
};

class BitProbe final : public Probe {
 public:
  explicit BitProbe(std::int64_t n);
  static std::int64_t requiredMemory(std::int64_t n) { return n < 1 ? 0 : n / 8 + 21; }
  std::string_view type() const override { return "BitProbe"; }
  void clear() override;
  int consider(std::int64_t id, bool flag) override;
  int probe(std::int64_t id) const override;

 private:
  std::vector<unsigned char> bits_;
};

class HashProbe : public Probe {
 public:
  explicit HashProbe(std::int64_t n);
  static int bitLength(std::int64_t n);
  static std::int64_t requiredMemory(std::int64_t n) {
    return n < 1 ? 0 : (std::int64_t{4} << bitLength(n)) + 20;
  }
  std::string_view type() const override { return "HashProbe"; }
  void clear() override;
  int consider(std::int64_t id, bool flag) override;
  int probe(std::int64_t id) const override;
  std::size_t slots() const { return table_.size(); }

 private:
  std::vector<std::int64_t> table_;
};

// The smaller of a bit vector over all ids and a hash table for the smaller child.
std::unique_ptr<Probe> getRidProbe(std::int64_t numPoints, std::int64_t smaller);

}  // namespace zor::tree
