// The tree kind: grows, prunes, tests and applies decision trees. The option text of the run
// (--options) is the tree training's option language.
#include <fstream>
#include <iostream>
#include <optional>

#include "anacore/messages/message_service.h"
#include "engines/tree/legacy/v6_tree.h"
#include "engines/tree/training/tree_training_run.h"
#include "zormine/messages.h"
#include "zormine/run_kinds.h"
#include "zormine/table_input.h"

namespace zor::tool {
namespace {

class TreeRun final : public MiningRun {
 public:
  ZORMiningParameters& parameters() override { return parameters_; }

  void addSettings(Settings& settings) override {
    addClassificationSettings(settings, parameters_);
    settings.add("TreeType", parameters_.cvTreeType,
                 "0 writes and reads the pruned tree, 1 the unpruned one; SQL scores the pruned");
    settings.add("ProduceDistributions", parameters_.cvProdDistributions,
                 "whether the value distributions of the nodes are written");
    settings.add("ProduceUnprunedTree", parameters_.cvProdUnprunedTree,
                 "whether the unpruned tree is written too");
    settings.add("MaxTreeDepth", parameters_.cvMaxTreeDepth, "the most levels; 0 for no limit");
    settings.add("Purity", parameters_.cvPurity,
                 "percent: a node whose largest class reaches it is not split; 0 for 100");
    settings.add("MinRecordsPerNode", parameters_.cvMinNbRecordsPerNode,
                 "a node with fewer records is not split; 0 for 5");
    settings.add("AttributeWeights", parameters_.cvAttributeWeights,
                 "one weight for each input column, in their order");
    settings.add("ErrorWeights", errorWeights_,
                 "a table of class label, class label and the cost of that mistake");
    settings.add("MemorySize", parameters_.cvMemorySize, "MiB for the tree; 0 for 64");
  }

  ReturnCode execute(const RunContext& context) override {
    parameters_.pcvClassField = context.target;
    parameters_.pcvInputFields = context.fields;
    if (parameters_.cvUseMode != ZOR_UseMode::kTraining) readAsTheTreeDoes();
    if (!errorWeights_.empty()) {
      parameters_.pcvErrorWeights = context.openTable(errorWeights_);
      if (parameters_.pcvErrorWeights == nullptr) return kError;
    }
    static constexpr const char* kModes[] = {"train", "test", "apply"};
    const std::vector<std::string> commandLine = {
        "zormine", "tree", kModes[static_cast<int>(parameters_.cvUseMode)], parameters_.pcvOptions};
    const tree::TreeRunEnd end =
        tree::runTreeTraining(parameters_, commandLine, parameters_.pcvOptions, std::cout);
    usageOnly_ = end.usageOnly;
    return end.status < 0 ? kError : kDone;
  }

  bool madeResult() const override { return !usageOnly_; }

 private:
  // Each column that the tree names is read as the tree's attribute is typed, whatever the
  // column's declared type, so that a value is the category or number that SQL makes of it.
  // A table that a tree is applied to often still holds the column that the tree predicts, the
  // table it was trained on above all. That column is no input of the tree, so it is not read.
  void readAsTheTreeDoes() {
    std::ifstream model(parameters_.pcvInputResultFile, std::ios::binary);
    const std::vector<tree::TreeAttribute> attributes = tree::treeAttributes(
        model, parameters_.cvTreeType == 1 ? tree::kUnprunedTreeLabel : tree::kPrunedTreeLabel);
    auto* table = dynamic_cast<ZORDataSourceInput*>(parameters_.pcvDataSourceInput);
    for (const tree::TreeAttribute& attribute : attributes) {
      if (attribute.predicted() && parameters_.cvUseMode == ZOR_UseMode::kApplication) {
        std::erase(parameters_.pcvInputFields, attribute.name);
      } else if (table != nullptr) {
        table->takeDataTypeOf(attribute.name, attribute.categorical());
      }
    }
  }

  ZORTreeClassifParameters parameters_;
  std::string errorWeights_;
  bool usageOnly_ = false;
};

}  // namespace

RunKind treeKind() {
  return {
      "tree",
      "decision trees that classify by a categorical column, or predict a numeric one for zormine "
      "alone, since SQL scores no regression tree",
      {{ZOR_UseMode::kTraining, Need::kRequired, Need::kNever, Need::kRequired, Need::kOptional},
       {ZOR_UseMode::kTest, Need::kRequired, Need::kRequired, Need::kOptional, Need::kOptional},
       {ZOR_UseMode::kApplication, Need::kNever, Need::kRequired, Need::kNever, Need::kRequired}},
      ZOR_FieldType::kCategorical,
      ZOR_FieldType::kCategorical,
      [] { return std::make_unique<TreeRun>(); }};
}

}  // namespace zor::tool
