#include <fstream>

#include "anacore/messages/message_service.h"
#include "anacore/text/files.h"
#include "anacore/xml/pmml.h"
#include "engines/tree/feature.h"
#include "engines/tree/legacy/v6_tree.h"
#include "engines/tree/messages.h"
#include "engines/tree/tree_engine.h"

namespace zor::tree {
namespace {

bool isClassField(int type) { return type == TREE::kClassField || type == TREE::kTarget; }

void printDataDictionaryXML(ZORUXMLostream& out, const TREE& tree) {
  for (std::size_t f = 0; f < tree.featureNames.size(); ++f) {
    const int type = tree.featureTypes[f];
    const bool categorical = type == TREE::kCategorical || type == TREE::kClassField;
    out.startElem("DataField")
        .writeAttr("name", tree.featureNames[f])
        .writeAttr("optype", categorical ? "categorical" : "continuous");
    // A tree sends a missing value where training sent it only when the model knows that the
    // field had missing values among its categories.
    if (f < tree.missingIsCategory.size() && tree.missingIsCategory[f]) {
      out.startElem("Value").writeAttr("value", kMissingCategory).endElem();
    }
    out.endElem();
  }
}

void printMiningFieldsXML(ZORUXMLostream& out, const TREE& tree) {
  for (std::size_t f = 0; f < tree.featureNames.size(); ++f) {
    out.startElem("MiningField")
        .writeAttr("name", tree.featureNames[f])
        .writeAttr("usageType", isClassField(tree.featureTypes[f]) ? "predicted" : "active")
        .endElem();
  }
}

// The predicate of a left child is its parent's test; every other node holds True.
void printNodePredicatsXML(ZORUXMLostream& out, const TREENODE* owner) {
  if (owner == nullptr) {
    out.startElem("True").endElem();
    return;
  }
  if (owner->testKind == TREENODE::kBelow) {
    out.startElem("Predicate")
        .writeAttr("field", owner->splitAttribute)
        .writeAttr("operator", "lessThan")
        .writeAttr("value", owner->threshold)
        .endElem();
    return;
  }
  if (owner->values.empty()) return;
  const bool compound = owner->values.size() > 1;
  if (compound) out.startElem("CompoundPredicate").writeAttr("booleanOperator", "or");
  for (const std::string& value : owner->values) {
    out.startElem("Predicate")
        .writeAttr("field", owner->splitAttribute)
        .writeAttr("operator", "equal")
        .writeAttr("value", value)
        .endElem();
  }
  if (compound) out.endElem();
}

void printNodeScoreDistrXML(ZORUXMLostream& out, const TREENODE& node, const TREE& tree) {
  for (int c = 0; c < tree.numClasses; ++c) {
    out.startElem("ScoreDistribution")
        .writeAttr("value", tree.classLabels[c])
        .writeAttr("recordCount", node.distribution[c])
        .endElem();
  }
}

// The nodes in pre-order, each Node element around its children's.
void printNodeXML(ZORUXMLostream& out, const TREE& tree) {
  struct Step {
    const TREENODE* node;  // Null: the end of a Node element.
    const TREENODE* predicateOwner;
  };
  std::vector<Step> steps{{tree.root.get(), nullptr}};
  while (!steps.empty()) {
    const Step step = steps.back();
    steps.pop_back();
    if (step.node == nullptr) {
      out.endElem();
      continue;
    }
    const TREENODE& node = *step.node;
    out.startElem("Node").writeAttr("score", node.label).writeAttr("recordCount", node.points);
    printNodePredicatsXML(out, step.predicateOwner);
    if (tree.type == TREE::kClassification) printNodeScoreDistrXML(out, node, tree);
    steps.push_back({nullptr, nullptr});
    if (node.numChildren == 2 && node.left && node.right) {
      steps.push_back({node.right.get(), nullptr});
      steps.push_back({node.left.get(), &node});
    }
  }
}

}  // namespace

ReturnCode printTreeXML(ZORUXMLostream& out, const TREE& tree) {
  ReturnCode rc = kDone;
  out.writeXMLdecl();
  out.startElem("PMML").writeAttr("version", kPmmlVersion);
  out.startElem("Header").writeAttr("copyright", copyrightNotice());
  out.startElem("Application")
      .writeAttr("name", kApplicationName)
      .writeAttr("version", kApplicationVersion)
      .endElem();
  out.endElem();
  // The document is written all the same, but a classification library cannot use it.
  if (tree.type != TREE::kClassification) rc = miningError(msg::kRegressionTree);
  out.startElem("DataDictionary");
  printDataDictionaryXML(out, tree);
  out.endElem();
  out.startElem("TreeModel").writeAttr("modelName", tree.modelName);
  out.startElem("MiningSchema");
  printMiningFieldsXML(out, tree);
  out.endElem();
  if (tree.root) printNodeXML(out, tree);
  if (!out.flushPendingStuff()) rc = kError;
  return rc;
}

ReturnCode workXML(std::istream& in, ZORUXMLostream& out) {
  const std::optional<TREE> tree = LoadTree(in, kPrunedTreeLabel);
  if (!tree) return kError;
  return printTreeXML(out, *tree);
}

}  // namespace zor::tree

zor::ReturnCode zorTreeClassConvertV6XML(const char* v6File, const char* xmlFile) {
  using namespace zor;
  std::ifstream in(v6File);
  if (!in) return miningError(tree::msg::kFileNotOpened, v6File, "zorTreeClassConvertV6XML");
  std::ofstream out(xmlFile, std::ios::out | std::ios::trunc);
  if (!out) return miningError(tree::msg::kFileNotOpened, xmlFile, "zorTreeClassConvertV6XML");
  ZORUXMLostream writer(out);
  const ReturnCode rc = tree::workXML(in, writer);
  out.close();
  // A text that no model can hold was named by the writer, and that is why the document is not
  // whole; any other failure is the system's, which may also have stopped the document short.
  if (writer.refusedText()) return kError;
  if (!out) return miningError(tree::msg::kConvertedNotWritten, xmlFile, systemReason());
  return rc;
}
