/*
 * Gathers the statistics of tree nodes, scores candidate splits and grows the tree from the
 * winners. addVector fills a node's counts and sums. evaluateSplit, evaluateSubset and findSubset
 * score candidates through splitCost, and the best one stays in `test`. expand then asks isImpure
 * whether the node may be split and, if a test remains, makes two empty children for the next
 * level. Child 0 takes the records that pass the test, which are the side called L in the scoring
 * code. Nodes share options, cost matrix and memory budget through the context, and each charge to
 * the budget is paired with a release.
 */
#include "engines/tree/training/grow_node.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <numeric>

#include "engines/tree/training/distributions.h"
#include "engines/tree/training/node_core.h"

namespace zor::tree {
namespace {

// Starting bound for bestDec: if no class costs less than this, class 0 stands.
constexpr double kNoCost = 2147483647.0;

// The constructor and the destructor must charge the same figure, so both take it from here; 3
// classes give 24 * 3 + 160 = 232.
std::int64_t nodeBytes(int numClasses) { return 24LL * numClasses + 160; }

}  // namespace

GrowNode::GrowNode(int numClasses, int classIndex, TreeContext& context, GrowNode* parent)
    : counts(numClasses, 0),
      modelCounts(numClasses, 0),
      present(numClasses, 0),
      context_(context),
      numClasses_(numClasses),
      classIndex_(classIndex),
      parent_(parent) {
  if (parent != nullptr) depth = parent->depth + 1;
  context_.budget.add(nodeBytes(numClasses));
}

// The children go first, through the flat teardown, so that destroying the child array afterwards
// finds nothing left to recurse into.
GrowNode::~GrowNode() {
  deleteChildren();
  deleteDistr();
  context_.budget.release(nodeBytes(numClasses_));
}

// Only marks and charges the pair; the slots stay null until filled, so hasChildren() can be true
// while child() gives null.
void GrowNode::makeChildren() {
  if (hasChildren_) return;
  context_.budget.add(8);
  hasChildren_ = true;
}

// Taken apart by rotation, so that no destructor runs inside another.
void GrowNode::deleteChildren() {
  if (!hasChildren_) return;
  for (auto& slot : children_) {
    std::unique_ptr<GrowNode> current = std::move(slot);
    while (current) {
      // While there is a left child, it is lifted above `current`, which becomes its right child.
      // Without a left child the node is freed alone and the walk goes on to the right. A lifted
      // leaf gains a child while its hasChildren_ stays false, so the loop has to test the
      // pointers and not the flag.
      if (current->children_[0]) {
        std::unique_ptr<GrowNode> left = std::move(current->children_[0]);
        current->children_[0] = std::move(left->children_[1]);
        left->children_[1] = std::move(current);
        current = std::move(left);
      } else {
        std::unique_ptr<GrowNode> right = std::move(current->children_[1]);
        current.reset();
        current = std::move(right);
      }
    }
  }
  hasChildren_ = false;
  context_.budget.release(8);
}

void GrowNode::deleteSolution() {
  test.reset();
  numChildren = 0;
}

// For classification v is a class index and must lie in 0 to numClasses - 1, as it is used as a
// subscript unchecked.
void GrowNode::addVector(float v) {
  ++count;
  if (context_.options.Classification != 0) {
    const int k = static_cast<int>(v);
    ++counts[k];
    ++modelCounts[k];
    present[k] = 1;
  } else {
    // Regression keeps its record count in slot 0, so splitCost can read the size of a side from
    // the count arrays in both modes.
    ++counts[0];
    ++modelCounts[0];
    // The square in double: a float square passes the largest float at targets of about 2e19, and
    // is 0 below about 1e-23.
    sum += v;
    sqSum += static_cast<double>(v) * v;
  }
}

// Classification picks the class j with the lowest total cost of its wrong records, not the most
// frequent one. With counts {6, 4}, val(0, 1) = 1 and val(1, 0) = 2, class 0 costs 4 * 2 = 8 and
// class 1 costs 6 * 1 = 6, so class 1 wins. A tie goes to the lower index. The context's cost
// matrix must be set.
float GrowNode::bestDec() const {
  if (context_.options.Classification != 0) {
    int best = 0;
    double lowest = kNoCost;
    for (int j = 0; j < numClasses_; ++j) {
      double cost = 0.0;
      for (int i = 0; i < numClasses_; ++i) {
        if (i != j) cost += static_cast<double>(counts[i]) * context_.cost->val(i, j);
      }
      if (cost < lowest) {
        lowest = cost;
        best = j;
      }
    }
    return static_cast<float>(best);
  }
  return count == 0 ? 0.0F : static_cast<float>(sum / static_cast<double>(count));
}

// A regression node's squared error is taken in double throughout: n·v·v and its sums pass the
// largest float long before the node's own values do.
double GrowNode::nodeMisses() const {
  if (context_.options.Classification != 0) {
    const int j = static_cast<int>(value);
    // A value outside the class range hits nothing, so all records count as misses.
    const Count hit = j >= 0 && j < numClasses_ ? counts[j] : 0;
    return static_cast<double>(count - hit);
  }
  const auto n = static_cast<double>(count);
  const auto v = static_cast<double>(value);
  // The sum of (x - v)² multiplied out, so no record is needed again. Targets 1 and 3 with v = 2
  // give 10 + 2 * 4 - 2 * 2 * 4 = 2.
  return sqSum + n * v * v - 2.0 * v * sum;
}

namespace {

// A sum over the leaves of a subtree, added child by child as the recursion that it stands for
// would. In double: the squared errors of a regression tree pass the largest float at targets of
// about 1e18.
template <typename LeafValue>
double sumOverLeaves(const GrowNode& root, LeafValue leafValue) {
  double result = 0.0;
  struct Frame {
    const GrowNode* node;
    int next;
    double total;
  };
  std::vector<Frame> stack{{&root, 0, 0.0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (!top.node->hasChildren()) {
      const double v = leafValue(*top.node);
      stack.pop_back();
      if (stack.empty()) return v;
      stack.back().total += v;
      continue;
    }
    if (top.next < 2) {
      // `next` advances before the push, because push_back may move the frames and leave `top`
      // dangling; the loop then fetches the top afresh.
      const GrowNode* child = top.node->child(top.next++);
      if (child != nullptr) stack.push_back({child, 0, 0.0});
      continue;
    }
    const double v = top.total;
    stack.pop_back();
    if (stack.empty()) return v;
    stack.back().total += v;
  }
  return result;
}

}  // namespace

double GrowNode::misses() const {
  return sumOverLeaves(*this, [](const GrowNode& leaf) { return leaf.nodeMisses(); });
}

// The summed residuals of the leaves: a leaf whose value is its exact mean adds nothing, apart
// from rounding.
double GrowNode::diff() const {
  return sumOverLeaves(*this, [](const GrowNode& leaf) {
    return leaf.sum - static_cast<double>(leaf.count) * leaf.value;
  });
}

double GrowNode::diffSq() const {
  return sumOverLeaves(*this, [](const GrowNode& leaf) {
    const double v = leaf.value;
    const double d = leaf.sqSum - static_cast<double>(leaf.count) * v * v;
    // The shortcut sqSum - n·v² is the squared error only when v is the leaf's mean. Rounding can
    // push it slightly below 0, which is clamped, while a NaN is let through so that it shows in
    // the total.
    return d > 0.0 || std::isnan(d) ? d : 0.0;
  });
}

int GrowNode::size() const {
  int nodes = 0;
  // The cast only satisfies preOrder's signature; the visitor changes no node.
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode&) { return ++nodes > 0; });
  return nodes;
}

int GrowNode::treeDepth() const {
  int deepest = 0;
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode& node) {
    // Depth is taken relative to this node, so a lone node has depth 1 wherever it sits in the
    // tree.
    deepest = std::max(deepest, node.depth - depth + 1);
    return true;
  });
  return deepest;
}

// Undoes splits that separated nothing: when one child holds all of its parent's records, the
// parent becomes a leaf again and takes its own decision as value. Parents come first, so a cut
// also spares the walk everything below it. `c` dangles after the cut and must not be used there.
void GrowNode::removeSame() {
  preOrder(*this, [](GrowNode& node) {
    if (!node.hasChildren()) return false;
    for (int side = 0; side < 2; ++side) {
      const GrowNode* c = node.child(side);
      if (c != nullptr && c->count == node.count) {
        node.cut();
        node.value = node.bestDec();
        return false;
      }
    }
    return true;
  });
}

void GrowNode::collectLeafNodes(std::vector<GrowNode*>& leaves) {
  preOrder(*this, [&](GrowNode& node) {
    if (!node.hasChildren()) leaves.push_back(&node);
    return true;
  });
}

std::vector<int> GrowNode::sortGroupsAccSize() const {
  std::vector<int> order(numClasses_);
  std::iota(order.begin(), order.end(), 0);
  // Stability keeps classes of equal count in index order: counts {2, 5, 5} give 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  return order;
}

bool GrowNode::savePopn(std::span<Count> buffer, std::size_t& pos) const {
  bool room = true;
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode& node) {
    // The min keeps the unsigned subtraction from wrapping when `pos` is already past the end. The
    // check covers a whole node, so none is written in part.
    if (!room || buffer.size() - std::min(pos, buffer.size()) < node.counts.size() + 2) {
      room = false;
      return false;
    }
    buffer[pos++] = node.count;
    buffer[pos++] = node.appliedCount;
    for (const Count c : node.counts) buffer[pos++] = c;
    return true;
  });
  return room;
}

// The buffer carries no shape, so the tree must have the same nodes as when it was saved. On
// false, the nodes already visited keep their loaded counts.
bool GrowNode::loadPopn(std::span<const Count> buffer, std::size_t& pos) {
  bool room = true;
  preOrder(*this, [&](GrowNode& node) {
    if (!room || buffer.size() - std::min(pos, buffer.size()) < node.counts.size() + 2) {
      room = false;
      return false;
    }
    node.count = buffer[pos++];
    node.appliedCount = buffer[pos++];
    for (Count& c : node.counts) c = buffer[pos++];
    return true;
  });
  return room;
}

// Besides answering, this sets the node's value, and on 0 it drops the test, so the node stays a
// leaf.
int GrowNode::isImpure() {
  const TreeOptions& o = context_.options;
  value = bestDec();
  // Depth counts from 0: with GrowthMaxDepth 3, nodes at depth 2 stop, leaving three levels. An
  // empty node stops here too, which keeps the divisions by `count` below from dividing by zero.
  bool stop = count < o.GrowthMinNodeSize || count == 0 || depth + 1 == o.GrowthMaxDepth ||
              (parent_ != nullptr && count == parent_->count);
  if (!stop && o.Classification != 0) {
    const float share =
        static_cast<float>(counts[static_cast<int>(value)]) / static_cast<float>(count);
    stop = share >= o.GrowthMinPurity || entropy(count, counts.data()) == 0.0;
  }
  if (!stop && o.Regression != 0 && parent_ != nullptr) {
    stop = parent_->sum / static_cast<double>(parent_->count) == sum / static_cast<double>(count);
  }
  if (stop) {
    deleteSolution();
    return 0;
  }
  return 1;
}

// A null result tells the caller that the walk ends at this node.
GrowNode* GrowNode::applyTest(float v) const {
  if (!hasChildren_ || !test) return nullptr;
  return test->apply(v) ? children_[0].get() : children_[1].get();
}

int GrowNode::expand() {
  // isImpure has to run first, since it may drop the test that is checked next.
  if (isImpure() == 0 || !test) return -3;
  makeChildren();
  numChildren = 2;
  for (int side = 0; side < 2; ++side) {
    children_[side] = std::make_unique<GrowNode>(numClasses_, classIndex_, context_, this);
    // The side number is only an initial value; isImpure replaces it with bestDec.
    children_[side]->value = static_cast<float>(side);
  }
  return 0;
}

// The leaves of one depth that keep a test get their children. A leaf deeper than the level fails
// the call: each inner node on the way back up to this one names the child it came from, the
// deepest first.
int GrowNode::expandLevel(int level, std::vector<GrowNode*>& next) {
  int result = 0;
  preOrder(*this, [&](GrowNode& node) {
    if (result != 0 || node.hasChildren()) return result == 0;
    if (node.depth > level) {
      result = -2;
      for (const GrowNode* at = &node; at != this && at->parent_ != nullptr; at = at->parent_) {
        const int side = at->parent_->child(0) == at ? 0 : 1;
        std::cerr << "Error: expandLevel for child " << side << " failed \n";
      }
    } else if (node.depth == level && node.test && node.expand() == 0) {
      next.push_back(node.child(0));
      next.push_back(node.child(1));
    }
    // Stopping here keeps the walk out of children just made, whose depth of level + 1 would
    // otherwise be reported as an error.
    return false;
  });
  return result;
}

// Natural logarithm, so counts {2, 2} give about 0.693. An n equal to the parent's count gives 0
// without a look at the classes.
double GrowNode::entropy(Count n, const Count* c) const {
  if ((parent_ != nullptr && n == parent_->count) || n == 0) return 0.0;
  float e = 0.0F;
  for (int k = 0; k < numClasses_; ++k) {
    const auto p = static_cast<float>(static_cast<double>(c[k]) / static_cast<double>(n));
    // Empty classes are skipped because 0 times log 0 would turn the sum into NaN.
    if (p > 0.0F) e = static_cast<float>(e - p * std::log(static_cast<double>(p)));
  }
  return e;
}

// Higher is better under every index, so errors and impurities come back negated. The side sizes
// come from L and R, and the sums matter only for regression.
double GrowNode::splitCost(const Count* L, const Count* R, double sumL, double sumR, double sqL,
                           double sqR) const {
  const TreeOptions& o = context_.options;
  double nL = 0.0;
  double nR = 0.0;
  for (int k = 0; k < numClasses_; ++k) {
    nL += static_cast<double>(L[k]);
    nR += static_cast<double>(R[k]);
  }
  if (nL == 0.0 || nR == 0.0) return kNoSplit;
  const double n = nL + nR;
  if (o.Regression != 0) {
    const double mL = sumL / nL;
    const double mR = sumR / nR;
    const double eL = ((sqL + nL * mL * mL - 2.0 * mL * sumL) / nL) * nL;
    const double eR = ((sqR + nR * mR * mR - 2.0 * mR * sumR) / nR) * nR;
    // Targets {1, 3} against {5} have squared errors 2 and 0, giving -2 / 3; a perfect split gives
    // 0.
    return -(eL + eR) / n;
  }
  switch (o.SplitIndex) {
    case 0: {
      double gL = 0.0;
      double gR = 0.0;
      for (int k = 0; k < numClasses_; ++k) {
        const double pL = static_cast<double>(L[k]) / nL;
        const double pR = static_cast<double>(R[k]) / nR;
        gL += pL * (1.0 - pL);
        gR += pR * (1.0 - pR);
      }
      // L = {4, 0} and R = {1, 3} have impurities 0 and 0.375, giving -(4 * 0.375) / 8 = -0.1875.
      return -(nL * gL + nR * gR) / n;
    }
    case 1:
    case 3: {
      double s = 0.0;
      for (int k = 0; k < numClasses_; ++k) {
        s += std::fabs(static_cast<double>(L[k]) / nL - static_cast<double>(R[k]) / nR);
      }
      // For the same sides s = 0.75 + 0.75 = 1.5, so index 1 gives about 0.141 and index 3 gives
      // 0.75.
      return o.SplitIndex == 1 ? 0.25 * s * s * nL * nR / n / n : 2.0 * s * nL * nR / n / n;
    }
    case 4: {
      // The gain is measured from the node's own counts, so L and R together must add up to them.
      // Both sides are non-empty by now, which keeps the divisor above 0.
      const double h = entropy(count, counts.data());
      const double hL = entropy(static_cast<Count>(nL), L);
      const double hR = entropy(static_cast<Count>(nR), R);
      const double split = -((nL / n) * std::log(nL / n) + (nR / n) * std::log(nR / n));
      return (h - (nL * hL + nR * hR) / n) / split;
    }
    default:
      return 0.0;
  }
}

namespace {

// Whether a candidate of `score` on f beats the node's test.
bool beats(const Test* test, double score, const Feature& f) {
  // An equal score goes to the lower feature number, so the order in which features are tried does
  // not decide between them. Within one feature the earlier candidate stays.
  return test == nullptr || score > test->score() ||
         (score == test->score() && f.number < test->feature().number);
}

double weighted(double v, const Feature& f) { return f.weight > 0.0F ? v / f.weight : kNoSplit; }

}  // namespace

// The best split so far has two children; the core keeps what its left side holds.
void GrowNode::keepLeftSide(const Count* L, double sumL, double sqL) {
  numChildren = 2;
  if (!core) return;
  if (context_.options.Classification != 0) {
    core->leftCount = std::accumulate(L, L + numClasses_, Count{0});
    // A non-empty leftClassCounts must already have room for every class; an empty one is left
    // alone.
    if (!core->leftClassCounts.empty()) {
      std::copy(L, L + numClasses_, core->leftClassCounts.begin());
    }
  } else {
    core->leftCount = L[0];
    core->leftSum = sumL;
    core->leftSqSum = sqL;
  }
}

int GrowNode::evaluateSplit(const Feature& f, float threshold, const Count* L, const Count* R,
                            double sumL, double sumR, double sqL, double sqR) {
  const double v = splitCost(L, R, sumL, sumR, sqL, sqR);
  // Tested before weighting, because dividing by the weight would change the marker value and it
  // would no longer compare equal.
  if (v == kNoSplit) return 0;
  const double score = weighted(v, f);
  if (!beats(test.get(), score, f)) return 0;
  test = std::make_unique<Test>(f, threshold, context_.budget, score);
  keepLeftSide(L, sumL, sqL);
  return 1;
}

int GrowNode::evaluateSubset(const Feature& f, const Set& s, const Count* L, const Count* R,
                             double sumL, double sumR, double sqL, double sqR) {
  const double v = splitCost(L, R, sumL, sumR, sqL, sqR);
  if (v == kNoSplit) return 0;
  const double score = weighted(v, f);
  if (!beats(test.get(), score, f)) return 0;
  test = std::make_unique<Test>(f, s, context_.budget, score);
  keepLeftSide(L, sumL, sqL);
  return 1;
}

namespace {

Set setOf(const std::vector<int>& categories) {
  Set set;
  for (const int c : categories) set.insert(c);
  return set;
}

// The state of a subset search: side 0 holds the categories of `in`.
struct SubsetSearch {
  GrowNode& node;
  const CategFtr& f;
  std::vector<std::vector<Count>>& catClass;
  const double* catSum;
  const double* catSq;
  std::vector<Count> L, R;
  double sumL, sumR, sqL, sqR;
  std::vector<int> in;

  // Shifts one category's records between the sides, keeping L + R constant. `in` is left to the
  // caller, which must update it in step.
  void move(int c, bool toLeft) {
    const int sign = toLeft ? 1 : -1;
    for (std::size_t k = 0; k < L.size(); ++k) {
      L[k] += sign * catClass[c][k];
      R[k] -= sign * catClass[c][k];
    }
    if (catSum != nullptr) {
      sumL += sign * catSum[c];
      sumR -= sign * catSum[c];
      sqL += sign * catSq[c];
      sqR -= sign * catSq[c];
    }
  }

  // Every subset holding the last category, but not all, in the order of trying each category
  // first on side 1 and then on side 0.
  void enumerate(int pos, int last) {
    // A set and its complement are the same split, so the last category stays on side 0 and half
    // the subsets suffice. With 3 categories the order is {2}, {1, 2}, {0, 2}; the full set is
    // skipped since it leaves side 1 empty.
    if (pos == last) {
      if (std::ssize(in) != last + 1) {
        node.evaluateSubset(f, setOf(in), L.data(), R.data(), sumL, sumR, sqL, sqR);
      }
      return;
    }
    enumerate(pos + 1, last);
    in.push_back(pos);
    move(pos, true);
    enumerate(pos + 1, last);
    // Counts and `in` must be back as they were on entry, because the caller goes on from them.
    move(pos, false);
    in.pop_back();
  }

  // Adds to side 0, turn by turn, the category that most improves on the best value so far. When
  // none does, the sides swap and a second pass tries moving categories the other way. Each
  // accepted move strictly raises bestValue, so the search ends.
  void greedy() {
    constexpr int kHole = -2147483647 - 1;
    std::vector<int> out(catClass.size());
    std::iota(out.begin(), out.end(), 0);
    std::vector<int> best;
    bool haveBest = false;
    // Whether side 0 now holds the complement of the best set: the sides swap at every turn.
    bool flipped = false;
    // Below every split value: those of large regression targets lie far below -2^31.
    double bestValue = -std::numeric_limits<double>::infinity();
    int pass = 0;
    int moves = 0;
    int d = 1;
    int e = 0;
    for (;;) {
      if (pass > 1) break;
      moves += d != 0 ? 1 : -1;
      int bestPos = -1;
      for (int i = static_cast<int>(out.size()) - 1; i >= 0; --i) {
        const int c = out[i];
        if (c == kHole) continue;
        out[i] = kHole;
        in.push_back(c);
        move(c, true);
        // Trials are scored without touching the node's test; only the final set competes for it.
        const double v = node.splitCost(L.data(), R.data(), sumL, sumR, sqL, sqR);
        if (v != kNoSplit && v > bestValue) {
          bestValue = v;
          best = in;
          haveBest = true;
          flipped = false;
          bestPos = i;
        }
        move(c, false);
        in.pop_back();
        out[i] = c;
      }
      if (bestPos >= 0) {
        const int c = out[bestPos];
        out[bestPos] = out.back();
        out.pop_back();
        in.push_back(c);
        move(c, true);
        continue;
      }
      if (haveBest) flipped = !flipped;
      d = e;
      e = 1 - e;
      std::swap(in, out);
      std::erase(in, kHole);
      std::swap(L, R);
      std::swap(sumL, sumR);
      std::swap(sqL, sqR);
      ++pass;
      // In the first pass `moves` also counts the turn that found nothing, so 2 or less means at
      // most one category was taken. Taking that one back would only empty its side.
      if (moves <= 2) break;
    }
    // The best set goes to the node with the running counts and sums of its own side.
    if (!haveBest) return;
    // After an odd number of swaps since the best set was found, its records are counted in R, so
    // the two sides are passed exchanged.
    if (flipped) {
      node.evaluateSubset(f, setOf(best), R.data(), L.data(), sumR, sumL, sqR, sqL);
    } else {
      node.evaluateSubset(f, setOf(best), L.data(), R.data(), sumL, sumR, sqL, sqR);
    }
  }
};

}  // namespace

// On entry L must hold none of the categories' records and R all of them, as the search starts
// with an empty set on side 0. It works on copies, so the caller's arrays stay unchanged. catSum
// and catSq are given together or both null.
void GrowNode::findSubset(const CategFtr& f, std::vector<std::vector<Count>>& catClass, Count* L,
                          Count* R, double sumL, double sumR, double sqL, double sqR,
                          const double* catSum, const double* catSq) {
  const int setSize = f.size();
  if (setSize <= 1) return;
  SubsetSearch search{*this,
                      f,
                      catClass,
                      catSum,
                      catSq,
                      std::vector<Count>(L, L + numClasses_),
                      std::vector<Count>(R, R + numClasses_),
                      sumL,
                      sumR,
                      sqL,
                      sqR,
                      {}};
  const TreeOptions& o = context_.options;
  // A set smaller than MaxCategSize is enumerated whatever the strategy. With MaxCategSize 10 and
  // strategy 0, 24 categories are still enumerated and 25 go to the greedy search.
  const bool enumerate =
      setSize < o.MaxCategSize || (o.SubsetStrat == 0 && setSize <= kMostEnumeratedCategories);
  if (enumerate) {
    const int last = setSize - 1;
    search.in.push_back(last);
    search.move(last, true);
    search.enumerate(0, last);
  } else if (o.SubsetStrat == 0 || o.SubsetStrat == 1) {
    search.greedy();
  }
}

}  // namespace zor::tree
