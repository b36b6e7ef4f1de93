// Histograms of the values of a feature at a tree node: counts per category, or ten bins over the
// feature's range with the largest, smallest and mean value. Each counts its bytes in the budget.
#pragma once

#include <algorithm>
#include <cstddef>
#include <istream>
#include <ostream>
#include <vector>

#include "engines/tree/memory_budget.h"

namespace zor::tree {

// Tables as four flat arrays, each with the position that the next value goes to or comes from:
// the counts and numbers of values, and the sums, largest and smallest values of the continuous
// entries. Saving past the end of an array makes it longer.
struct FlatDistributions {
  std::vector<int> ints;
  std::vector<double> sums;
  std::vector<double> maxs;
  std::vector<double> mins;
  std::size_t ii = 0;
  std::size_t is = 0;
  std::size_t imax = 0;
  std::size_t imin = 0;

  template <typename T>
  static void put(std::vector<T>& values, std::size_t& at, T value) {
    if (at >= values.size()) values.resize(at + 1);
    values[at++] = value;
  }
  // False at the end of the array.
  template <typename T>
  static bool take(const std::vector<T>& values, std::size_t& at, T& value) {
    if (at >= values.size()) return false;
    value = values[at++];
    return true;
  }
};

class Distribution {
 public:
  Distribution(int n, MemoryBudget& budget, std::int64_t extraBytes = 0)
      : counts(n, 0), budget_(budget), bytes_(4LL * n + 12 + extraBytes) {
    budget_.add(bytes_);
  }
  Distribution(const Distribution&) = delete;
  Distribution& operator=(const Distribution&) = delete;
  virtual ~Distribution() { budget_.release(bytes_); }

  virtual bool read(std::istream& in) {
    for (int& c : counts) in >> c;
    return !in.fail();
  }
  virtual void print(std::ostream& out) const {
    for (const int c : counts) out << c << " ";
    out << '\n';
  }
  virtual void save(FlatDistributions& flat) const {
    for (const int c : counts) FlatDistributions::put(flat.ints, flat.ii, c);
  }
  // Takes the values back from the arrays' positions on; false when an array ends first.
  virtual bool load(FlatDistributions& flat) {
    for (int& c : counts) {
      if (!FlatDistributions::take(flat.ints, flat.ii, c)) return false;
    }
    return true;
  }
  void addCount(int k) {
    if (k >= 0 && k < static_cast<int>(counts.size())) ++counts[k];
  }

  std::vector<int> counts;

 private:
  MemoryBudget& budget_;
  std::int64_t bytes_;
};

class ContDistribution final : public Distribution {
 public:
  ContDistribution(float upper, float lower, int n, MemoryBudget& budget)
      : Distribution(n, budget, 36), upper_(upper), lower_(lower) {}

  void addElem(float v) {
    const int n = static_cast<int>(counts.size());
    int bin = 0;
    if (upper_ == lower_) {
      bin = n < 2 ? 0 : n - 1;
    } else if (v <= lower_) {
      bin = 0;
    } else if (v >= upper_) {
      bin = n - 1;
    } else {
      // In double: the span of a range from near the lowest float to near the largest, and the
      // distance of a value into it times the bins, both pass the largest float. The position is
      // held to the bins whatever rounding or a range that is not a number make of it.
      const double position = (static_cast<double>(v) - lower_) * n /
                              (static_cast<double>(upper_) - static_cast<double>(lower_));
      bin = position >= 0.0 ? static_cast<int>(std::min(position, n - 1.0)) : 0;
    }
    ++counts[bin];
    sum_ += v;
    ++number_;
    max_ = std::max(max_, v);
    min_ = std::min(min_, v);
  }
  float avg() const { return number_ < 1 ? 0.0F : static_cast<float>(sum_ / number_); }

  bool read(std::istream& in) override {
    in >> max_ >> min_ >> sum_;
    number_ = 1;
    return Distribution::read(in);
  }
  void save(FlatDistributions& flat) const override {
    FlatDistributions::put(flat.maxs, flat.imax, static_cast<double>(max_));
    FlatDistributions::put(flat.mins, flat.imin, static_cast<double>(min_));
    FlatDistributions::put(flat.sums, flat.is, sum_);
    FlatDistributions::put(flat.ints, flat.ii, number_);
    Distribution::save(flat);
  }
  bool load(FlatDistributions& flat) override {
    double mx = 0.0;
    double mn = 0.0;
    if (!FlatDistributions::take(flat.maxs, flat.imax, mx) ||
        !FlatDistributions::take(flat.mins, flat.imin, mn) ||
        !FlatDistributions::take(flat.sums, flat.is, sum_) ||
        !FlatDistributions::take(flat.ints, flat.ii, number_)) {
      return false;
    }
    max_ = static_cast<float>(mx);
    min_ = static_cast<float>(mn);
    return Distribution::load(flat);
  }
  void print(std::ostream& out) const override {
    out << static_cast<double>(max_) << " " << static_cast<double>(min_) << " "
        << static_cast<double>(avg()) << " ";
    Distribution::print(out);
  }

 private:
  float max_ = -3.4028235e+38F;
  float min_ = 3.4028235e+38F;
  double sum_ = 0.0;
  float upper_;
  float lower_;
  int number_ = 0;
};

}  // namespace zor::tree
