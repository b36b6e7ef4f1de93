/*
 * Keeps a split's set of categories and charges each split to the budget. Set holds its elements
 * twice: in insertion order for printing, and as a table of flags for lookup.
 */
#include "engines/tree/split_test.h"

#include <algorithm>
#include <iostream>

namespace zor::tree {

void Set::insert(int category) {
  elements_.push_back(category);
  // A negative category is listed but gets no flag, so contains stays false for it.
  if (category < 0) return;
  if (static_cast<std::size_t>(category) >= members_.size()) members_.resize(category + 1, 0);
  members_[category] = 1;
}

bool Set::operator==(const Set& other) const {
  return elements_.size() == other.elements_.size() &&
         std::all_of(elements_.begin(), elements_.end(),
                     [&](int element) { return other.contains(element); });
}

void Set::print(std::ostream& out) const {
  out << " [";
  for (const int element : elements_) out << ' ' << element;
  out << " ]";
}

int Set::read(std::istream& in, int n) {
  elements_.clear();
  members_.clear();
  for (int i = 0; i < n; ++i) {
    int element = 0;
    if (!(in >> element)) {
      in.setstate(std::ios::failbit);
      std::cerr << "Set::read -  read error\n";
      return -2;
    }
    insert(element);
  }
  return 0;
}

int Test::index(std::span<const float> record) const {
  const float value = record[feature_.index];
  // The range check is negated so that NaN fails it too; casting such values to int is undefined.
  // The upper bound is exclusive because a float cannot hold 2147483647.
  if (!(value >= -2147483648.0F && value < 2147483648.0F)) return -2147483647 - 1;
  return static_cast<int>(value);
}

Test::Test(const Feature& feature, float threshold, MemoryBudget& budget, double score)
    : feature_(feature), threshold_(threshold), score_(score), budget_(budget) {
  budget_.add(kBytes);
}

Test::Test(const Feature& feature, Set set, MemoryBudget& budget, double score)
    : feature_(feature), set_(std::move(set)), score_(score), budget_(budget) {
  budget_.add(kBytes);
}

}  // namespace zor::tree
