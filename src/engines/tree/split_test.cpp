#include "engines/tree/split_test.h"

#include <algorithm>

namespace zor::tree {

void Set::insert(int category) {
  elements_.push_back(category);
  if (category < 0) return;
  if (static_cast<std::size_t>(category) >= members_.size()) members_.resize(category + 1, 0);
  members_[category] = 1;
}

bool Set::operator==(const Set& other) const {
  return elements_.size() == other.elements_.size() &&
         std::all_of(elements_.begin(), elements_.end(),
                     [&](int element) { return other.contains(element); });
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
