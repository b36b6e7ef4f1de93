// The binary node of every decision tree of the engine, read from PMML, from a tree file or grown.
//
// A node owns its children, its test and its count vectors; the parent pointer borrows. Each node
// counts its bytes in the run's budget. Destroying a tree takes no stack in proportion to its
// depth: a node with thousands of children becomes a chain thousands deep.
//
// These are the members that scoring uses. Training adds its own (the per-class counts of a run,
// the growth state, the distribution tables) in its own file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engines/tree/memory_budget.h"
#include "engines/tree/split_test.h"

namespace zor::tree {

class TreeNode {
 public:
  // The bytes that a node and its array of two child slots count in the budget.
  static std::int64_t nodeBytes(int numClasses) { return 8LL * numClasses + 96; }
  static constexpr std::int64_t kChildSlotsBytes = 8;

  TreeNode(int numClasses, int classIndex, MemoryBudget& budget, TreeNode* parent = nullptr);
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;
  ~TreeNode();

  bool isLeaf() const { return !hasChildren_; }
  // Gives the node its two empty child slots.
  void makeChildSlots();
  TreeNode* child(int side) const { return children_[side].get(); }
  TreeNode& setChild(int side, std::unique_ptr<TreeNode> node);
  // Deletes the subtrees and leaves the node a leaf.
  void deleteChildren();
  TreeNode* parent() const { return parent_; }

  int numClasses() const { return numClasses_; }
  int classIndex() const { return classIndex_; }

  // The node's decision: the index of its class, or the predicted value of a regression tree.
  float value = 0.0F;
  int depth = 0;
  // Records counted at the node, and walks that visited it.
  std::int64_t count = 0;
  std::int64_t appliedCount = 0;
  // Per class, the counts that the node predicts from, read from the model. Other producers may
  // count records with weights, so a count need not be whole.
  std::vector<double> modelCounts;
  // The split of an own tree, or the compiled predicate of another producer's that sends a record
  // to child 0 (-1 for none).
  std::unique_ptr<Test> test;
  int predicate = -1;

 private:
  std::array<std::unique_ptr<TreeNode>, 2> children_;
  bool hasChildren_ = false;
  TreeNode* parent_;
  int numClasses_;
  int classIndex_;
  MemoryBudget& budget_;
};

}  // namespace zor::tree
