// The split of an inner node of an own tree: value below a threshold for a continuous feature,
// category in a set for a categorical one. A record for which the test holds goes to child 0.
//
// A test borrows its feature from the classifier and counts its bytes in the run's budget.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "engines/tree/feature.h"
#include "engines/tree/memory_budget.h"

namespace zor::tree {

// A set of category indexes. Membership is one look into a table of flags.
class Set {
 public:
  void insert(int category);
  bool contains(int category) const {
    return category >= 0 && static_cast<std::size_t>(category) < members_.size() &&
           members_[category] != 0;
  }
  std::span<const int> elements() const { return elements_; }
  bool operator==(const Set& other) const;

  // " [", then a blank and each element, then " ]".
  void print(std::ostream& out) const;
  // Reads n integers into the set in place of what it held. A read that fails sets the stream's
  // fail state, writes a line on the standard error stream and gives -2; the integers read before
  // it stay. Otherwise 0.
  int read(std::istream& in, int n);

 private:
  std::vector<int> elements_;
  std::vector<unsigned char> members_;
};

class Test {
 public:
  static constexpr std::int64_t kBytes = 16;

  Test(const Feature& feature, float threshold, MemoryBudget& budget, double score = 0.0);
  Test(const Feature& feature, Set set, MemoryBudget& budget, double score = 0.0);
  Test(const Test&) = delete;
  Test& operator=(const Test&) = delete;
  ~Test() { budget_.release(kBytes); }

  // For a continuous feature, whether the value is below the threshold (never for a value that is
  // not a number); for a categorical one, whether the set holds the value taken as an index.
  bool apply(float value) const {
    if (feature_.type == Continuous) return value < threshold_;
    if (feature_.type == Categorical) return set_.contains(static_cast<int>(value));
    return false;
  }
  bool apply(std::span<const float> record) const { return apply(record[feature_.index]); }
  // The record's value of the feature truncated to an integer: a category's index. A value beyond
  // an int, or one that is not a number, gives the lowest int.
  int index(std::span<const float> record) const;

  const Feature& feature() const { return feature_; }
  float threshold() const { return threshold_; }
  const Set& set() const { return set_; }
  double score() const { return score_; }

 private:
  const Feature& feature_;
  float threshold_ = 0.0F;
  Set set_;
  double score_ = 0.0;
  MemoryBudget& budget_;
};

}  // namespace zor::tree
