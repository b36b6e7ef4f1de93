#include "engines/tree/tree_classifier.h"

#include <limits>

namespace zor::tree {
namespace {

constexpr float kNoValue = std::numeric_limits<float>::max();
constexpr double kNoCost = 2147483647.0;

}  // namespace

TreeClassifier::TreeClassifier(TreeRunSettings settings)
    : settings_(settings), budget_(settings.BufSize, settings.MemCheckRelaxation) {}

TreeClassifier::~TreeClassifier() = default;

int TreeClassifier::classIndexOf(std::string_view label) const {
  return settings_.Classification != 0 && numFields_ < std::ssize(features_)
             ? classTable().lookup(label)
             : -1;
}

void TreeClassifier::prepareScratch() {
  values_.assign(numFields_, 0.0F);
  valid_.assign(numFields_, 0);
  classCounts_.assign(numClasses_, 0);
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
ReturnCode TreeClassifier::walk(float& value) {
  ReturnCode worst = kDone;
  pending_.clear();
  pending_.push_back(root_.get());
  while (!pending_.empty()) {
    TreeNode* node = pending_.back();
    pending_.pop_back();
    for (;;) {
      ++node->count;
      ++node->appliedCount;
      if (node->isLeaf()) {
        contribute(*node, value);
        break;
      }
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
        TreeNode* first = node->child(0);
        TreeNode* second = node->child(1);
        if (first == nullptr && second == nullptr) contribute(*node, value);
        if (second != nullptr) pending_.push_back(second);
        if (first != nullptr) pending_.push_back(first);
        break;
      }
      TreeNode* next = route >= 0 ? node->child(route) : nullptr;
      if (next == nullptr) {
        contribute(*node, value);
        break;
      }
      node = next;
    }
  }
  return worst;
}

ReturnCode TreeClassifier::classifyDataXML(const FieldList& fields,
                                           ZORModelPredictedClass& result) {
  readScoringRecord(std::span(features_).first(numFields_), fields, settings_, values_, valid_);
  std::fill(classCounts_.begin(), classCounts_.end(), 0);
  float value = kNoValue;
  const ReturnCode code = walk(value);
  result.classLabel.reset();
  if (settings_.Classification == 0) return code;

  std::int64_t bestCount = 0;
  std::int64_t total = 0;
  int best = 0;
  double lowest = kNoCost;
  for (int j = 0; j < numClasses_; ++j) {
    double cost = 0.0;
    for (int i = 0; i < numClasses_; ++i) {
      if (i != j) cost += static_cast<double>(classCounts_[i]) * costMatrix_->val(i, j);
    }
    if (cost < lowest) {
      lowest = cost;
      best = j;
      bestCount = classCounts_[j];
    }
    total += classCounts_[j];
  }
  float confidence = 0.0F;
  if (settings_.WriteConfValue != 0 && total != 0) {
    confidence = static_cast<float>(bestCount) / static_cast<float>(total);
  }
  result.classLabel = classTable().lookup(best);
  result.confidence = confidence;
  return code;
}

}  // namespace zor::tree
