// Version-6 tree files: the text that the tree training tool writes, read into plain structures
// and written out as a PMML TreeModel document of this system's own.
//
// The reader takes whole lines, of any length, and checks every line it uses: counts must be
// numbers and agree with what follows, and a file that does not fit fails with message 8641 and the
// number of the line reached; the figures of a test run, which hold no tree, fail with 8677.
// Neither reading nor writing nor destroying recurses over the tree.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/messages/return_code.h"
#include "anacore/xml/markup_writer.h"
#include "engines/tree/feature.h"

namespace zor::tree {

struct TREENODE {
  enum TestKind { kNoTest = 0, kInSet = 1, kBelow = 2 };

  TREENODE() = default;
  TREENODE(const TREENODE&) = delete;
  TREENODE& operator=(const TREENODE&) = delete;
  ~TREENODE();

  std::string label;  // The class label, or the value of a regression tree.
  std::string splitAttribute;
  int testKind = kNoTest;
  double threshold = 0.0;
  std::vector<std::string> values;
  int points = 0;
  int numChildren = 0;
  std::unique_ptr<TREENODE> left;  // The side where the test holds.
  std::unique_ptr<TREENODE> right;
  std::vector<int> distribution;  // Per class, the records of the node.
};

struct TREE {
  // Kinds of trees, and of features.
  enum Type { kUnknown = 0, kClassification = 1, kRegression = 2 };
  enum FeatureType { kCategorical = 1, kContinuous = 2, kClassField = 3, kTarget = 4 };

  int type = kUnknown;
  int numClasses = 0;
  std::vector<std::string> classLabels;
  std::vector<std::string> featureNames;
  std::vector<int> featureTypes;
  // Per feature: whether training took a missing value for a category of its own, which the
  // file lists as the marker "" among the feature's categories.
  std::vector<bool> missingIsCategory;
  std::unique_ptr<TREENODE> root;
  std::string modelName = "none";
};

inline constexpr std::string_view kPrunedTreeLabel = "ZORSLIQLABEL___  pruned.tree";
inline constexpr std::string_view kUnprunedTreeLabel = "ZORSLIQLABEL___ unpruned.tree";
inline constexpr std::string_view kModelNameKeyword = "ZOR-CLASSIFICATION-RESULTS";
// The label of the figures of a run; a test run writes them alone, without a tree.
inline constexpr std::string_view kStatisticsLabel = "ZORSLIQLABEL___ tree-stats";

// The tree under `label`, with the model name. Nothing when the file does not fit; the message is
// raised.
std::optional<TREE> LoadTree(std::istream& in, std::string_view label);

// An attribute of a tree file, with the type its block gives it, a number of FtrType.
struct TreeAttribute {
  std::string name;
  int type = Continuous;

  // The field that the tree predicts, a class or a value.
  bool predicted() const { return type == Classification || type == Regression; }
  // Whether its values are categories.
  bool categorical() const { return type == Categorical || type == Classification; }
};

// The attributes of the tree under `label`, as far as its attribute blocks can be read; none when
// the file holds no such tree. Raises no message.
std::vector<TreeAttribute> treeAttributes(std::istream& in, std::string_view label);

// Writes the tree as a PMML document. A regression tree is written too, but raises 8666.
ReturnCode printTreeXML(ZORUXMLostream& out, const TREE& tree);

// Reads the tree from an open file and writes the document.
ReturnCode workXML(std::istream& in, ZORUXMLostream& out);

}  // namespace zor::tree
