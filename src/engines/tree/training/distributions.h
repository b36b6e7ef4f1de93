// Histograms of the values of a feature at a tree node: counts per category, or ten bins over the
// feature's range with the largest, smallest and mean value. Each counts its bytes in the budget.
#pragma once

#include <istream>
#include <ostream>
#include <vector>

#include "engines/tree/memory_budget.h"

namespace zor::tree {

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
      bin = static_cast<int>((v - lower_) * static_cast<float>(n) / (upper_ - lower_));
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
