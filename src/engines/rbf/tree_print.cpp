// Developer aids: the trees written to standard output.

#include <iostream>
#include <string_view>
#include <vector>

#include "engines/rbf/rbf_tree.h"

namespace zor {
namespace {

// The self-test's tree: each node's number, its parent's and its place there, parents first.
struct TestNode {
  long number;
  long parent;
  long position;
};
// A row's parent must already be in the tree when the row is read, so it is 0 or the number of an
// earlier row. Nodes 1 and 5 have only a left son, 4 and 13 only a right one, which takes the
// walks through their one-sided branches.
constexpr TestNode kTestNodes[] = {
    {1, 0, 0},  {2, 0, 1},   {3, 1, 0},   {4, 2, 0},   {5, 2, 1},  {6, 3, 0},
    {7, 3, 1},  {8, 4, 1},   {9, 5, 0},   {10, 7, 0},  {11, 7, 1}, {12, 9, 0},
    {13, 9, 1}, {14, 10, 0}, {15, 10, 1}, {16, 13, 1},
};

// Writes the first node, then starts again and follows setToNext until it gives null. setToNext
// climbs by parent links, so `root` must have no parent: from an inner node the walk would run on
// into the rest of the tree. For the self-test's tree, pre-order gives 0 1 3 6 7 10 14 15 11 2 4 8
// 5 9 12 13 16.
void writeWalk(ZORTree& root, ZORTreeTraversalOrder order, std::string_view name,
               std::string_view heading) {
  std::cout << "Get first node of tree (" << name << ") : \t"
            << root.setToFirst(order)->getNodeNumber() << '\n'
            << heading;
  for (ZORTree* node = root.setToFirst(order); node != nullptr; node = node->setToNext(order)) {
    std::cout << node->getNodeNumber() << ' ';
  }
}

}  // namespace

void ZORTree::printNode() const {
  std::cout << "\nNode number \t\t\t= " << nodeNumber_;
  std::cout << "\nParent \t\t\t\t= " << static_cast<const void*>(parent_);
  std::cout << "\nPosition \t\t\t= " << position_;
  std::cout << "\nArray of sons :";
  // Empty places are listed too, as null pointers, so the index shown is the son's position.
  for (std::size_t i = 0; i < sons_.size(); ++i) {
    std::cout << "\n\t" << i << " : " << static_cast<const void*>(sons_[i].get());
  }
  std::cout << '\n';
}

// Fills one cell per node, each son one row below its parent and half a step to the side. `grid`
// must hold kGridSize * kGridSize numbers, row after row. If kGridSize were 64, the root at column
// 32 would have step 32 and sons at 16 and 48, and their sons would stand 8 columns to either
// side.
void ZORRBFTree::printTree(long depth, long column, long row, long* grid) const {
  // A tree deeper than the grid, or wider than its columns, would write beyond it.
  if (row < 0 || row >= kGridSize || column < 0 || column >= kGridSize) return;
  // A node without a region gets the same -1 as an empty cell and is drawn blank, but its sons are
  // still visited.
  grid[row * kGridSize + column] = region_ != nullptr ? region_->getRegionNumber() : -1;
  // The test on the depth keeps the shift within a 64-bit long.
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
    // Row r holds the nodes of depth r, so the first row without a number ends the drawing.
    if (!any) break;
  }
  std::cout.flush();
}

// The node must be a root because the walks climb to the top, a leaf because addAsSon would delete
// sons already in place, and have a region because the new regions share its model. The sons stay
// afterwards, so a second call on the same node is refused.
void ZORRBFTree::testTree() {
  if (!isRoot() || !isLeaf() || region_ == nullptr) {
    std::cout << "Test tree : a lone root node with a region is needed\n";
    return;
  }
  ZORRBFModel* model = region_->model();
  // The table refers to the root as parent 0, and findNode goes by this number.
  setNodeNumber(0);
  std::cout << "Create root node : \t\t" << getNodeNumber() << '\n';
  for (const TestNode& node : kTestNodes) {
    ZORTree* parent = findNode(node.parent);
    auto son = std::make_unique<ZORRBFTree>(std::make_unique<ZORRegion>(node.number, -1, model));
    son->setNodeNumber(node.number);
    parent->addAsSon(node.position, std::move(son));
    std::cout << "Create " << (node.position == 0 ? "left" : "right") << " son of "
              << (parent->isRoot() ? "root " : "node ") << node.parent << " : \t" << node.number
              << '\n';
  }
  std::cout << "Print tree : \n";
  printTreeOnScreen();
  writeWalk(*this, ZORTreeTraversalOrder::kPreOrder, "preorder", "PreOrder traversal :  ");
  std::cout << "\n\n";
  writeWalk(*this, ZORTreeTraversalOrder::kInOrder, "inorder", "InOrder traversal :   ");
  std::cout << "\n\n";
  writeWalk(*this, ZORTreeTraversalOrder::kPostOrder, "postorder", "PostOrder traversal : ");
  // Some inner nodes of this tree have one son, where a region tree has two, so the descent is
  // checked before the owner is asked for.
  std::cout << "\n\nDetermineOwner of root node : ";
  // Subdivision number 1 leads to son 0 and 2 to son 1.
  const ZORRBFTree* node = this;
  while (!node->isLeaf() && node->son(node->region_->getSubdivisionNumber() - 1) != nullptr) {
    node = node->son(node->region_->getSubdivisionNumber() - 1);
  }
  if (node->isLeaf()) {
    std::cout << determineOwner()->getRegionNumber();
  } else {
    std::cout << "none, region " << node->region_->getRegionNumber()
              << " has no son on the side of the record";
  }
  std::cout << std::endl;
}

}  // namespace zor
