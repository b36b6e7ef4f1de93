// Pruning, the tree file's node section, the rule listing, the value distributions and the walk of
// a record: the node operations that come after growth.
#include <algorithm>
#include <cmath>
#include <string>

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "engines/tree/messages.h"
#include "engines/tree/training/distributions.h"
#include "engines/tree/training/grow_node.h"
#include "engines/tree/training/messages.h"
#include "engines/tree/training/node_core.h"
#include "engines/tree/tree_numbers.h"

namespace zor::tree {
namespace {

// Given to a child that holds all of its parent's records. The parent's split then loses to its
// leaf unless the leaf's own length is greater still.
constexpr float kNeverBeaten = 2147483648.0F;
// The longest line of a tree file, as the tool has always read them.
constexpr std::size_t kMaxLine = 1999;

// A factor near 0 makes the error pass the largest float: it is then infinite, as the error is
// beyond every length.
float scaledError(float e, double pruneFactor) {
  // A factor of 0 or less is not divided by; the error is multiplied by 2^31 instead. A small
  // factor makes errors dear and so keeps more splits: an error of 3 counts as 6 with factor 0.5,
  // but as 1 with factor 3.
  return narrowToFloat(pruneFactor > 0.0 ? e / pruneFactor : e * 2147483648.0);
}

// A regression node's squared error about v, in units of the variance of the tree's targets: the
// code lengths of leaves and tests are numbers of no unit, so an error in the target's own unit
// would make the pruned tree depend on whether the target is given in metres or in millimetres,
// and beyond targets of about 1e18 it would pass the largest float.
float squaredError(const GrowNode& node, float v) {
  const auto n = static_cast<double>(node.count);
  const auto value = static_cast<double>(v);
  // The sum of (y - v)² multiplied out, so that count, sum and sqSum are enough and no record is
  // read again. For targets 1 and 3 about v = 2 it is 10 + 8 - 16 = 2.
  const double e = node.sqSum + n * value * value - 2.0 * value * node.sum;
  return static_cast<float>(e / node.context().errorUnit);
}

// The price of naming a test. A categorical one costs the natural logarithm of its feature's entry
// in subsetCounts, which is indexed by feature as in the result of countSubsets, and at least 1:
// an entry of 20 costs about 3.0, an entry of 2 is raised from 0.69 to 1.
float testCost(const Test& test, const int* subsetCounts, float parCost) {
  if (test.feature().type == Continuous) return parCost;
  if (test.feature().type != Categorical) return 0.0F;
  const double l = std::log(static_cast<double>(subsetCounts[test.feature().index]));
  // An entry of 0 gives minus infinity and a negative one NaN; both end up as 1.
  return static_cast<float>(std::isnan(l) || l < 1.0 ? 1.0 : l);
}

}  // namespace

// The structural part of a leaf's length. Outside algorithms 0 and 1 a leaf is free and only its
// error counts.
float GrowNode::leafCost() const {
  switch (context_.options.PruningAlg) {
    case 0:
      return 1.0F;
    case 1:
      return 2.0F;
    default:
      return 0.0F;
  }
}

// The structural part of a split, to be compared with leafCost. Algorithms 0 and 1 charge the same
// base as for a leaf plus the test, algorithm 3 charges ln 3 plus the test, and the remaining ones
// nothing, so that there the errors alone decide.
float GrowNode::nonLeafCost(const int* subsetCounts) const {
  const float sol = test ? testCost(*test, subsetCounts, context_.options.ParCost) : 0.0F;
  switch (context_.options.PruningAlg) {
    case 0:
      return sol + 1.0F;
    case 1:
      return sol + 2.0F;
    case 3:
      return static_cast<float>(std::log(3.0) + sol);
    default:
      return 0.0F;
  }
}

// The error of the node's own decision. Each present class other than the decided one adds its
// count times the cost of taking it for class j. With counts 5, 3, 2, decision 0 and unit costs
// the error is 5 before scaling.
float GrowNode::info() const {
  float e = 0.0F;
  if (context_.options.Classification != 0) {
    const int j = static_cast<int>(value);
    for (int k = 0; k < numClasses_; ++k) {
      if (k != j && present[k] != 0) {
        e = static_cast<float>(e + static_cast<double>(counts[k]) * context_.cost->val(k, j));
      }
    }
  } else {
    e = squaredError(*this, value);
  }
  return scaledError(e, context_.options.PruneFactor);
}

// The same error as info, but measured with the parent's decision: what this node's records would
// cost if the node gave up its own value. partialMdlPruning uses it to price the removal of one
// child. The root has no parent and yields 0.
float GrowNode::partialError() const {
  if (parent_ == nullptr) return 0.0F;
  float e = 0.0F;
  if (context_.options.Classification != 0) {
    const int j = static_cast<int>(parent_->value);
    for (int k = 0; k < numClasses_; ++k) {
      if (k != j && present[k] != 0) {
        e = static_cast<float>(e + static_cast<double>(counts[k]) * context_.cost->val(k, j));
      }
    }
  } else {
    e = squaredError(*this, parent_->value);
  }
  return scaledError(e, context_.options.PruneFactor);
}

float GrowNode::leafLength() const { return leafCost() + info(); }

// Reads the length stored in each child, so the children must have been settled first; that is why
// both pruning methods work in post-order. A missing child adds nothing.
float GrowNode::completeLength(const int* subsetCounts) const {
  float total = 0.0F;
  for (const auto& c : children_) {
    if (c) total += c->length;
  }
  return total + nonLeafCost(subsetCounts);
}

// Chooses between leaf and split from the bottom up. The first callback settles nodes whose length
// does not depend on their children, the second compares the two lengths of the others. The return
// value is the length of the node on which it was called.
float GrowNode::fullMdlPruning(const int* subsetCounts) {
  postOrder(
      *this,
      [](GrowNode& node) {
        // The test for an empty node must come first, since an empty child of an empty parent also
        // has its parent's count. If a split sends 10 of 10 records one way, the full child gets
        // kNeverBeaten and the empty one 0.
        if (node.count == 0) {
          node.length = 0.0F;
        } else if (node.parent_ != nullptr && node.parent_->count == node.count) {
          node.length = kNeverBeaten;
        } else if (!node.hasChildren_ || (!node.children_[0] && !node.children_[1])) {
          node.length = node.leafLength();
        } else {
          return true;
        }
        return false;
      },
      [subsetCounts](GrowNode& node) {
        const float nl = node.completeLength(subsetCounts);
        const float ll = node.leafLength();
        // The split survives only when it is strictly shorter; a tie makes the node a leaf.
        if (ll > nl) {
          node.length = nl;
        } else {
          node.cut();
          node.length = node.leafLength();
        }
      });
  return length;
}

// Without keepNode a subtree may become a leaf; with it only one of the children may.
float GrowNode::partialMdlPruning(const int* subsetCounts, bool keepNode) {
  postOrder(
      *this,
      [keepNode](GrowNode& node) {
        if (node.count == 0) {
          node.length = 0.0F;
        } else if (node.parent_ != nullptr && node.parent_->count == node.count) {
          node.length = kNeverBeaten;
        } else if (!node.hasChildren_) {
          node.length = node.leafLength();
        } else if (!keepNode && node.deleted != 0) {
          // A node that is already marked is to be replaced by a leaf, so its subtree is not
          // weighed again and its length stays as it was.
          return false;
        } else {
          return true;
        }
        return false;
      },
      [subsetCounts, keepNode](GrowNode& node) {
        GrowNode* left = node.children_[0].get();
        GrowNode* right = node.children_[1].get();
        const float complete = node.completeLength(subsetCounts);
        // With one child missing there is no alternative to weigh, so the node takes its complete
        // length, without a comparison with the leaf.
        if (left == nullptr || right == nullptr) {
          node.length = complete;
          return;
        }
        const float cost = node.nonLeafCost(subsetCounts);
        // Dropping a child keeps the other child's length and prices the dropped records by this
        // node's decision. With lengths 6 on the left and 4 on the right, a left partial error of
        // 3 and a cost of 2, the complete length is 12 and noLeft is 9.
        const float noLeft = right->length + left->partialError() + cost;
        const float noRight = left->length + right->partialError() + cost;
        const float leaf = node.leafLength();
        float m = std::min({complete, noLeft, noRight});
        if (!keepNode) m = std::min(m, leaf);
        // m is a copy of one of the candidates, so exact comparison finds it again. The order of
        // the branches settles ties: leaf first, then dropping the left child, then the right one,
        // and the full split last.
        if (!keepNode && m == leaf) {
          node.cut();
          node.length = leaf;
        } else if (m == noLeft) {
          // The child is only marked here and keeps its subtree until restoreChildren turns it
          // into a leaf.
          left->deleted = 1;
          node.length = noLeft;
        } else if (m == noRight) {
          right->deleted = 1;
          node.length = noRight;
        } else {
          node.length = complete;
        }
      });
  return length;
}

// A child that pruning marked becomes a leaf with its parent's decision, and without a test, so
// that the tree file describes it as one.
void GrowNode::restoreChildren() {
  // Walking from the top means that marks deeper inside a marked child need no handling of their
  // own, as its subtree goes with the cut.
  preOrder(*this, [](GrowNode& node) {
    if (!node.hasChildren_) return false;
    for (auto& c : node.children_) {
      if (c && c->deleted != 0) {
        c->deleted = 0;
        c->value = node.value;
        c->cut();
      }
    }
    return true;
  });
}

// Only nodes with children are cut, so leaves below the limit remain. With a limit of 10 a split
// node of 9 records becomes a leaf and one of 10 stays.
void GrowNode::removeSmallNodes() {
  const int least = context_.options.PruneMinNodeSize;
  preOrder(*this, [least](GrowNode& node) {
    if (!node.hasChildren_) return false;
    if (node.count < least) {
      node.cut();
      return false;
    }
    return true;
  });
}

void GrowNode::removeDeepNodes() {
  const int deepest = context_.options.PruneMaxDepth;
  preOrder(*this, [deepest](GrowNode& node) {
    if (!node.hasChildren_) return false;
    // Equality is enough because the walk comes from above: a path that reaches this depth is cut
    // there, before anything deeper is visited.
    if (node.depth == deepest) {
      node.cut();
      return false;
    }
    return true;
  });
}

// Cuts nodes whose decided class already has a large enough share of the records. With an accuracy
// of 0.95 and 100 records, 96 of the decided class end the branch and 94 do not. Regression nodes
// have no such share and are left alone.
void GrowNode::removeOveraccNodes() {
  if (context_.options.Classification == 0) return;
  const float accuracy = context_.options.MaxNodeAccuracy;
  preOrder(*this, [accuracy](GrowNode& node) {
    if (!node.hasChildren_) return false;
    const int j = static_cast<int>(node.value);
    if (static_cast<float>(node.counts[j]) >= accuracy * static_cast<float>(node.count)) {
      node.cut();
      return false;
    }
    return true;
  });
}

int GrowNode::countLeaves() const {
  int leaves = 0;
  // preOrder takes a mutable node, hence the cast; the callback only reads. The other const walks
  // below cast for the same reason.
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode& node) {
    if (!node.hasChildren_) ++leaves;
    return true;
  });
  return leaves;
}

// Counts the inner nodes only: a tree with two splits and three leaves gives 2. Add countLeaves
// for the total.
int GrowNode::countNodes() const {
  int nodes = 0;
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode& node) {
    if (node.hasChildren_) ++nodes;
    return true;
  });
  return nodes;
}

// Every categorical test has a set of its own, so equal sets of two tests count twice.
std::vector<int> GrowNode::countSubsets(int numFeatures) const {
  std::vector<int> subsets(numFeatures, 0);
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode& node) {
    if (node.hasChildren_ && node.test && node.test->feature().type == Categorical) {
      const int a = node.test->feature().index;
      if (a >= 0 && a < numFeatures) ++subsets[a];
    }
    return true;
  });
  return subsets;
}

// Replaces a category set by its complement when that is shorter. Of 5 categories, the set {0, 1,
// 2} becomes {3, 4}; a set of exactly half the categories stays.
void GrowNode::restoreCategVals() {
  preOrder(*this, [](GrowNode& node) {
    if (!node.hasChildren_ || !node.test || node.test->feature().type != Categorical) return true;
    const Feature& f = node.test->feature();
    const int n = f.categorical().size();
    const auto k = static_cast<int>(node.test->set().elements().size());
    if (n - k < k) {
      Set complement;
      for (int c = 0; c < n; ++c) {
        if (!node.test->set().contains(c)) complement.insert(c);
      }
      node.test = std::make_unique<Test>(f, std::move(complement), node.context_.budget,
                                         node.test->score());
      // Child 0 takes the records that pass the test. The complement reverses the answer, so the
      // children must change places for the known categories to keep their routes.
      std::swap(node.children_[0], node.children_[1]);
    }
    return true;
  });
}

int GrowNode::print(std::ostream& out) const {
  const TreeOptions& o = context_.options;
  const HashTable* classes =
      o.Classification != 0 ? &context_.features[classIndex_]->categorical().table : nullptr;
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode& node) {
    // A marked node writes nothing although its parent has announced two children, so
    // restoreChildren must run before the tree is printed.
    if (node.deleted != 0) return false;
    if (classes != nullptr) {
      out << classes->lookup(static_cast<int>(node.value)) << '\n';
    } else {
      out << static_cast<double>(node.value) << '\n';
    }
    // readNodeHead finds these fields by their position among the tokens, not by the words. A word
    // added or removed here has to be matched by its indices.
    out << "points " << node.count << " error " << static_cast<double>(node.nodeMisses());
    if (classes == nullptr) {
      out << " sum " << node.sum << " sqSum " << node.sqSum;
    } else if (o.UseMode != 2) {
      out << " distribution ";
      for (const Count c : node.counts) out << c << " ";
    }
    // The reader expects two subtrees after every test, so a node that lacks its test or either
    // child is written as a leaf and the walk stops there.
    const bool split = node.hasChildren_ && node.test && node.children_[0] && node.children_[1];
    if (!split) {
      out << " children 0 \n";
      return false;
    }
    // The attribute name has a line to itself, as do labels and categories, because the reader
    // compares or converts whole lines and a name may contain blanks.
    out << " children 2 test \n" << node.test->feature().name << '\n';
    if (node.test->feature().type == Continuous) {
      out << " < " << static_cast<double>(node.test->threshold()) << '\n';
    } else {
      const auto& table = node.test->feature().categorical().table;
      out << " in " << node.test->set().elements().size() << '\n';
      for (const int c : node.test->set().elements()) out << table.lookup(c) << '\n';
    }
    return true;
  });
  // A stream keeps its failure state, so one check at the end covers all the writes above.
  return out ? 0 : kError;
}

namespace {

// Side 1 means that the test holds, which is the way to child 0; side 0 prints the opposite
// condition.
void printCondition(std::ostream& out, const Test& test, int side) {
  const Feature& f = test.feature();
  out << "( " << f.name << ":";
  if (f.type == Continuous) {
    out << (side != 0 ? " < " : " >= ") << static_cast<double>(test.threshold());
  } else if (f.type == Categorical) {
    out << (side != 0 ? " in " : " not in ") << " [";
    for (const int c : test.set().elements()) out << " " << f.categorical().table.lookup(c);
    out << " ]";
  }
  out << " )\n";
}

}  // namespace

// Writes one rule per leaf. The conditions are collected from the leaf up to the root and then
// reversed, so that the root's test opens the rule with "If". A tree that is a single leaf has no
// conditions and prints just its label.
void GrowNode::printRules(std::ostream& out) const {
  const HashTable* classes = context_.options.Classification != 0
                                 ? &context_.features[classIndex_]->categorical().table
                                 : nullptr;
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode& node) {
    if (node.hasChildren_) return true;
    // The path from the root, each condition with the side that leads here.
    std::vector<std::pair<const GrowNode*, int>> path;
    for (const GrowNode* at = &node; at->parent_ != nullptr; at = at->parent_) {
      path.emplace_back(at->parent_, at->parent_->children_[0].get() == at ? 1 : 0);
    }
    std::reverse(path.begin(), path.end());
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (!path[i].first->test) continue;
      out << (i == 0 ? "\tIf " : "\tand ");
      printCondition(out, *path[i].first->test, path[i].second);
    }
    out << (node.parent_ == nullptr ? "\tlabel = " : "\tthen ");
    if (classes != nullptr) {
      out << classes->lookup(static_cast<int>(node.value)) << '\n';
    } else {
      out << static_cast<double>(node.value) << '\n';
    }
    return false;
  });
}

namespace {

// Splits at blanks, tabs, square brackets and closing parentheses, and yields no empty tokens: "
// in 3" gives "in" and "3". The results are views, valid only as long as the line they were cut
// from.
std::vector<std::string_view> tokensOf(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t[])", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = line.find_first_of(" \t[])", start);
    // When no separator follows, end is npos; the length is then larger than the rest of the line
    // and substr stops at its end.
    tokens.push_back(line.substr(start, end - start));
    at = end == std::string_view::npos ? line.size() : end;
  }
  return tokens;
}

// The sums of a regression node, which the tree's finite targets keep finite.
std::optional<double> realNumber(std::string_view token) {
  const std::optional<double> value = zorStringToRealC(token);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// Thrown by the reading helpers and caught in readTree, which reports the place: 1 for the label,
// 2 for the counts, 3 for the attribute name, 4 for the test and 5 for a category.
struct BadTreeFile {
  const char* place;
};

std::string nextLine(std::istream& in, const char* place) {
  std::string line;
  // A missing line and one that is too long fail alike. The length is checked before the carriage
  // return is removed, so that character counts towards the limit.
  if (!std::getline(in, line) || line.size() > kMaxLine) throw BadTreeFile{place};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

// The node section of a tree file, read without recursion. Counts, labels, numbers of children
// and tests are checked against the tree's classes and features; a file that does not fit fails
// with 8404 and the place.
int GrowNode::readTree(std::istream& in, int useMode, bool resetCounts) {
  try {
    std::vector<GrowNode*> pending{this};
    while (!pending.empty()) {
      GrowNode& node = *pending.back();
      pending.pop_back();
      if (node.readNodeHead(in, useMode, resetCounts) == 0) continue;
      // readNodeTest has already reported an unknown attribute itself, so the error is passed on
      // without a second message.
      if (node.readNodeTest(in) != kDone) return kError;
      node.numChildren = 2;
      node.makeChildren();
      for (int side = 0; side < 2; ++side) {
        node.children_[side] =
            std::make_unique<GrowNode>(numClasses_, classIndex_, context_, &node);
      }
      // The right child is pushed first so that the left one is popped next, which is the order in
      // which print writes the subtrees.
      pending.push_back(node.children_[1].get());
      pending.push_back(node.children_[0].get());
    }
  } catch (const BadTreeFile& bad) {
    miningError(msg::kTreeFileOutOfForm, bad.place);
    return kError;
  }
  return kDone;
}

// A node's label line and its line of counts: the number of its children, 0 or 2.
Count GrowNode::readNodeHead(std::istream& in, int useMode, bool resetCounts) {
  const TreeOptions& o = context_.options;
  const std::string label = nextLine(in, "1");
  if (o.Classification != 0) {
    const int index =
        context_.features[classIndex_]->categorical().table.convert(label, HashTable::kInsert);
    if (index < 0 || index >= numClasses_) throw BadTreeFile{"1"};
    value = static_cast<float>(index);
  } else {
    const std::optional<float> predicted = treeFloat(label);
    if (!predicted) throw BadTreeFile{"1"};
    value = *predicted;
  }
  // The tokens are views of the line, which must outlive them.
  const std::string countsLine = nextLine(in, "2");
  const auto tokens = tokensOf(countsLine);
  const auto need = [&](std::size_t n) {
    if (tokens.size() < n) throw BadTreeFile{"2"};
  };
  const auto countAt = [&](std::size_t i) {
    need(i + 1);
    const auto v = wholeNumberOf(tokens[i]);
    if (!v || *v < 0) throw BadTreeFile{"2"};
    return static_cast<Count>(*v);
  };
  count = resetCounts ? 0 : countAt(1);
  // Checks the field again so that a malformed count is refused even when resetCounts leaves its
  // value unused.
  countAt(1);
  // From here on, at is the position of the word "children", with the number one token later. For
  // "points 10 error 2 distribution 7 3 children 0" and two classes it becomes 5 + 2 = 7, and the
  // number is token 8. Without a distribution it stays at 4.
  std::size_t at = 4;
  if (o.Classification == 0) {
    need(8);
    const auto s = realNumber(tokens[5]);
    const auto q = realNumber(tokens[7]);
    if (!s || !q) throw BadTreeFile{"2"};
    sum = resetCounts ? 0.0 : *s;
    sqSum = resetCounts ? 0.0 : *q;
    at = 8;
  } else if (useMode != 2) {
    for (int k = 0; k < numClasses_; ++k) {
      const Count c = countAt(5 + k);
      // modelCounts keeps the file's counts even when counts starts again from zero;
      // classifyVector chooses between the two by UseMode. Marking each class as present makes
      // info and partialError take it into account.
      modelCounts[k] = c;
      counts[k] = resetCounts ? 0 : c;
      present[k] = 1;
    }
    at = 5 + numClasses_;
  }
  const Count children = countAt(at + 1);
  if (children != 0 && children != 2) throw BadTreeFile{"2"};
  return children;
}

// The attribute and the threshold or category set of a node's test; -2 after message 8405 for an
// attribute that the tree does not know.
int GrowNode::readNodeTest(std::istream& in) {
  // Only the attributes before the class index are searched, so the class itself is not accepted
  // as a test attribute.
  const int numFeatures = classIndex_;
  const std::string name = nextLine(in, "3");
  const Feature* feature = nullptr;
  for (int f = 0; f < numFeatures && f < std::ssize(context_.features); ++f) {
    if (context_.features[f]->name == name) {
      feature = context_.features[f].get();
      break;
    }
  }
  if (feature == nullptr) {
    miningError(msg::kUnknownSplitField, name, "2");
    return kError;
  }
  const std::string splitLine = nextLine(in, "4");
  const auto split = tokensOf(splitLine);
  if (split.empty()) throw BadTreeFile{"4"};
  // The first token decides the kind of test, and the attribute's type must agree with it: a set
  // needs a categorical attribute, a threshold a continuous one.
  if (split[0].starts_with("in")) {
    const auto m = split.size() > 1 ? wholeNumberOf(split[1]) : std::nullopt;
    if (!m || *m < 0 || feature->type != Categorical) throw BadTreeFile{"4"};
    Set set;
    HashTable& table = const_cast<Feature*>(feature)->categorical().table;
    // A stated size larger than the number of lines left ends in nextLine, which throws when the
    // file runs out.
    for (long long i = 0; i < *m; ++i)
      set.insert(table.convert(nextLine(in, "5"), HashTable::kInsert));
    test = std::make_unique<Test>(*feature, std::move(set), context_.budget, 0.0);
  } else {
    const auto threshold = split.size() > 1 ? treeFloat(split[1]) : std::nullopt;
    if (!threshold || feature->type != Continuous) throw BadTreeFile{"4"};
    test = std::make_unique<Test>(*feature, *threshold, context_.budget, 0.0);
  }
  return kDone;
}

// The tree's attributes with the class one. A prune run counts them all in NumFields, as they
// stand in its tree file; without that the rows would reach one attribute beyond the last.
int GrowNode::distributionFeatures() const {
  const TreeOptions& o = context_.options;
  return o.LabelPresent != 0 || o.PruneTree != 0 ? o.NumFields : o.NumFields + 1;
}

bool TreeContext::WarnMemoryUsage() {
  // Reports the overrun once. Setting MemOverflow makes later calls return false while it stays
  // set, even if the use is still above the limit. Use exactly equal to BufSize does not count as
  // an overrun.
  if (options.MemOverflow != 0 || budget.used() <= options.BufSize) return false;
  miningWarning(msg::kMemoryWarning, std::to_string(options.BufSize),
                std::to_string(budget.used()));
  options.MemOverflow = 1;
  return true;
}

// Each table is checked against the budget once its list of rows, each row and each entry is made;
// a table whose building stops is released whole, the tables made before it stay.
int GrowNode::addDistr() {
  const int F = distributionFeatures();
  bool stopped = false;
  preOrder(*this, [&](GrowNode& node) {
    if (stopped) return false;
    // Tables from an earlier call are released first, so that their bytes are not charged twice.
    node.deleteDistr();
    // Row 0 takes all records of the node, and row c + 1 those of class c.
    node.distr_ = std::make_unique<Table>(node.numClasses_ + 1);
    context_.budget.add(node.tableBytes());
    const auto overBudget = [&] {
      if (!context_.WarnMemoryUsage()) return false;
      node.deleteDistr();
      stopped = true;
      return true;
    };
    if (overBudget()) return false;
    for (auto& row : *node.distr_) {
      row.reserve(F);
      context_.budget.add(node.rowBytes());
      // The row is counted directly after its charge, so that deleteDistr releases exactly the
      // rows that were charged if the building stops here.
      ++node.rowsMade_;
      // overBudget has destroyed the table being iterated when it returns true, so row is no
      // longer valid and the callback must return at once.
      if (overBudget()) return false;
      for (int f = 0; f < F; ++f) {
        const Feature& feature = *context_.features[f];
        const FeatureStats& stats = context_.stats[f];
        const bool categorical = feature.isCategory();
        const int n = categorical ? feature.categorical().size() : 10;
        if (categorical) {
          row.push_back(std::make_unique<Distribution>(n, context_.budget));
        } else {
          row.push_back(std::make_unique<ContDistribution>(
              narrowToFloat(stats.maxValue), narrowToFloat(stats.minValue), n, context_.budget));
        }
        if (overBudget()) return false;
      }
    }
    return true;
  });
  return stopped ? 0 : 1;
}

void GrowNode::deleteDistr() {
  if (!distr_) return;
  distr_.reset();
  // A table abandoned after two rows gives back the table's bytes and two rows, not the full set.
  context_.budget.release(tableBytes() + rowsMade_ * rowBytes());
  rowsMade_ = 0;
}

void GrowNode::addElem(std::span<const float> record) {
  if (!distr_) return;
  const TreeOptions& o = context_.options;
  const int F = distributionFeatures();
  int c = 1;
  if (o.Classification != 0) {
    // A record labelled class 2 goes to row 3. Without labels the node's own decision stands in
    // for the label.
    c = 1 + static_cast<int>(o.LabelPresent != 0 ? record[classIndex_] : value);
  }
  for (int f = 0; f < F; ++f) {
    // Without labels the record has no value for the last column, which is the class or target, so
    // the node's decision is entered there.
    const float x = o.LabelPresent == 0 && f == F - 1 ? value : record[f];
    const Feature& feature = *context_.features[f];
    const auto add = [&](int row) {
      Distribution& d = *(*distr_)[row][f];
      if (feature.isCategory()) {
        d.addCount(static_cast<int>(x));
      } else {
        // The cast relies on addDistr having made a ContDistribution for every attribute that
        // isCategory denies.
        static_cast<ContDistribution&>(d).addElem(x);
      }
    };
    add(0);
    // A label outside the known classes is still counted in row 0, but in no class row.
    if (c >= 1 && c <= o.NumClasses && c < std::ssize(*distr_)) add(c);
  }
}

void GrowNode::printDistr(std::ostream& out) const {
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode& node) {
    if (!node.distr_) return false;
    for (const auto& row : *node.distr_) {
      for (const auto& entry : row) entry->print(out);
    }
    out << '\n';
    return true;
  });
}

// Fills existing tables rather than making them, so addDistr must have run on a tree of the same
// shape. After the first failure no further entry is read.
bool GrowNode::readDistr(std::istream& in) {
  bool good = true;
  preOrder(*this, [&](GrowNode& node) {
    if (!good || !node.distr_) return false;
    for (auto& row : *node.distr_) {
      for (auto& entry : row) good = good && entry->read(in);
    }
    return good;
  });
  return good;
}

// Saves node by node in pre-order, then by row and attribute. loadDistr walks in the same order,
// so the two must change together.
void GrowNode::saveDistr(FlatDistributions& flat) const {
  preOrder(const_cast<GrowNode&>(*this), [&](GrowNode& node) {
    if (!node.distr_) return false;
    for (const auto& row : *node.distr_) {
      for (const auto& entry : row) entry->save(flat);
    }
    return true;
  });
}

bool GrowNode::loadDistr(FlatDistributions& flat) {
  bool good = true;
  preOrder(*this, [&](GrowNode& node) {
    if (!good || !node.distr_) return false;
    for (auto& row : *node.distr_) {
      for (auto& entry : row) good = good && entry->load(flat);
    }
    return good;
  });
  return good;
}

// Walks a record down to the leaves, following both branches where the tested value is missing.
// The caller must set value to the largest float, which marks that no leaf has answered yet, and
// provide numClasses_ entries in classCounts, which are added to and not cleared. The result is
// the first node where the walk stopped or had to branch.
const GrowNode* GrowNode::classifyVector(std::span<const float> record,
                                         std::span<const unsigned char> valid,
                                         std::vector<Count>& classCounts, float& value,
                                         bool countRecords) {
  const TreeOptions& o = context_.options;
  const auto contribute = [&](const GrowNode& leaf) {
    const auto& from = o.UseMode == 0 ? leaf.counts : leaf.modelCounts;
    for (int k = 0; k < numClasses_; ++k) classCounts[k] += from[k];
    if (value == 3.4028234663852886e+38F) {
      value = leaf.value;
      return;
    }
    // Two values near the largest float have a sum beyond it: their mean is then taken in double.
    const float sum = value + leaf.value;
    // Each further leaf is averaged with the result so far, so later leaves weigh more: 2, 4 and 8
    // give 3 and then 5.5, not the plain mean.
    value = static_cast<float>(std::isinf(sum) ? (static_cast<double>(value) + leaf.value) * 0.5
                                               : static_cast<double>(sum) * 0.5);
  };
  const GrowNode* end = nullptr;
  std::vector<std::pair<GrowNode*, int>> pending{{this, 1}};
  while (!pending.empty()) {
    auto [node, weight] = pending.back();
    pending.pop_back();
    for (;;) {
      if (countRecords) {
        if (o.LabelPresent != 0) {
          // Regression records are counted in entry 0, as they have no class.
          const int c = o.Classification != 0 ? static_cast<int>(record[classIndex_]) : 0;
          if (c >= 0 && c < numClasses_) ++node->counts[c];
        }
        ++node->count;
      }
      ++node->appliedCount;
      if (o.GenDistr != 0) {
        for (int w = 0; w < weight; ++w) node->addElem(record);
      }
      if (!node->hasChildren_ || !node->test) {
        contribute(*node);
        if (end == nullptr) end = node;
        break;
      }
      const int f = node->test->feature().index;
      // An empty valid span means that no value is missing.
      if (!valid.empty() && valid[f] == 0) {
        if (end == nullptr) end = node;
        GrowNode* first = node->children_[0].get();
        GrowNode* second = node->children_[1].get();
        if (first == nullptr && second == nullptr) contribute(*node);
        // The weight only decides how often a record enters the distributions; the counts rise by
        // one at each node visited. Starting from 1, the first child keeps 1 and the second gets
        // 0, so the record enters the distributions along one path only. The second child is
        // pushed first so that the first is walked first.
        if (second != nullptr) pending.emplace_back(second, weight > 1 ? weight / 2 : 0);
        if (first != nullptr) pending.emplace_back(first, weight > 1 ? weight / 2 : weight);
        break;
      }
      GrowNode* next = node->children_[node->test->apply(record) ? 0 : 1].get();
      // Where the chosen child is missing, the node answers with its own counts and value as a
      // leaf would.
      if (next == nullptr) {
        contribute(*node);
        if (end == nullptr) end = node;
        break;
      }
      node = next;
    }
  }
  return end;
}

}  // namespace zor::tree
