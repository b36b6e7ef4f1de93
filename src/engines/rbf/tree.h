// A small generic tree: each node has a number, sons by position, its own position under its parent
// and a link to the parent, and the tree can be walked in pre-order, in-order and post-order.
//
// A node owns its sons. The walks look at sons 0 and 1 only, and return the next node rather than
// moving anything: a walk is the caller keeping what they return. They take no memory and do not
// recurse, however deep the tree, and neither does destroying it. One thread at a time.
#pragma once

#include <memory>
#include <vector>

namespace zor {

enum class ZORTreeTraversalOrder { kPreOrder = 0, kInOrder = 1, kPostOrder = 2 };

class ZORTree {
 public:
  ZORTree();
  ZORTree(const ZORTree&) = delete;
  ZORTree& operator=(const ZORTree&) = delete;
  // Deletes the subtree and clears this node's place in its parent.
  virtual ~ZORTree();

  // Null for an empty or unknown position.
  ZORTree* getSon(long position) const {
    return position >= 0 && position < std::ssize(sons_) ? sons_[position].get() : nullptr;
  }
  // Takes the son, deleting any son at that place; null empties the place.
  void setSon(std::unique_ptr<ZORTree> son, long position);
  long getPosition() const { return position_; }
  void setPosition(long position) { position_ = position; }
  ZORTree* getParent() const { return parent_; }
  void setParent(ZORTree* parent) { parent_ = parent; }
  long getNodeNumber() const { return nodeNumber_; }
  void setNodeNumber(long number) { nodeNumber_ = number; }

  // Makes `son` this node's son at `position`, and returns it.
  ZORTree* addAsSon(long position, std::unique_ptr<ZORTree> son);

  bool isRoot() const { return parent_ == nullptr; }
  // No sons, or only empty places.
  bool isLeaf() const;

  ZORTree* setToRoot();
  ZORTree* setToParent() const { return parent_; }
  ZORTree* setToSon(long position) const { return getSon(position); }

  // The first node of a walk over this node's subtree.
  ZORTree* setToFirst(ZORTreeTraversalOrder order);
  // The node after this one in a walk over the whole tree, or null at the end.
  ZORTree* setToNext(ZORTreeTraversalOrder order);
  // The same descent as setToFirst, used to enter a subtree.
  ZORTree* setToNextNode(ZORTreeTraversalOrder order);

  // The first node with that number in pre-order from this node, or null.
  ZORTree* findNode(long number);

  // Writes the node to standard output (tree_print.cpp).
  void printNode() const;

 private:
  long nodeNumber_ = 0;
  std::vector<std::unique_ptr<ZORTree>> sons_;
  long position_ = 0;
  ZORTree* parent_ = nullptr;
};

}  // namespace zor
