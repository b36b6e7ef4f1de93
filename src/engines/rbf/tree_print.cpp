// Developer aids: the trees written to standard output.

#include <iostream>
#include <vector>

#include "engines/rbf/rbf_tree.h"

namespace zor {

void ZORTree::printNode() const {
  std::cout << "\nNode number \t\t\t= " << nodeNumber_;
  std::cout << "\nParent \t\t\t\t= " << static_cast<const void*>(parent_);
  std::cout << "\nPosition \t\t\t= " << position_;
  std::cout << "\nArray of sons :";
  for (std::size_t i = 0; i < sons_.size(); ++i) {
    std::cout << "\n\t" << i << " : " << static_cast<const void*>(sons_[i].get());
  }
  std::cout << '\n';
}

void ZORRBFTree::printTree(long depth, long column, long row, long* grid) const {
  // A tree deeper than the grid, or wider than its columns, would write beyond it.
  if (row < 0 || row >= kGridSize || column < 0 || column >= kGridSize) return;
  grid[row * kGridSize + column] = region_ != nullptr ? region_->getRegionNumber() : -1;
  const long step = depth + 1 < 63 ? kGridSize / (1L << (depth + 1)) : 0;
  if (const ZORRBFTree* left = son(0)) {
    left->printTree(depth + 1, static_cast<long>(column - step * 0.5), row + 1, grid);
  }
  if (const ZORRBFTree* right = son(1)) {
    right->printTree(depth + 1, static_cast<long>(column + step * 0.5), row + 1, grid);
  }
}

void ZORRBFTree::printTreeOnScreen() const {
  std::vector<long> grid(kGridSize * kGridSize, -1);
  printTree(0, kGridSize / 2, 0, grid.data());
  std::cout << '\n';
  for (long row = 0; row < kGridSize; ++row) {
    bool any = false;
    for (long column = 0; column < kGridSize; ++column) {
      const long number = grid[row * kGridSize + column];
      if (number == -1) {
        std::cout << "  ";
        continue;
      }
      any = true;
      if (number < 10) std::cout << ' ';
      std::cout << number;
    }
    std::cout << '\n';
    if (!any) break;
  }
  std::cout.flush();
}

}  // namespace zor
