/*
 * Scores one record against a loaded decision tree. The record is read into a value vector with
 * validity flags, the walk adds up the class counts of the nodes where it stops, and the costs
 * weighed from those sums pick the class. These steps hand their data on through scratch members
 * that the next record overwrites, and prepareScratch must have sized them before the first
 * record.
 */
#include "engines/tree/tree_classifier.h"

#include <limits>

namespace zor::tree {
namespace {

constexpr float kNoValue = std::numeric_limits<float>::max();
// Starting bound of the search for the cheapest class; a cost that is not below it is never taken.
constexpr double kNoCost = 2147483647.0;

}  // namespace

TreeClassifier::TreeClassifier(TreeRunSettings settings)
    : settings_(settings), budget_(settings.BufSize, settings.MemCheckRelaxation) {}

TreeClassifier::~TreeClassifier() = default;

int TreeClassifier::classIndexOf(std::string_view label) const {
  // Before a model is read there are no features and numFields_ is 0, so the second test fails and
  // the answer is -1.
  return settings_.Classification != 0 && numFields_ < std::ssize(features_)
             ? classTable().lookup(label)
             : -1;
}

void TreeClassifier::prepareScratch() {
  values_.assign(numFields_, 0.0F);
  valid_.assign(numFields_, 0);
  classCounts_.assign(numClasses_, 0.0);
  costs_.assign(numClasses_, 0.0);
  // Going down both children takes one node off the stack and puts two on, so it grows by at most
  // one per level.
  pending_.reserve(treeDepth_ + 2);
}

void TreeClassifier::contribute(const TreeNode& leaf, float& value) {
  for (int c = 0; c < numClasses_; ++c) classCounts_[c] += leaf.modelCounts[c];
  // A running pairwise average, not the mean of all leaves.
  value = value == kNoValue ? leaf.value
                            : static_cast<float>(static_cast<double>(value + leaf.value) * 0.5);
}

// An own tree sends a record with a missing test value down both children; another producer's
// stops at a node whose predicate is unknown, and that node's counts predict.
ReturnCode TreeClassifier::walk(float& value, const TreeNode*& end) {
  ReturnCode worst = kDone;
  end = nullptr;
  pending_.clear();
  pending_.push_back(root_.get());
  while (!pending_.empty()) {
    TreeNode* node = pending_.back();
    pending_.pop_back();
    for (;;) {
      // Scoring writes to the tree. A record sent down both children counts in full on each side,
      // so the children's counts can add up to more than their parent's.
      ++node->count;
      ++node->appliedCount;
      if (node->isLeaf()) {
        contribute(*node, value);
        if (end == nullptr) end = node;
        break;
      }
      // Routes: 0 is the first child, 1 the second, 2 both, and -1 stops at this node.
      int route = -1;
      if (nonOwnModel_ != 0) {
        if (node->predicate >= 0) {
          const Truth truth = predicates_.evaluate(node->predicate, values_, valid_, worst);
          route = truth == kTrue ? 0 : truth == kFalse ? 1 : 2;
        }
        if (route == 2) route = -1;
      } else if (node->test) {
        const int feature = node->test->feature().index;
        route = valid_[feature] == 0 ? 2 : node->test->apply(values_) ? 0 : 1;
      }
      if (route == 2) {
        // Set before the children are walked, so the leaves below do not replace this node as the
        // end.
        if (end == nullptr) end = node;
        TreeNode* first = node->child(0);
        TreeNode* second = node->child(1);
        if (first == nullptr && second == nullptr) contribute(*node, value);
        // The second child goes on the stack first, so that the first child's whole subtree is
        // walked before it.
        if (second != nullptr) pending_.push_back(second);
        if (first != nullptr) pending_.push_back(first);
        break;
      }
      TreeNode* next = route >= 0 ? node->child(route) : nullptr;
      if (next == nullptr) {
        contribute(*node, value);
        if (end == nullptr) end = node;
        break;
      }
      node = next;
    }
  }
  return worst;
}

int TreeClassifier::cheapestClass(const TreeNode& end) {
  double lowest = kNoCost;
  bool found = false;
  for (int j = 0; j < numClasses_; ++j) {
    double cost = 0.0;
    for (int i = 0; i < numClasses_; ++i) {
      // Row i is the class counted, column j the class predicted. Counts 6 and 4 with unit costs
      // give costs 4 and 6, so class 0 wins; if val(1, 0) were 3, they would be 12 and 6, and
      // class 1 would win.
      if (i != j) cost += classCounts_[i] * costMatrix_->val(i, j);
    }
    costs_[j] = cost;
    if (cost < lowest) {
      lowest = cost;
      found = true;
    }
  }
  if (!found) return 0;
  const int scored = static_cast<int>(end.value);
  // The exact comparison holds because lowest is a copy of one of these costs. With no counts at
  // all every cost is 0, and the node's score decides.
  if (scored >= 0 && scored < numClasses_ && costs_[scored] == lowest) return scored;
  for (const int j : classOrder_) {
    if (costs_[j] == lowest) return j;
  }
  return 0;
}

ReturnCode TreeClassifier::classifyDataXML(const FieldList& fields,
                                           ZORModelPredictedClass& result) {
  readScoringRecord(std::span(features_).first(numFields_), fields, settings_, values_, valid_);
  // The walk only adds to the counts, so those of the previous record must go first.
  std::fill(classCounts_.begin(), classCounts_.end(), 0.0);
  float value = kNoValue;
  const TreeNode* end = nullptr;
  const ReturnCode code = walk(value, end);
  result.classLabel.reset();
  if (settings_.Classification == 0 || end == nullptr) return code;

  const int best = cheapestClass(*end);
  double total = 0.0;
  for (int j = 0; j < numClasses_; ++j) total += classCounts_[j];
  float confidence = 0.0F;
  if (settings_.WriteConfValue != 0 && total != 0.0) {
    // The class is chosen by cost, not by count, so its share can be below one half: class 1 with
    // counts 6 and 4 gets 0.4.
    confidence = static_cast<float>(classCounts_[best]) / static_cast<float>(total);
  }
  result.classLabel = classTable().lookup(best);
  result.confidence = confidence;
  return code;
}

}  // namespace zor::tree
