#include "engines/tree/tree_node.h"

namespace zor::tree {

TreeNode::TreeNode(int numClasses, int classIndex, MemoryBudget& budget, TreeNode* parent)
    : modelCounts(numClasses, 0.0),
      parent_(parent),
      numClasses_(numClasses),
      classIndex_(classIndex),
      budget_(budget) {
  if (parent != nullptr) depth = parent->depth + 1;
  budget_.add(nodeBytes(numClasses));
}

TreeNode::~TreeNode() {
  budget_.release(nodeBytes(numClasses_));
  deleteChildren();
}

void TreeNode::makeChildSlots() {
  if (hasChildren_) return;
  hasChildren_ = true;
  budget_.add(kChildSlotsBytes);
}

TreeNode& TreeNode::setChild(int side, std::unique_ptr<TreeNode> node) {
  children_[side] = std::move(node);
  return *children_[side];
}

// The subtrees are taken apart by rotation: a node whose child 0 is empty is destroyed once its
// child 1 is taken out, and any other is rotated until it is. No destructor runs inside another,
// and nothing is allocated.
void TreeNode::deleteChildren() {
  if (!hasChildren_) return;
  for (auto& slot : children_) {
    std::unique_ptr<TreeNode> current = std::move(slot);
    while (current) {
      if (current->children_[0]) {
        std::unique_ptr<TreeNode> left = std::move(current->children_[0]);
        current->children_[0] = std::move(left->children_[1]);
        left->children_[1] = std::move(current);
        current = std::move(left);
      } else {
        std::unique_ptr<TreeNode> right = std::move(current->children_[1]);
        current.reset();
        current = std::move(right);
      }
    }
  }
  hasChildren_ = false;
  budget_.release(kChildSlotsBytes);
}

}  // namespace zor::tree
