// Reading a TreeModel document into a classifier: features, tables, cost matrix and nodes.
#include <algorithm>
#include <limits>

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "anacore/xml/pmml.h"
#include "engines/tree/messages.h"
#include "engines/tree/tree_classifier.h"
#include "engines/tree/tree_numbers.h"

namespace zor::tree {
namespace {

// The bytes that an array of feature pointers counts, per slot.
constexpr std::int64_t kFeatureSlotBytes = 4;

std::string attribute(const DOM_Element& element, std::string_view name) {
  return element.getAttributeValue(name).value_or(std::string());
}

DOM_Element firstChildNode(const DOM_Element& element) {
  return element.getFirstElementChildWithName("Node");
}

// The Value elements of an own model's categorical DataField are categories that training knew
// the field by. Among them may be the marker of a missing value, which then reads as that
// category and goes where training sent the missing values.
void enterListedValues(const DOM_Element& dataField, Feature& feature) {
  for (DOM_Element value = dataField.getFirstElementChildWithName("Value"); value;
       value = value.getNextElementSiblingWithName("Value")) {
    feature.categorical().table.convert(attribute(value, "value"), HashTable::kInsert);
  }
}

}  // namespace

ReturnCode TreeClassifier::readTreeXML(const ZORDOMDocument& document, bool& confidenceAvailable) {
  isNonTarnModel(document);
  ReturnCode rc = genFtrList(document);
  if (rc == kDone && nonOwnModel_ != 0) rc = updateHashTablesNonTarn(document);
  if (rc == kDone) rc = crtClassFtrHashTable(document);
  readCostMatrix();
  if (rc != kDone) return rc;

  const DOM_Element model = document.getDocumentElement().getFirstElementChildWithName("TreeModel");
  const DOM_Element rootElement = model.getFirstElementChildWithName("Node");
  if (!rootElement) return miningError(msg::kTreeNotRead);
  root_ = std::make_unique<TreeNode>(numClasses_, numFields_, budget_);
  // A node that cannot be read has said why, and that stays the message of the failure.
  rc = readNodes(rootElement, confidenceAvailable);
  if (rc != kDone) return rc;
  prepareScratch();
  return kDone;
}

int TreeClassifier::isNonTarnModel(const ZORDOMDocument& document) {
  const DOM_NodeList applications = document.getElementsByTagName("Application");
  const bool own =
      !applications.empty() && applications.front().getAttributeValue("name") == kApplicationName;
  return nonOwnModel_ = own ? 0 : 1;
}

ReturnCode TreeClassifier::genFtrList(const ZORDOMDocument& document) {
  struct DataField {
    FtrType type;
    DOM_Element element;
  };
  TextMap<DataField> dataFields;
  for (const DOM_Element& field : document.getElementsByTagName("DataField")) {
    const std::string name = attribute(field, "name");
    const std::string optype = attribute(field, "optype");
    FtrType type = Continuous;
    if (optype == "ordinal" || optype == "categorical") {
      type = Categorical;
    } else if (optype != "continuous") {
      return miningError(msg::kBadOptype, name, optype);
    }
    dataFields.emplace(name, DataField{type, field});
  }

  const DOM_NodeList miningFields = document.getElementsByTagName("MiningField");
  features_.reserve(miningFields.size() + 1);
  budget_.add(kFeatureSlotBytes * std::ssize(miningFields));
  std::unique_ptr<Feature> predicted;
  bool isPredicted = false;
  bool predictedSeen = false;
  for (const DOM_Element& field : miningFields) {
    const std::string usage = attribute(field, "usageType");
    if (usage == "active") {
      isPredicted = false;
    } else if (usage == "predicted") {
      if (predictedSeen) return miningError(msg::kSecondPredictedField);
      predictedSeen = isPredicted = true;
    }
    const std::string name = attribute(field, "name");
    const auto found = dataFields.find(name);
    if (found == dataFields.end()) return miningError(msg::kMiningFieldWithoutDataField, name);
    const bool continuous = found->second.type == Continuous;
    if (!isPredicted) {
      if (continuous) {
        features_.push_back(std::make_unique<Feature>(name, Continuous));
      } else {
        features_.push_back(std::make_unique<CategFtr>(name, Categorical));
        if (nonOwnModel_ == 0) enterListedValues(found->second.element, *features_.back());
      }
      continue;
    }
    settings_.Classification = continuous ? 0 : 1;
    settings_.Regression = continuous ? 1 : 0;
    predicted = continuous ? std::make_unique<Feature>(name, Regression)
                           : std::make_unique<CategFtr>(name, Classification);
  }
  for (std::size_t i = 0; i < features_.size(); ++i) {
    features_[i]->index = features_[i]->number = static_cast<int>(i);
    features_[i]->weight = 1.0F;
  }
  if (!predicted) return miningError(msg::kNoPredictedField);
  numFields_ = static_cast<int>(features_.size());
  predicted->index = predicted->number = numFields_;
  features_.push_back(std::move(predicted));
  for (std::size_t i = 0; i < features_.size(); ++i) {
    featureNames_.emplace(features_[i]->name, static_cast<int>(i));
  }
  return kDone;
}

ReturnCode TreeClassifier::updateHashTablesNonTarn(const ZORDOMDocument& document) {
  for (const DOM_Element& predicate : document.getElementsByTagName("Predicate")) {
    const std::string field = attribute(predicate, "field");
    const auto found = featureNames_.find(field);
    if (found == featureNames_.end()) return miningError(msg::kPredicateFieldNotInSchema, field);
    Feature& feature = *features_[found->second];
    if (feature.type == Categorical) {
      feature.categorical().table.convert(attribute(predicate, "value"), HashTable::kInsert);
    }
  }
  return kDone;
}

ReturnCode TreeClassifier::crtClassFtrHashTable(const ZORDOMDocument& document) {
  if (settings_.Classification == 0) {
    numClasses_ = 1;
    return kDone;
  }
  HashTable& table = classTable();
  const auto enter = [&](std::string_view element, std::string_view name) {
    for (const DOM_Element& node : document.getElementsByTagName(element)) {
      const std::string text = attribute(node, name);
      if (!text.empty()) table.convert(text, HashTable::kInsert);
    }
  };
  enter("Node", "score");
  enter("ScoreDistribution", "value");
  numClasses_ = table.count();
  std::vector<unsigned char> listed(numClasses_, 0);
  classOrder_.clear();
  for (const DOM_Element& distribution : document.getElementsByTagName("ScoreDistribution")) {
    const int c = table.lookup(attribute(distribution, "value"));
    if (c >= 0 && listed[c] == 0) {
      listed[c] = 1;
      classOrder_.push_back(c);
    }
  }
  for (int c = 0; c < numClasses_; ++c) {
    if (listed[c] == 0) classOrder_.push_back(c);
  }
  return kDone;
}

void TreeClassifier::readCostMatrix() {
  costMatrix_ = std::make_unique<Matrix>(numClasses_, numClasses_);
  for (int i = 0; i < numClasses_; ++i) {
    for (int j = 0; j < numClasses_; ++j) costMatrix_->val(i, j) = i == j ? 0.0 : 1.0;
  }
}

// The Node elements are read in document order with a stack of their own, so the depth of the
// document takes no call stack. A Node with k ≥ 3 child Nodes c1 … ck becomes the chain
// c1 | (c2 | (… (ck-1 | ck))): each "dummy" node in it stands for the children from the second on,
// takes its parent's score, and counts its parent's records less those of its first child.
ReturnCode TreeClassifier::readNodes(const DOM_Element& rootElement, bool& confidenceAvailable) {
  struct Task {
    TreeNode* parent;
    int side;
    DOM_Element element;
    DOM_Element firstChild;
    bool isFirst;
    bool isDummy;
    bool parentScoreOnly;  // The parent's counts came from its score alone.
  };
  std::vector<Task> tasks{
      {nullptr, 0, rootElement, firstChildNode(rootElement), false, false, false}};
  while (!tasks.empty()) {
    const Task task = tasks.back();
    tasks.pop_back();
    TreeNode& node =
        task.parent == nullptr
            ? *root_
            : task.parent->setChild(task.side, std::make_unique<TreeNode>(numClasses_, numFields_,
                                                                          budget_, task.parent));
    treeDepth_ = std::max(treeDepth_, node.depth);

    const std::string score = attribute(task.element, "score");
    if (score.empty()) return miningError(msg::kNodeWithoutScore);
    if (settings_.Classification != 0) {
      node.value = static_cast<float>(classTable().convert(score, HashTable::kInsert));
    } else {
      const std::optional<float> value = treeFloat(score);
      if (!value) return miningError(msg::kBadPredictedValue, score);
      node.value = *value;
    }
    node.count = 0;

    bool scoreOnly = false;
    if (settings_.Regression == 0) {
      const ReturnCode rc = readCounts(node, task.element, score, task.isDummy,
                                       task.parentScoreOnly, scoreOnly, confidenceAvailable);
      if (rc != kDone) return rc;
    }

    if (task.isFirst) {
      const ReturnCode rc = nonOwnModel_ != 0 ? updateTestNonTarn(*task.parent, task.element)
                                              : updateTest(*task.parent, task.element);
      if (rc != kDone) return rc;
    }
    if (!task.firstChild) continue;

    const DOM_Element second = task.firstChild.getNextElementSiblingWithName("Node");
    if (!second) return miningError(msg::kSingleChildNode);
    node.makeChildSlots();
    if (!second.getNextElementSiblingWithName("Node")) {
      tasks.push_back({&node, 1, second, firstChildNode(second), false, false, scoreOnly});
    } else {
      tasks.push_back({&node, 1, task.element, second, false, true, scoreOnly});
    }
    tasks.push_back(
        {&node, 0, task.firstChild, firstChildNode(task.firstChild), true, false, scoreOnly});
  }
  return kDone;
}

// The class counts of a node: from its ScoreDistribution elements; for a dummy node, its parent's
// less its first sibling's; else its score alone, which leaves the tree without confidences.
ReturnCode TreeClassifier::readCounts(TreeNode& node, const DOM_Element& element,
                                      const std::string& score, bool isDummy, bool parentScoreOnly,
                                      bool& scoreOnly, bool& confidenceAvailable) {
  const auto countScore = [&] {
    const int c = classTable().lookup(score);
    if (c >= 0 && c < numClasses_) node.modelCounts[c] = 1;
  };
  if (isDummy) {
    const TreeNode* parent = node.parent();
    if (parent == nullptr) return miningError(msg::kDummyWithoutParent);
    const TreeNode* sibling = parent->child(0);
    if (sibling == nullptr) return miningError(msg::kDummyWithoutSibling);
    // Subtracting a first child's single count from its parent's would leave nothing to
    // predict from, so such a node predicts its score too.
    scoreOnly = parentScoreOnly;
    if (scoreOnly) {
      countScore();
    } else {
      // A first child that holds more records of a class than its node leaves the later
      // children none of them, not fewer than none, which would turn the class choice and its
      // confidence upside down for a record that stops among them.
      for (int c = 0; c < numClasses_; ++c) {
        node.modelCounts[c] = std::max(parent->modelCounts[c] - sibling->modelCounts[c], 0.0);
      }
    }
  } else if (DOM_Element distribution = element.getFirstElementChildWithName("ScoreDistribution")) {
    for (; distribution;
         distribution = distribution.getNextElementSiblingWithName("ScoreDistribution")) {
      const std::string value = attribute(distribution, "value");
      // A count that is no number, or a negative or endless one, would turn the class choice and
      // its confidence upside down. A distribution without a count counts none.
      double count = 0.0;
      if (const auto text = distribution.getAttributeValue("recordCount")) {
        const std::optional<double> read = recordCountOf(*text);
        if (!read)
          return miningError(msg::kBadRecordCount, value, *text,
                             zorRealToStringC(kMostRecordCount));
        count = *read;
      }
      const int c = classTable().lookup(value);
      if (c >= 0 && c < numClasses_) node.modelCounts[c] = count;
    }
  } else {
    confidenceAvailable = false;
    scoreOnly = true;
    countScore();
  }
  return kDone;
}

ReturnCode TreeClassifier::updateTest(TreeNode& parent, const DOM_Element& child) {
  DOM_Element first;
  if (const DOM_Element compound = child.getFirstElementChildWithName("CompoundPredicate")) {
    const std::string combine = attribute(compound, "booleanOperator");
    if (combine != "or") return miningError(msg::kCompoundNotOr, combine, "CompoundPredicate");
    first = compound.getFirstElementChildWithName("Predicate");
  } else {
    first = child.getFirstElementChildWithName("Predicate");
  }
  if (!first) return miningError(msg::kNoPredicate);

  const std::string fieldName = attribute(first, "field");
  const auto found = featureNames_.find(fieldName);
  if (found == featureNames_.end()) return miningError(msg::kUnknownSplitField, fieldName, "2");
  Feature& feature = *features_[found->second];

  if (feature.type == Categorical) {
    Set set;
    for (DOM_Element predicate = first; predicate;
         predicate = predicate.getNextElementSiblingWithName("Predicate")) {
      const std::string name = attribute(predicate, "field");
      if (name != fieldName) return miningError(msg::kMixedSplitFields, fieldName, name);
      const std::string op = attribute(predicate, "operator");
      if (op != "equal") return miningError(msg::kBadCategoryOperator, name, op);
      set.insert(
          feature.categorical().table.convert(attribute(predicate, "value"), HashTable::kInsert));
    }
    parent.test = std::make_unique<Test>(feature, std::move(set), budget_);
    return kDone;
  }
  if (feature.type == Continuous) {
    if (first.getNextElementSiblingWithName("Predicate")) {
      return miningError(msg::kSeveralThresholds, fieldName, "Predicate");
    }
    const std::string op = attribute(first, "operator");
    if (op != "lessThan") return miningError(msg::kBadNumericOperator, fieldName, op);
    const std::string text = attribute(first, "value");
    const std::optional<float> threshold = treeFloat(text);
    if (!threshold) return miningError(msg::kBadThreshold, fieldName, text);
    parent.test = std::make_unique<Test>(feature, *threshold, budget_);
    return kDone;
  }
  // A split on the predicted field could route no record.
  return miningError(msg::kSplitOnPredictedField, fieldName);
}

ReturnCode TreeClassifier::updateTestNonTarn(TreeNode& parent, const DOM_Element& child) {
  DOM_Element predicate;
  for (const std::string_view name : {"CompoundPredicate", "Predicate", "True", "False"}) {
    if ((predicate = child.getFirstElementChildWithName(name))) break;
  }
  if (!predicate) return miningError(msg::kNoPredicate);
  const auto compiled = predicates_.compile(predicate, featureNames_, features_);
  if (!compiled) return kError;
  parent.predicate = *compiled;
  return kDone;
}

std::vector<std::unique_ptr<ZORField>> TreeClassifier::genInputFields() const {
  std::vector<std::unique_ptr<ZORField>> fields;
  fields.reserve(numFields_);
  for (int i = 0; i < numFields_; ++i) {
    const Feature& feature = *features_[i];
    if (feature.type == Continuous) {
      fields.push_back(std::make_unique<ZORNumericField>(feature.name, ZOR_FieldType::kNumeric));
    } else {
      fields.push_back(
          std::make_unique<ZORCategoricalField>(feature.name, ZOR_FieldType::kCategorical));
    }
  }
  return fields;
}

}  // namespace zor::tree
