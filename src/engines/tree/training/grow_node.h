// The node of a tree that a training run grows, reads from a tree file, prunes, lists and walks
// records through.
//
// Besides what scoring keeps, a node has the counts of the current run, the target sums of a
// regression tree, its code length for pruning, the growth core that evaluates its splits while
// it is open, and its value distributions. A node owns its children, test, core and tables; the
// parent pointer and the context borrow. No operation recurses over the tree: walks keep their own
// stacks, so a degenerate tree thousands of levels deep is handled like any other.
//
// How splits are scored: a candidate sends the records whose value is below a threshold (or whose
// category is in a set) to child 0; its value under the chosen index (GINI, twoing, gain ratio, or
// the squared error for a regression tree) is divided by the feature's weight, and the best value
// becomes the node's test. Pruning compares minimum-description-length code lengths bottom-up.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <vector>

#include "engines/tree/feature.h"
#include "engines/tree/matrix.h"
#include "engines/tree/memory_budget.h"
#include "engines/tree/split_test.h"
#include "engines/tree/training/tree_options.h"

namespace zor::tree {

using Count = std::int64_t;

class SPRINTCore;
class Distribution;
struct FlatDistributions;

// The lowest float as a double: the value of a split that leaves a side empty.
inline constexpr double kNoSplit = -3.4028234663852886e+38;

// The most categories of an input whose every subset "-sub e" searches: 2^23 splits at each node,
// about a second. Each further category doubles the time, so an input of more is searched greedily.
inline constexpr int kMostEnumeratedCategories = 24;

// The range and mean of a feature's values in the training records.
struct FeatureStats {
  double maxValue = -1.7976931348623157e+308;
  double minValue = 1.7976931348623157e+308;
  double sum = 0.0;
  double count = 0.0;

  void update(float v) {
    if (v > maxValue) maxValue = v;
    if (v < minValue) minValue = v;
    sum += v;
    count += 1.0;
  }
};

// What every node of a tree shares: the run's options and budget, the classifier's features and
// cost matrix.
struct TreeContext {
  TreeOptions& options;
  MemoryBudget& budget;
  std::vector<std::unique_ptr<Feature>>& features;
  std::vector<FeatureStats>& stats;
  const Matrix* cost = nullptr;
  // The unit of a regression tree's squared errors in pruning: the variance of its targets.
  double errorUnit = 1.0;

  // True the first time in the run that the bytes held pass the budget itself, after warning 8601
  // with the budget and the bytes held. What may be given up, the distributions, stops there; the
  // run itself ends only past the budget's relaxed limit.
  bool WarnMemoryUsage();
};

class GrowNode {
 public:
  GrowNode(int numClasses, int classIndex, TreeContext& context, GrowNode* parent = nullptr);
  GrowNode(const GrowNode&) = delete;
  GrowNode& operator=(const GrowNode&) = delete;
  ~GrowNode();

  bool hasChildren() const { return hasChildren_; }
  GrowNode* child(int side) const { return children_[side].get(); }
  GrowNode* parent() const { return parent_; }
  int numClasses() const { return numClasses_; }
  TreeContext& context() const { return context_; }
  int classIndex() const { return classIndex_; }
  void makeChildren();
  void deleteChildren();
  // Drops the test: the node will not be split.
  void deleteSolution();

  // Statistics of the run.
  void addVector(float value);
  float bestDec() const;
  // The errors in double, so that a regression tree's squared errors stay finite for every target
  // that a float holds.
  double nodeMisses() const;
  double misses() const;
  double diff() const;
  double diffSq() const;
  int size() const;
  int treeDepth() const;
  void removeSame();
  void collectLeafNodes(std::vector<GrowNode*>& leaves);
  // Class indexes by decreasing count.
  std::vector<int> sortGroupsAccSize() const;
  // The subtree's counts, node by node in pre-order, to and from a flat buffer from `pos` on:
  // count, appliedCount and the count of each class. False, having stopped, when the buffer ends.
  bool savePopn(std::span<Count> buffer, std::size_t& pos) const;
  bool loadPopn(std::span<const Count> buffer, std::size_t& pos);

  // Growth.
  int isImpure();
  GrowNode* applyTest(float value) const;
  int testAtt() const { return test->feature().index; }
  int expand();
  int expandLevel(int level, std::vector<GrowNode*>& next);
  double entropy(Count n, const Count* classCounts) const;
  double splitCost(const Count* L, const Count* R, double sumL, double sumR, double sqL,
                   double sqR) const;
  int evaluateSplit(const Feature& f, float threshold, const Count* L, const Count* R, double sumL,
                    double sumR, double sqL, double sqR);
  int evaluateSubset(const Feature& f, const Set& s, const Count* L, const Count* R, double sumL,
                     double sumR, double sqL, double sqR);
  // The best category subset of f from the category × class table and the per-category sums.
  void findSubset(const CategFtr& f, std::vector<std::vector<Count>>& catClass, Count* L, Count* R,
                  double sumL, double sumR, double sqL, double sqR, const double* catSum,
                  const double* catSq);

  // Pruning, by code lengths over the subsets that the tree's categorical tests use.
  float fullMdlPruning(const int* subsetCounts);
  float partialMdlPruning(const int* subsetCounts, bool keepNode);
  void restoreChildren();
  void removeSmallNodes();
  void removeDeepNodes();
  void removeOveraccNodes();
  int countLeaves() const;
  int countNodes() const;
  // Per feature, the distinct category sets of the tree's tests on it.
  std::vector<int> countSubsets(int numFeatures) const;
  void restoreCategVals();
  float leafLength() const;
  float info() const;
  float partialError() const;
  float leafCost() const;
  float nonLeafCost(const int* subsetCounts) const;

  // The tree file and the rule listing. Print raises 8410 and gives -2 for a name or category with
  // a line end.
  int print(std::ostream& out) const;
  void printRules(std::ostream& out) const;
  // Reads this node and its subtree; 0, or -2 after message 8404 or 8405.
  int readTree(std::istream& in, int useMode, bool resetCounts);

  // Value distributions of the subtree; 1, or 0 when the budget stopped the building.
  int addDistr();
  void deleteDistr();
  void addElem(std::span<const float> record);
  void printDistr(std::ostream& out) const;
  bool readDistr(std::istream& in);
  // The tables of the subtree, in the order of printDistr, to and from flat arrays; a node without
  // a table ends the walk below it. Loading needs the tables made and is false when the arrays end.
  void saveDistr(FlatDistributions& flat) const;
  bool loadDistr(FlatDistributions& flat);

  // Walks a record down the tree, counting it, and adds the counts of the leaves reached. Gives
  // the node where the walk ended: the leaf reached, or the node where it went down both children.
  const GrowNode* classifyVector(std::span<const float> record,
                                 std::span<const unsigned char> valid,
                                 std::vector<Count>& classCounts, float& value, bool countRecords);

  float value = 0.0F;
  int depth = 0;
  Count count = 0;
  Count appliedCount = 0;
  std::vector<Count> counts;
  std::vector<Count> modelCounts;
  std::vector<char> present;
  double sum = 0.0;
  double sqSum = 0.0;
  float length = 0.0F;
  int deleted = 0;
  int numChildren = 0;
  std::unique_ptr<Test> test;
  std::unique_ptr<SPRINTCore> core;

 private:
  void keepLeftSide(const Count* L, double sumL, double sqL);
  using Table = std::vector<std::vector<std::unique_ptr<Distribution>>>;

  float completeLength(const int* subsetCounts) const;
  int distributionFeatures() const;
  // Steps of readTree; a form error is thrown to it.
  Count readNodeHead(std::istream& in, int useMode, bool resetCounts);
  int readNodeTest(std::istream& in);
  void cut() {
    deleteChildren();
    deleteSolution();
  }

  // The bytes that a distribution table's list of rows and each of its rows count.
  std::int64_t tableBytes() const { return 4LL * (numClasses_ + 1); }
  std::int64_t rowBytes() const { return 4LL * (classIndex_ + 1); }

  TreeContext& context_;
  int numClasses_;
  int classIndex_;
  GrowNode* parent_;
  bool hasChildren_ = false;
  std::array<std::unique_ptr<GrowNode>, 2> children_;
  std::unique_ptr<Table> distr_;
  std::int64_t rowsMade_ = 0;
};

// Visits the nodes of a subtree, parents before children and child 0 before child 1. `enter`
// answers whether to go below the node.
template <typename Enter>
void preOrder(GrowNode& root, Enter enter) {
  std::vector<GrowNode*> stack{&root};
  while (!stack.empty()) {
    GrowNode* node = stack.back();
    stack.pop_back();
    if (!enter(*node) || !node->hasChildren()) continue;
    for (int side = 1; side >= 0; --side) {
      if (node->child(side) != nullptr) stack.push_back(node->child(side));
    }
  }
}

// As a recursion would: `enter` answers whether to go below the node; `leave` runs after its
// children, only for nodes that were gone below.
template <typename Enter, typename Leave>
void postOrder(GrowNode& root, Enter enter, Leave leave) {
  std::vector<std::pair<GrowNode*, bool>> stack{{&root, false}};
  while (!stack.empty()) {
    auto [node, entered] = stack.back();
    stack.pop_back();
    if (entered) {
      leave(*node);
      continue;
    }
    if (!enter(*node)) continue;
    stack.emplace_back(node, true);
    if (!node->hasChildren()) continue;
    for (int side = 1; side >= 0; --side) {
      if (node->child(side) != nullptr) stack.emplace_back(node->child(side), false);
    }
  }
}

}  // namespace zor::tree
