#include <iostream>
#include <limits>

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "engines/tree/feature.h"
#include "engines/tree/legacy/v6_tree.h"
#include "engines/tree/messages.h"
#include "engines/tree/tree_numbers.h"

namespace zor::tree {
namespace {

// The header lines between the label line and the classes line: command line, program version,
// file version, an empty line and the mode.
constexpr int kHeaderLines = 5;

std::optional<int> wholeNumber(std::string_view text) {
  const std::optional<long long> value = wholeNumberOf(text);
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<int> count(std::string_view text) {
  const auto value = wholeNumber(text);
  return value && *value >= 0 ? value : std::nullopt;
}

// Thrown to end the reading at the current line.
struct OutOfForm {};

class Reader {
 public:
  // A line ends at its line feed, and a carriage return before it is no part of it: files
  // written on other systems end their lines with both, and names and labels must match records.
  explicit Reader(std::istream& in) {
    for (std::string line; readLine(in, line);) {
      if (line.ends_with('\r')) line.pop_back();
      lines_.push_back(std::move(line));
    }
  }

  // The line after the current one.
  const std::string& next() {
    if (current_ >= lines_.size()) throw OutOfForm{};
    return lines_[current_++];
  }
  bool findLineStartingWith(std::string_view start) {
    for (current_ = 0; current_ < lines_.size();) {
      if (next().starts_with(start)) return true;
    }
    return false;
  }
  // The number of the last line read, counted from 1.
  std::size_t lineNumber() const { return current_; }

 private:
  std::vector<std::string> lines_;
  std::size_t current_ = 0;
};

template <typename T>
T check(std::optional<T> value) {
  if (!value) throw OutOfForm{};
  return *value;
}

void expect(bool condition) {
  if (!condition) throw OutOfForm{};
}

void readFeatures(Reader& reader, TREE& tree, int numFeatures) {
  for (int f = 0; f < numFeatures; ++f) {
    const std::string& name = reader.next();
    expect(!name.empty());
    const std::vector<std::string_view> kind = words(reader.next());
    expect(!kind.empty());
    int type = 0;
    switch (check(wholeNumber(kind[0]))) {
      case 0:
        type = TREE::kContinuous;
        break;
      case 1:
        type = TREE::kCategorical;
        break;
      case 2:
        type = TREE::kClassField;
        break;
      case 3:
        type = TREE::kTarget;
        break;
      default:
        throw OutOfForm{};
    }
    tree.featureNames.push_back(name);
    tree.featureTypes.push_back(type);
    tree.missingIsCategory.push_back(false);
    if (type == TREE::kContinuous || type == TREE::kTarget) {
      if (type == TREE::kTarget) tree.type = TREE::kRegression;
      continue;
    }
    expect(kind.size() >= 2);
    const int values = check(count(kind[1]));
    if (type == TREE::kClassField) {
      tree.type = TREE::kClassification;
      tree.classLabels.clear();
    }
    for (int v = 0; v < values; ++v) {
      const std::string& value = reader.next();
      if (type == TREE::kClassField) tree.classLabels.push_back(value);
      if (type == TREE::kCategorical && value == kMissingCategory) {
        tree.missingIsCategory.back() = true;
      }
    }
  }
  expect(tree.type != TREE::kUnknown);
  if (tree.type == TREE::kClassification) {
    // Every class is counted at every node, so the labels must be as many as the classes.
    expect(std::ssize(tree.classLabels) == tree.numClasses);
  }
}

int featureTypeOf(const TREE& tree, std::string_view name) {
  for (std::size_t f = 0; f < tree.featureNames.size(); ++f) {
    if (tree.featureNames[f] == name) return tree.featureTypes[f];
  }
  return 0;
}

// "points P … distribution c1 … ck … children N" for a classification tree; "points P error E sum
// S sqSum Q children N" for a regression tree.
void readCounts(const std::string& line, const TREE& tree, TREENODE& node) {
  const std::vector<std::string_view> tokens = words(line);
  expect(tokens.size() >= 2 && tokens[0] == "points");
  node.points = check(count(tokens[1]));
  std::size_t at = 2;
  if (tree.type == TREE::kClassification) {
    while (at < tokens.size() && tokens[at] != "distribution") ++at;
    expect(at + tree.numClasses < tokens.size());
    for (int c = 0; c < tree.numClasses; ++c)
      node.distribution.push_back(check(count(tokens[++at])));
    ++at;
  }
  while (at < tokens.size() && tokens[at] != "children") ++at;
  expect(at + 1 < tokens.size());
  node.numChildren = check(wholeNumber(tokens[at + 1]));
}

void readSplit(Reader& reader, const TREE& tree, TREENODE& node) {
  node.splitAttribute = reader.next();
  const int type = featureTypeOf(tree, node.splitAttribute);
  const std::string& test = reader.next();
  if (test.starts_with(" <")) {
    expect(type == TREE::kContinuous && test.size() > 3);
    node.testKind = TREENODE::kBelow;
    // Kept as written; the tree that reads the converted model rounds it to a float.
    const std::string_view threshold = std::string_view(test).substr(3);
    expect(treeFloat(threshold).has_value());
    node.threshold = check(zorStringToRealC(threshold));
    return;
  }
  const std::vector<std::string_view> tokens = words(test);
  expect(type == TREE::kCategorical && tokens.size() == 2 && tokens[0] == "in");
  node.testKind = TREENODE::kInSet;
  const int values = check(count(tokens[1]));
  for (int v = 0; v < values; ++v) node.values.push_back(reader.next());
}

// The nodes in pre-order: a node, its left subtree, its right subtree.
void readNodes(Reader& reader, TREE& tree) {
  tree.root = std::make_unique<TREENODE>();
  std::vector<TREENODE*> pending{tree.root.get()};
  while (!pending.empty()) {
    TREENODE* node = pending.back();
    pending.pop_back();
    node->label = reader.next();
    expect(!node->label.empty());
    readCounts(reader.next(), tree, *node);
    if (node->numChildren != 2) continue;
    readSplit(reader, tree, *node);
    node->left = std::make_unique<TREENODE>();
    node->right = std::make_unique<TREENODE>();
    pending.push_back(node->right.get());
    pending.push_back(node->left.get());
  }
}

// Whether the file holds the figures of a run and no tree at all, as a test run writes them: a
// file that is whole, but no model.
bool holdsFiguresAlone(Reader& reader) {
  return reader.findLineStartingWith(kStatisticsLabel) &&
         !reader.findLineStartingWith(kUnprunedTreeLabel);
}

}  // namespace

TREENODE::~TREENODE() {
  // Taken apart by rotation, so that no destructor runs inside another.
  for (auto* slot : {&left, &right}) {
    std::unique_ptr<TREENODE> current = std::move(*slot);
    while (current) {
      if (current->left) {
        std::unique_ptr<TREENODE> top = std::move(current->left);
        current->left = std::move(top->right);
        top->right = std::move(current);
        current = std::move(top);
      } else {
        current = std::move(current->right);
      }
    }
  }
}

std::vector<TreeAttribute> treeAttributes(std::istream& in, std::string_view label) {
  std::string line;
  const auto next = [&] {
    if (!readLine(in, line)) return false;
    if (line.ends_with('\r')) line.pop_back();
    return true;
  };
  bool found = false;
  while (!found && next()) found = line == label;
  for (int i = 0; found && i <= kHeaderLines; ++i) found = next();
  std::vector<TreeAttribute> attributes;
  if (!found) return attributes;
  const std::vector<std::string_view> sizes = words(line);
  const std::optional<int> features =
      sizes.size() == 4 && sizes[2] == "features" ? count(sizes[3]) : std::nullopt;
  for (int f = 0; features && f < *features; ++f) {
    if (!next()) return attributes;
    std::string name = line;
    if (!next()) return attributes;
    const std::vector<std::string_view> kind = words(line);
    const int type = kind.empty() ? -1 : wholeNumber(kind[0]).value_or(-1);
    if (type < 0) continue;
    attributes.push_back({std::move(name), type});
    if (!attributes.back().categorical()) continue;
    // The categories of the block follow it, one a line.
    const std::optional<int> values = kind.size() >= 2 ? count(kind[1]) : std::nullopt;
    if (!values) return attributes;
    for (int v = 0; v < *values; ++v) {
      if (!next()) return attributes;
    }
  }
  return attributes;
}

std::optional<TREE> LoadTree(std::istream& in, std::string_view label) {
  Reader reader(in);
  TREE tree;
  try {
    if (!reader.findLineStartingWith(label)) {
      // Inside a database server the error stream is nobody's: the line goes to the trace.
      ZORDTrace::trace(ZOR_Component::kMining, "tree file",
                       "Keyword line \"" + std::string(label) + "\" not found.");
      if (holdsFiguresAlone(reader)) {
        miningError(msg::kTestResultNoTree);
      } else {
        miningError(msg::kBadTreeFile, reader.lineNumber());
      }
      return std::nullopt;
    }
    for (int i = 0; i < kHeaderLines; ++i) reader.next();
    const std::vector<std::string_view> sizes = words(reader.next());
    expect(sizes.size() == 4 && sizes[0] == "classes" && sizes[2] == "features");
    tree.numClasses = check(count(sizes[1]));
    readFeatures(reader, tree, check(count(sizes[3])));
    reader.next();
    readNodes(reader, tree);
    if (reader.findLineStartingWith(kModelNameKeyword)) {
      try {
        tree.modelName = reader.next();
      } catch (const OutOfForm&) {
      }
    }
  } catch (const OutOfForm&) {
    miningError(msg::kBadTreeFile, reader.lineNumber());
    return std::nullopt;
  }
  return tree;
}

}  // namespace zor::tree
