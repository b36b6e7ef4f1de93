/*
 * Scores candidate splits for one tree node and keeps sets of record ids for routing its lists.
 * For each feature, initializeEvaluation puts all records on side 1, evaluate takes them one at a
 * time, and finalizeEvaluation passes the category tables to the owner's subset search and drops
 * them, so the three must run in that order. Each charge to the shared budget has a release
 * computed by the same formula. The two probes answer the same membership question from different
 * storage, and getRidProbe picks the one that requiredMemory rates smaller.
 */
#include "engines/tree/training/node_core.h"

#include <algorithm>
#include <cmath>

namespace zor::tree {

SPRINTCore::SPRINTCore(GrowNode& owner)
    : owner_(owner),
      budget_(owner.context().budget),
      regression_(owner.context().options.Regression != 0) {
  budget_.add(kBytes);
}

// deleteCounts asks the owner for its number of classes, so the owner must still be usable when
// its core is destroyed.
SPRINTCore::~SPRINTCore() {
  deleteCounts();
  budget_.release(kBytes);
}

void SPRINTCore::allocCounts() {
  if (countsMade_) return;
  const int k = owner_.numClasses();
  // With 3 classes this is 8 + 48 = 56 bytes, or 88 for regression. deleteCounts must release
  // exactly the same amount.
  budget_.add(8 + 2LL * 8 * k + (regression_ ? 32 : 0));
  for (auto& side : sideCounts_) side.assign(k, 0);
  countsMade_ = true;
}

void SPRINTCore::deleteCounts() {
  if (!countsMade_) return;
  const int k = owner_.numClasses();
  budget_.release(8 + 2LL * 8 * k + (regression_ ? 32 : 0));
  // Swapping with an empty vector gives the storage back, where clear would keep the capacity
  // although the budget has been released.
  for (auto& side : sideCounts_) std::vector<Count>().swap(side);
  countsMade_ = false;
}

void SPRINTCore::initializeEvaluation(const Feature& f) {
  allocCounts();
  const int k = owner_.numClasses();
  for (int c = 0; c < k; ++c) {
    sideCounts_[0][c] = 0;
    sideCounts_[1][c] = owner_.counts[c];
  }
  const int categories = f.type == Categorical ? f.categorical().size() : 0;
  if (f.type == Categorical) {
    budget_.add(8LL * categories + 8LL * k * categories);
    catClassCounts_.assign(categories, std::vector<Count>(k, 0));
  }
  if (regression_) {
    sideSums_ = {0.0, owner_.sum};
    sideSqSums_ = {0.0, owner_.sqSum};
    if (f.type == Categorical) {
      budget_.add(16LL * categories);
      catSums_.assign(categories, 0.0);
      catSqSums_.assign(categories, 0.0);
    }
  }
  valueSeen_ = false;
}

// A continuous boundary is scored before the current record moves to side 0, so values must arrive
// sorted. For 1, 1, 3 the only score comes at the 3, with threshold 2 and two records on side 0.
int SPRINTCore::evaluate(const Feature& f, float v, float c) {
  if (f.type == Continuous) {
    int r = 0;
    if (valueSeen_ && v != lastValue_) {
      // Two values near the largest float have a sum beyond it: their mean is then taken in
      // double, where the sum fits.
      const float sum = lastValue_ + v;
      const double mean = std::isinf(sum) ? (static_cast<double>(lastValue_) + v) * 0.5
                                          : static_cast<double>(sum) * 0.5;
      auto t = static_cast<float>(mean);
      // Between neighbouring floats the mean can round down to the lower value. The test is "less
      // than", so that threshold would put the lower records on the wrong side.
      if (t == lastValue_) t = v;
      r = regression_
              ? owner_.evaluateSplit(f, t, sideCounts_[0].data(), sideCounts_[1].data(),
                                     sideSums_[0], sideSums_[1], sideSqSums_[0], sideSqSums_[1])
              : owner_.evaluateSplit(f, t, sideCounts_[0].data(), sideCounts_[1].data(), 0.0, 0.0,
                                     0.0, 0.0);
    }
    lastValue_ = v;
    if (regression_) {
      // Regression has no classes, so entry 0 serves as the plain record count of each side.
      ++sideCounts_[0][0];
      --sideCounts_[1][0];
      const double q = static_cast<double>(c) * c;
      sideSums_[0] += c;
      sideSums_[1] -= c;
      sideSqSums_[0] += q;
      sideSqSums_[1] -= q;
    } else {
      const int k = static_cast<int>(c);
      ++sideCounts_[0][k];
      --sideCounts_[1][k];
    }
    valueSeen_ = true;
    return r;
  }
  if (f.type == Categorical) {
    const int g = static_cast<int>(v);
    // A category outside the table is ignored, which keeps the index below within bounds.
    if (g < 0 || g >= std::ssize(catClassCounts_)) return 0;
    if (regression_) {
      ++catClassCounts_[g][0];
      catSums_[g] += c;
      catSqSums_[g] += static_cast<double>(c) * c;
    } else {
      ++catClassCounts_[g][static_cast<int>(c)];
    }
  }
  return 0;
}

void SPRINTCore::finalizeEvaluation(const Feature& f) {
  if (f.type != Categorical || catClassCounts_.empty()) return;
  const std::int64_t categories = std::ssize(catClassCounts_);
  if (regression_) {
    owner_.findSubset(f.categorical(), catClassCounts_, sideCounts_[0].data(),
                      sideCounts_[1].data(), sideSums_[0], sideSums_[1], sideSqSums_[0],
                      sideSqSums_[1], catSums_.data(), catSqSums_.data());
    budget_.release(16 * categories);
    std::vector<double>().swap(catSums_);
    std::vector<double>().swap(catSqSums_);
  } else {
    owner_.findSubset(f.categorical(), catClassCounts_, sideCounts_[0].data(),
                      sideCounts_[1].data(), 0.0, 0.0, 0.0, 0.0, nullptr, nullptr);
  }
  // Mirrors the charge made in initializeEvaluation. The emptied table makes a second call return
  // at once.
  budget_.release(8 * categories + 8LL * owner_.numClasses() * categories);
  std::vector<std::vector<Count>>().swap(catClassCounts_);
}

BitProbe::BitProbe(std::int64_t n) : Probe(n) {
  if (n >= 1) {
    bits_.assign(static_cast<std::size_t>(n / 8 + 1), 0);
    count_ = std::ssize(bits_) * 8;
  }
}

void BitProbe::clear() { std::fill(bits_.begin(), bits_.end(), 0); }

// Id 10 is bit 2 of byte 1. A later call with the opposite flag overrides the earlier one, and 0
// reports an id out of range.
int BitProbe::consider(std::int64_t id, bool flag) {
  if (id < 0 || id >= capacity_) return 0;
  const auto mask = static_cast<unsigned char>(1U << (id % 8));
  auto& byte = bits_[static_cast<std::size_t>(id / 8)];
  byte = flag ? static_cast<unsigned char>(byte | mask) : static_cast<unsigned char>(byte & ~mask);
  return 1;
}

int BitProbe::probe(std::int64_t id) const {
  if (id < 0 || id >= capacity_) return -1;
  return (bits_[static_cast<std::size_t>(id / 8)] >> (id % 8)) & 1;
}

// The number of binary digits: 5 gives 3 and 8 gives 4. Two to that power is strictly greater than
// n.
int HashProbe::bitLength(std::int64_t n) {
  int bits = 0;
  while (n > 0) {
    ++bits;
    n >>= 1;
  }
  return bits;
}

HashProbe::HashProbe(std::int64_t n) : Probe(n) {
  // A power of two lets a mask replace the modulo. The table has more slots than the capacity, so
  // the search for a free slot in consider always ends.
  if (n >= 1) table_.assign(std::size_t{1} << bitLength(n), 0);
}

void HashProbe::clear() {
  std::fill(table_.begin(), table_.end(), 0);
  count_ = 0;
}

// A false flag succeeds without storing anything, since absence already means 0; it does not
// remove an id. An id given twice takes two slots and counts twice towards the capacity.
int HashProbe::consider(std::int64_t id, bool flag) {
  if (id < 0) return 0;
  if (!flag) return 1;
  if (count_ >= capacity_) return 0;
  // Zero marks an empty slot, so id 0 has to be stored as 1.
  const std::int64_t key = id + 1;
  const std::size_t mask = table_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(key) & mask;
  while (table_[slot] != 0) slot = (slot + 1) & mask;
  table_[slot] = key;
  ++count_;
  return 1;
}

int HashProbe::probe(std::int64_t id) const {
  if (id < 0 || table_.empty()) return 0;
  const std::int64_t key = id + 1;
  const std::size_t mask = table_.size() - 1;
  const std::size_t start = static_cast<std::size_t>(key) & mask;
  std::size_t slot = start;
  do {
    // Ids are not removed singly, so an empty slot proves that the id was not stored further
    // along.
    if (table_[slot] == 0) return 0;
    if (table_[slot] == key) return 1;
    slot = (slot + 1) & mask;
  } while (slot != start);
  return 0;
}

std::unique_ptr<Probe> getRidProbe(std::int64_t numPoints, std::int64_t smaller) {
  const std::int64_t b = BitProbe::requiredMemory(numPoints);
  // The table is sized for more ids than expected: 600 gives m = 1000 and an estimate of 4 * 1024
  // + 20 = 4116 bytes. Against 1,000,000 points (125,021 bytes) the hash table wins; against
  // 10,000 (1,271) the bit vector does.
  const auto m = static_cast<std::int64_t>(static_cast<double>(smaller) / 0.6);
  const std::int64_t h = HashProbe::requiredMemory(m);
  if (h < b) return std::make_unique<HashProbe>(m);
  return std::make_unique<BitProbe>(numPoints);
}

}  // namespace zor::tree
