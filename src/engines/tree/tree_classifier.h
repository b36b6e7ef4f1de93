// The decision-tree model of the engine: its features with the class feature last, the class
// dictionary, the cost matrix and the tree, and the scoring of one record.
//
// Open reads a TreeModel document once (tree_classifier_pmml.cpp): the features and tables, the
// tests of an own tree, the compiled predicates of another producer's, and the node counts. A
// record is then read into a float vector, walked down the tree to the leaves it reaches, and given
// the class of minimum misclassification cost with its share of the leaf counts as the confidence.
//
// A classifier owns everything it holds, its run settings and memory budget included, and shares
// nothing with other classifiers: any number may be in use on different threads, each by one
// thread at a time. Scoring allocates nothing.
//
// These are the members that scoring uses. Training derives its classifier from this one and adds
// the growth and output members in its own files.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "anacore/fields/field.h"
#include "anacore/messages/return_code.h"
#include "anacore/text/words.h"
#include "anacore/xml/dom_document.h"
#include "engines/tree/feature.h"
#include "engines/tree/foreign_predicate.h"
#include "engines/tree/matrix.h"
#include "engines/tree/memory_budget.h"
#include "engines/tree/run_settings.h"
#include "engines/tree/tree_node.h"
#include "framework/result_records.h"

namespace zor::tree {

class TreeClassifier {
 public:
  explicit TreeClassifier(TreeRunSettings settings = TreeRunSettings::forScoring());
  TreeClassifier(const TreeClassifier&) = delete;
  TreeClassifier& operator=(const TreeClassifier&) = delete;
  virtual ~TreeClassifier();

  // Reads the model. Clears `confidenceAvailable` when a node of the tree carries no counts.
  ReturnCode readTreeXML(const ZORDOMDocument& document, bool& confidenceAvailable);
  // One input field per input feature, in feature order, for the record feeder.
  std::vector<std::unique_ptr<ZORField>> genInputFields() const;

  // Classifies the record that the feeder left in `fields` and writes the class label, borrowed
  // from the model, and the confidence into `result`. An error is returned when evaluating a
  // predicate raised one; the walk then went on as if the predicate held.
  ReturnCode classifyDataXML(const FieldList& fields, ZORModelPredictedClass& result);

  int nonOwnModel() const { return nonOwnModel_; }
  int numClasses() const { return numClasses_; }
  int numFields() const { return numFields_; }
  const TreeNode* root() const { return root_.get(); }
  std::span<const std::unique_ptr<Feature>> features() const { return features_; }
  const TreeRunSettings& settings() const { return settings_; }
  const MemoryBudget& budget() const { return budget_; }
  // The class index of a label, or -1.
  int classIndexOf(std::string_view label) const;

 protected:
  // The steps of reading a model.
  int isNonTarnModel(const ZORDOMDocument& document);
  ReturnCode genFtrList(const ZORDOMDocument& document);
  ReturnCode updateHashTablesNonTarn(const ZORDOMDocument& document);
  ReturnCode crtClassFtrHashTable(const ZORDOMDocument& document);
  void readCostMatrix();
  ReturnCode readNodes(const DOM_Element& rootElement, bool& confidenceAvailable);
  ReturnCode readCounts(TreeNode& node, const DOM_Element& element, const std::string& score,
                        bool isDummy, bool parentScoreOnly, bool& scoreOnly,
                        bool& confidenceAvailable);
  // The split of `parent` from the element of its first child.
  ReturnCode updateTest(TreeNode& parent, const DOM_Element& child);
  ReturnCode updateTestNonTarn(TreeNode& parent, const DOM_Element& child);

  HashTable& classTable() { return features_[numFields_]->categorical().table; }
  const HashTable& classTable() const { return features_[numFields_]->categorical().table; }

  TreeRunSettings settings_;
  MemoryBudget budget_;
  int nonOwnModel_ = 0;
  std::vector<std::unique_ptr<Feature>> features_;
  // Feature name → position; the first feature of a name counts.
  TextMap<int> featureNames_;
  int numClasses_ = 0;
  int numFields_ = 0;
  std::unique_ptr<TreeNode> root_;
  std::unique_ptr<Matrix> costMatrix_;
  PredicateProgram predicates_;
  int treeDepth_ = 0;

 private:
  // Walks the record from the root and adds the counts of the leaves it reaches. `end` becomes the
  // node where the walk ended: the leaf reached, or the node where it went down both children.
  ReturnCode walk(float& value, const TreeNode*& end);
  // The class of lowest cost. Of classes that cost the same, the score of `end` wins; failing
  // that, the one that the model's class list names first.
  int cheapestClass(const TreeNode& end);
  void contribute(const TreeNode& leaf, float& value);
  void prepareScratch();

  // Scratch space of scoring, sized at open.
  std::vector<float> values_;
  std::vector<unsigned char> valid_;
  std::vector<double> classCounts_;
  std::vector<double> costs_;
  std::vector<TreeNode*> pending_;
  // The classes in the order in which the ScoreDistribution elements first name them, then those
  // that only a score names. A tree converted from a result file lists every class at every node
  // in the order of the file, so ties that no score settles go as in a run of the training tool.
  std::vector<int> classOrder_;
};

}  // namespace zor::tree
