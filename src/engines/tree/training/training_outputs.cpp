// The runs' outputs: the tree file with its header, the statistics, the rules and distributions,
// the classification of a data source with its output table and test result, and the cost matrix
// adjustments before growth.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <sstream>

#include "anacore/messages/message_service.h"
#include "anacore/text/files.h"
#include "anacore/xml/markup_writer.h"
#include "engines/tree/messages.h"
#include "engines/tree/training/messages.h"
#include "engines/tree/training/sprint_classifier.h"

namespace zor::tree {
namespace {

// Every section of a tree file begins with a line of this mark and the section's name; the readers
// find the sections by it.
constexpr std::string_view kLabelMark = "ZORSLIQLABEL___";

// A label line names its tree either whole or by what follows the label mark. "-prune unpruned"
// and "-apply pruned" name trees as "unpruned.tree" and "pruned.tree", while the tool writes their
// label lines with the mark; without the short form no prune run could find a tree it wrote.
bool isLabel(std::string_view line, std::string_view label) {
  if (line == label) return true;
  if (!line.starts_with(kLabelMark)) return false;
  line.remove_prefix(kLabelMark.size());
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line == label;
}

bool holdsLineEnd(std::string_view text) {
  return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

// Whether a field's name or category can stand on a line of its own in a tree file, which it cannot
// when it holds a line end or begins with the label mark (it would be taken for a section), and
// whether the model that the file converts to can hold it, as the other kinds' models must; a
// message when it cannot.
bool writable(const Feature& f, std::string_view text) {
  if (holdsLineEnd(text)) {
    miningError(msg::kLineFeedInName, std::string(text));
    return false;
  }
  if (text.starts_with(kLabelMark)) {
    miningError(msg::kLabelInName, f.name, std::string(text), std::string(kLabelMark));
    return false;
  }
  if (!isXmlText(text)) {
    miningError(msg::kNotStorable, f.name, std::string(text));
    return false;
  }
  return true;
}

void stopRun() { ZORLAbort(kError); }

}  // namespace

// The sixth word of a command line is where the tool took a password, so it is never written. A
// line end inside a word would break the lines that readers of the file count.
void SPRINTClassifier::printHeader(std::ostream& os) const {
  constexpr std::size_t kHiddenWord = 5;
  os << "Command Line: ";
  for (std::size_t i = 0; i < commandLine_.size(); ++i) {
    std::string word = i == kHiddenWord ? std::string("XXXXXXXX") : commandLine_[i];
    std::replace(word.begin(), word.end(), '\n', ' ');
    os << word << ' ';
  }
  os << "\nProgram Version: March 1, 1998\nOutput File Version: 2.0\n\n";
}

int SPRINTClassifier::printClassificationTree(const std::string& label, std::ostream& os) {
  const TreeOptions& o = options_;
  for (const auto& f : features_) {
    if (!writable(*f, f->name)) return kError;
    if (!f->isCategory()) continue;
    const HashTable& table = f->categorical().table;
    for (int c = 0; c < table.count(); ++c) {
      if (!writable(*f, table.lookup(c))) return kError;
    }
  }
  os.precision(std::max<std::streamsize>(os.precision(), 9));
  os << '\n' << label << '\n';
  printHeader(os);
  os << "mode " << o.UseMode << '\n';
  os << "classes " << numClasses_ << " features " << numFields_ + 1 << '\n';
  for (int i = 0; i <= numFields_; ++i) {
    const Feature& f = *features_[i];
    os << f.name << '\n' << static_cast<int>(f.type) << ' ';
    if (f.isCategory()) {
      const HashTable& table = f.categorical().table;
      os << table.count() << '\n';
      for (int c = 0; c < table.count(); ++c) os << table.lookup(c) << '\n';
    } else {
      const FeatureStats& s = stats_[i];
      os << s.maxValue << ' ' << s.minValue << ' ' << (s.count > 0 ? s.sum / s.count : 0.0) << '\n';
    }
  }
  os << '\n';
  return tree_->print(os) == kDone && os
             ? kDone
             : miningError(msg::kResultNotSaved, o.OutFileName, systemReason());
}

int SPRINTClassifier::correctClassificationSum() const {
  if (!testResult_) return 0;
  int correct = 0;
  for (int i = 0; i < std::ssize(testResult_->getLabels()); ++i) {
    correct += static_cast<int>(testResult_->getPredictions(i, i));
  }
  return correct;
}

int SPRINTClassifier::printApplyResults() {
  TreeOptions& o = options_;
  Count n = 0;
  if (o.ApplyTree != 0) {
    n = tree_->appliedCount;
  } else if (o.GenerateTree != 0) {
    // A tree grown from a sample, or without the records that miss a value, classifies every
    // record again: the errors are counted over those. A regression tree's errors come from the
    // records it grew from.
    n = o.Classification != 0 ? classified_ : o.NumPoints;
  } else if (o.PruneTree != 0) {
    n = tree_->count;
  }
  if (o.ApplyTree != 0 && o.LabelPresent == 0) return kDone;
  std::ostream& out = *output_;
  // The result goes first, and the stream stays open for the trees that follow it.
  std::unique_ptr<ZORDClassificationResult> own;
  ZORDClassificationResult* result = testResult_.get();
  if (result == nullptr) {
    own = std::make_unique<ZORDClassificationResult>(ZORV6ResultKind::kDecisionTree,
                                                     parameters_.pcvSettingsName, o.OutFileName);
    result = own.get();
  }
  result->setMiningSettings(parameters_.pcvMiningSettings);
  if (result->save(out) != kDone) {
    miningError(msg::kResultNotSaved, o.OutFileName, systemReason());
    stopRun();
  }
  out << kLabelMark << " tree-stats\n";
  printHeader(out);
  out << '\n';
  out << "        Classification Results\n        ~~~~~~~~~~~~~~~~~~~~~~\n";
  if (o.Classification != 0) {
    n = std::max<Count>(n, 1);
    const Count errors = n - correctClassificationSum();
    out.precision(4);
    out << "        Number of classes = " << numClasses_ << '\n'
        << "        Errors            = " << errors << " ("
        << 100.0 * static_cast<double>(errors) / static_cast<double>(n) << "%)\n\n";
    out.precision(9);
  } else {
    double mean = o.ApplyTree != 0 ? o.DIFF : tree_->diff();
    const double square = o.ApplyTree != 0 ? o.DIFFSQ : tree_->diffSq();
    double rms = 0.0;
    if (n < 2) {
      rms = std::sqrt(square);
    } else {
      mean /= static_cast<double>(n);
      rms = std::sqrt(square / static_cast<double>(n - 1));
    }
    out << "        Mean Error = " << mean << "\n        RMS Error = " << rms << "\n\n";
  }
  out.flush();
  return kDone;
}

void SPRINTClassifier::printRules(std::ostream& os) {
  const TreeOptions& o = options_;
  if (o.ApplyTree != 0 || o.RulesFileName.empty()) return;
  printHeader(os);
  os << "\n        Classification Rules\n        ~~~~~~~~~~~~~~~~~~~~\n\n\n";
  tree_->printRules(os);
}

void SPRINTClassifier::genDistr() {
  if (options_.GenDistr != 0) tree_->addDistr();
}

void SPRINTClassifier::printDistr(const std::string& label, std::ostream& os) {
  if (options_.GenDistr == 0) return;
  os << "\n\n" << label << '\n';
  tree_->printDistr(os);
}

// In 64 bits, so that the product of a large tree cannot wrap around below the threshold.
void SPRINTClassifier::checkDistributionSize(int& genDistr, int threshold) {
  std::int64_t categories = 0;
  for (int i = 0; i < numFields_; ++i) {
    if (features_[i]->type == Categorical) categories += features_[i]->categorical().size();
  }
  const std::int64_t size = static_cast<std::int64_t>(numClasses_ + 1) *
                            (tree_->countNodes() + tree_->countLeaves()) * categories;
  if (size > threshold) {
    genDistr = 0;
    miningWarning(msg::kDistributionsTooLarge, std::to_string(size), std::to_string(threshold));
  }
}

int SPRINTClassifier::prune(std::istream& in) {
  TreeOptions& o = options_;
  if (o.PruneTree != 0 && o.GenDistr != 0) {
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
      if (isLabel(line, o.DistrName)) {
        found = true;
        break;
      }
    }
    // A tree file without the tree's distributions gives none: empty tables would be written as
    // if no record had reached the nodes.
    if (found) {
      genDistr();
      tree_->readDistr(in);
    } else {
      o.GenDistr = 0;
    }
  }
  pruneTree();
  if (o.PruneTree != 0) resultFromLeaves();
  checkDistributionSize(o.GenDistr, o.DistrSizeThreshold);
  if (o.GenerateTree != 0) {
    genDistr();
    // The pruned tree's nodes count the training records again.
    preOrder(*tree_, [](GrowNode& node) {
      node.appliedCount = 0;
      return true;
    });
    classifyData(0);
  }
  printApplyResults();
  std::ostream& out = *output_;
  if (tmpOutput_) {
    tmpOutput_->flush();
    tmpOutput_->seekg(0);
    if (tmpOutput_->peek() != std::char_traits<char>::eof()) out << tmpOutput_->rdbuf();
  }
  if (!out) {
    out.clear();
  }
  tmpOutput_.reset();
  tmpOutFile_.reset();
  if (printClassificationTree(kPrunedLabel, out) != kDone) stopRun();
  printDistr(kPrunedDistrLabel, out);
  out.flush();
  if (!out) {
    miningError(msg::kResultNotSaved, o.OutFileName, systemReason());
    stopRun();
  }
  return kDone;
}

// A prune run reads no records: its result counts the training records as the pruned tree's
// leaves hold them, each record with the class of its leaf. Without it the statistics would call
// every record an error.
void SPRINTClassifier::resultFromLeaves() {
  createTestResult();
  if (!testResult_) return;
  testResult_->setClassFieldName(features_[numFields_]->name);
  std::vector<GrowNode*> leaves;
  tree_->collectLeafNodes(leaves);
  for (const GrowNode* leaf : leaves) {
    const auto predicted = static_cast<long>(leaf->value);
    for (int k = 0; k < numClasses_; ++k) {
      for (Count r = 0; r < leaf->counts[k]; ++r) testResult_->updatePrediction(k, predicted);
    }
  }
}

// One gain chart for each class, the largest classes first, up to MaxNumGainCharts of them, each a
// data sample of the result file. A chart takes the leaves from the richest in the class to the
// poorest: x is the share of all records, y the share of the class's records, both as fractions.
int SPRINTClassifier::printGainCharts(const std::string& fileName) {
  const TreeOptions& o = options_;
  if (o.MaxNumGainCharts <= 0) return kDone;
  if (o.Classification == 0) return -3;
  std::vector<GrowNode*> leaves;
  tree_->collectLeafNodes(leaves);
  std::vector<TreeNodeWeighted> weighted(leaves.size());
  Count total = 0;
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    weighted[i].init(leaves[i]);
    total += weighted[i].weight;
  }
  ZORNumericField x("x axis", ZOR_FieldType::kContinuous);
  ZORNumericField y("y axis", ZOR_FieldType::kContinuous);
  ZORDDataSample sample("ZOR-CLASSIFICATION-GAIN-CHART___ gain.chart", fileName);
  sample.setChartingInformation(
      ZOR_ChartingType::kClassGains,
      {"share of records [%]", "share of records with class label value [%]"});
  const std::vector<int> order = tree_->sortGroupsAccSize();
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (std::cmp_greater_equal(k, o.MaxNumGainCharts)) {
      miningWarning(msg::kTooManyGainCharts, std::to_string(o.MaxNumGainCharts),
                    std::to_string(numClasses_));
      break;
    }
    const int c = order[k];
    Count classTotal = 0;
    for (const TreeNodeWeighted& leaf : weighted) classTotal += leaf.node->counts[c];
    const auto key = [c](const TreeNodeWeighted& leaf) {
      return leaf.weight == 0
                 ? 0.0
                 : static_cast<double>(leaf.node->counts[c]) / static_cast<double>(leaf.weight);
    };
    std::vector<const TreeNodeWeighted*> sorted;
    sorted.reserve(weighted.size());
    for (const TreeNodeWeighted& leaf : weighted) sorted.push_back(&leaf);
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [&](const TreeNodeWeighted* a, const TreeNodeWeighted* b) { return key(*a) < key(*b); });
    const std::string label(classTable().lookup(c));
    if (buildGainChart(sample, x, y, features_[numFields_]->name + " = " + label, c, classTotal,
                       total, sorted) != kDone) {
      return kError;
    }
  }
  return kDone;
}

int SPRINTClassifier::buildGainChart(ZORDDataSample& sample, ZORNumericField& x, ZORNumericField& y,
                                     const std::string& title, int classIndex, Count classTotal,
                                     Count total, std::span<const TreeNodeWeighted* const> sorted) {
  sample.setTitle(title);
  if (sample.initialize({&x, &y}) != kDone) {
    miningWarning(msg::kGainChartNotWritten, "2");
    return kError;
  }
  double xValue = 0.0;
  double yValue = 0.0;
  const auto put = [&](const char* place) {
    x.setValue(xValue);
    y.setValue(yValue);
    if (sample.putRecord() == kDone) return true;
    miningWarning(msg::kGainChartNotWritten, place);
    return false;
  };
  if (!put("3")) return kError;
  for (auto at = sorted.rbegin(); at != sorted.rend(); ++at) {
    const TreeNodeWeighted& leaf = **at;
    if (total != 0) xValue += static_cast<double>(leaf.weight) / static_cast<double>(total);
    if (classTotal != 0) {
      yValue +=
          static_cast<double>(leaf.node->counts[classIndex]) / static_cast<double>(classTotal);
    }
    if (!put("4")) return kError;
  }
  if (sample.close() != kDone) {
    miningWarning(msg::kGainChartNotWritten, "5");
    return kError;
  }
  return kDone;
}

void TreeNodeWeighted::init(GrowNode* leaf) {
  node = leaf;
  weight = std::accumulate(leaf->counts.begin(), leaf->counts.end(), Count{0});
}

void SPRINTClassifier::initializeOutputCursor() {
  ZOROutputCursor* cursor = parameters_.pcvOutputCursor;
  if (cursor == nullptr) return;
  TreeOptions& o = options_;
  outputCursorFields_.clear();
  outputColumns_.clear();
  for (const std::string& name : parameters_.pcvOutputFields) {
    if (ZORField* field = dataCursor_->getField(name)) outputCursorFields_.push_back(field);
  }
  std::string name = parameters_.pcvClassOutputField;
  if (name.empty()) name = o.LabelPresent != 0 ? classField_->getName() : o.DefaultClassLabel;
  outputColumns_.push_back(o.Classification != 0
                               ? std::unique_ptr<ZORField>(new ZORCategoricalField(name))
                               : std::unique_ptr<ZORField>(new ZORNumericField(name)));
  outputClassField_ = outputColumns_.back().get();
  outputCursorFields_.push_back(outputClassField_);
  o.WriteConfValue = 0;
  confValueField_ = nullptr;
  if (o.Classification != 0 && !parameters_.pcvClassStrengthField.empty()) {
    o.WriteConfValue = 1;
    outputColumns_.push_back(std::make_unique<ZORNumericField>(parameters_.pcvClassStrengthField));
    confValueField_ = outputColumns_.back().get();
    outputCursorFields_.push_back(confValueField_);
  }
  if (cursor->open(outputCursorFields_) < 0) stopRun();
}

void SPRINTClassifier::createTestResult() {
  testResult_.reset();
  if (options_.Classification == 0) return;
  testResult_ = std::make_unique<ZORDClassificationResult>(
      ZORV6ResultKind::kDecisionTree, parameters_.pcvSettingsName, options_.OutFileName);
  std::vector<std::string> labels;
  labels.reserve(numClasses_);
  const HashTable& table = classTable();
  for (int c = 0; c < numClasses_; ++c) labels.emplace_back(table.lookup(c));
  testResult_->setLabels(std::move(labels));
  if (options_.LabelPresent != 0 && classField_ != nullptr) {
    testResult_->setClassFieldName(classField_->getName());
  }
}

void SPRINTClassifier::AddNewClassLabel(const std::string& label) {
  if (!testResult_ || options_.Classification == 0) return;
  const std::vector<std::string>& labels = testResult_->getLabels();
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) testResult_->addLabel(label);
}

float SPRINTClassifier::classify(std::span<const float> record,
                                 std::span<const unsigned char> valid, bool countRecords) {
  TreeOptions& o = options_;
  std::vector<Count> classCounts(numClasses_, 0);
  float value = 3.4028234663852886e+38F;
  const GrowNode* end = tree_->classifyVector(record, valid, classCounts, value, countRecords);
  float confidence = 0.0F;
  int best = 0;
  if (o.Classification != 0) {
    Count total = 0;
    constexpr double kNoCost = 2147483647.0;
    double lowest = kNoCost;
    std::vector<double> costs(numClasses_, 0.0);
    for (int j = 0; j < numClasses_; ++j) {
      if (o.ConfidenceOnlyforClassSpecified == 0) {
        for (int i = 0; i < numClasses_; ++i) {
          if (i != j) costs[j] += static_cast<double>(classCounts[i]) * costMatrix_->val(i, j);
        }
        if (costs[j] < lowest) {
          lowest = costs[j];
          best = j;
        }
      }
      total += classCounts[j];
    }
    // Of classes that cost the same, the score of the node where the walk ended wins, as it does
    // when the tree is scored in SQL; failing that, the first of them.
    const int scored = end != nullptr ? static_cast<int>(end->value) : -1;
    if (o.ConfidenceOnlyforClassSpecified == 0 && lowest < kNoCost && scored >= 0 &&
        scored < numClasses_ && costs[scored] == lowest) {
      best = scored;
    }
    if (o.ConfidenceOnlyforClassSpecified != 0) best = o.ConfidenceOnlyforClassNumber;
    const Count bestCount = classCounts[best];
    value = static_cast<float>(best);
    if (o.WriteConfValue != 0 && total != 0) {
      confidence = static_cast<float>(bestCount) / static_cast<float>(total);
    }
    if (o.LabelPresent != 0 && testResult_) {
      testResult_->updatePrediction(static_cast<long>(record[numFields_]), best);
    }
  }
  if (parameters_.pcvOutputCursor != nullptr && outputClassField_ != nullptr) {
    if (o.Classification != 0) {
      outputClassField_->asCategorical()->setValue(classTable().lookup(best));
      if (confValueField_ != nullptr) confValueField_->asNumeric()->setValue(confidence);
    } else {
      outputClassField_->asNumeric()->setValue(value);
    }
    if (parameters_.pcvOutputCursor->putRecord() < 0) stopRun();
  }
  if (o.LabelPresent == 0) return 0.0F;
  if (o.Classification != 0) {
    const int actual = static_cast<int>(record[numFields_]);
    if (actual < numClasses_ && best < numClasses_) {
      return static_cast<float>(costMatrix_->val(actual, best));
    }
    return actual == best ? 0.0F : 1.0F;
  }
  // In double: the difference of two targets near the largest float, and the square of one of
  // about 2e19, pass the largest float.
  const double d = static_cast<double>(record[numFields_]) - value;
  o.DIFF += d;
  o.DIFFSQ += d * d;
  return narrowToFloat(d * d);
}

float SPRINTClassifier::classifyData(int mode) {
  TreeOptions& o = options_;
  std::vector<float> record(o.NumFields, 0.0F);
  std::vector<unsigned char> valid(o.NumFields + 1, 0);
  if (dataCursor_->getState() != ZORDataInput::State::kClosed) dataCursor_->close();
  initializeOutputCursor();
  if (dataCursor_->open() != kDone) stopRun();
  ZORMsg::updateStatusPhase(msg::kPhaseClassifying, 0, 0.0);
  createTestResult();
  if (o.Classification == 0) o.ConfidenceOnlyforClassSpecified = 0;
  if (o.ConfidenceOnlyforClassSpecified != 0) {
    o.ConfidenceOnlyforClassNumber = classIndexOf(o.ConfidenceOnlyforClass);
    if (o.ConfidenceOnlyforClassNumber < 0) o.ConfidenceOnlyforClassSpecified = 0;
  }
  double total = 0.0;
  Count& classified = classified_;
  classified = 0;
  // About a hundred reports a pass. A tree grown from a sample classifies more records than it
  // grew from: the progress stops at 1 then.
  const Count points = std::max<Count>(o.NumPoints, 1);
  const Count step = std::max<Count>(points / 100, 1);
  while (dataCursor_->getNextRecord()) {
    if (classified % step == 0) {
      ZORMsg::updateStatusProgress(
          std::min(1.0, static_cast<double>(classified) / static_cast<double>(points)));
    }
    if (readRecord(record, valid, false) != 0) continue;
    ++classified;
    total += classify(record, valid, mode != 0);
  }
  ZORMsg::updateStatusProgress(1.0);
  if (dataCursor_->failed()) stopRun();
  dataCursor_->close();
  if (parameters_.pcvOutputCursor != nullptr && parameters_.pcvOutputCursor->close() < 0) {
    stopRun();
  }
  if (classified == 0) {
    miningError(msg::kNothingClassified);
    stopRun();
  }
  return narrowToFloat(total / static_cast<double>(classified));
}

void SPRINTClassifier::adjustCostMatrix() {
  if (options_.Classification == 0) return;
  if (ZORDataInput* weights = parameters_.pcvErrorWeights) {
    if (weights->open() < 0) stopRun();
    const FieldList& fields = weights->getAllFields();
    while (fields.size() >= 3 && weights->getNextRecord()) {
      const int i = classTable().lookup(fields[0]->getValueText());
      const int j = classTable().lookup(fields[1]->getValueText());
      const auto w = fields[2]->getNumericValue();
      if (i >= 0 && j >= 0 && i < numClasses_ && j < numClasses_ && w) costMatrix_->val(i, j) = *w;
    }
    weights->close();
    return;
  }
  if (std::getenv("ZOR_SKEWED_DATA") == nullptr) return;
  for (int i = 0; i < numClasses_; ++i) {
    for (int j = i + 1; j < numClasses_; ++j) {
      if (tree_->counts[j] > 0) {
        costMatrix_->val(j, i) *=
            static_cast<double>(tree_->counts[i]) / static_cast<double>(tree_->counts[j]);
      }
    }
  }
}

// The inverse geometric mean of the positive off-diagonal costs, found through the mean of their
// logarithms: a product of many costs would reach infinity or zero.
void SPRINTClassifier::normalizeCostMatrix() {
  double logSum = 0.0;
  int counted = 0;
  for (int i = 0; i < numClasses_; ++i) {
    for (int j = 0; j < numClasses_; ++j) {
      if (i != j && costMatrix_->val(i, j) > 0.0) {
        logSum += std::log(costMatrix_->val(i, j));
        ++counted;
      }
    }
  }
  const double factor = counted > 0 ? 1.0 / std::exp(logSum / counted) : 1.0;
  if (factor == 1.0) return;
  for (int i = 0; i < numClasses_; ++i) {
    for (int j = 0; j < numClasses_; ++j) costMatrix_->val(i, j) *= factor;
  }
}

namespace {

struct BadTreeFile {
  const char* place;
};

// A line of the tree file without its carriage return; longer lines do not belong to one.
std::string nextLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line) || line.size() > 1999) throw BadTreeFile{"6"};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int SPRINTClassifier::readTree(const std::string& label, std::istream& in, bool resetCounts) {
  TreeOptions& o = options_;
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (isLabel(line, label)) {
      found = true;
      break;
    }
  }
  int mode = 0;
  try {
    if (!found) throw BadTreeFile{"6"};
    int classes = 0;
    const int numFeatures = readTreeHeader(in, mode, classes);
    if (o.PruneTree != 0) {
      o.NumFields = numFeatures;
      numFields_ = numFeatures - 1;
      features_.clear();
      stats_.clear();
    }
    stats_.resize(std::max<std::size_t>(stats_.size(), numFeatures));
    for (int b = 0; b < numFeatures; ++b) readAttributeBlock(in);
    settings_.Classification = o.Classification;
    settings_.Regression = o.Regression;
    if (o.Classification != 0 && features_.back()->type != Classification) throw BadTreeFile{"6"};
    if (o.Classification != 0 && features_.back()->categorical().size() != classes) {
      throw BadTreeFile{"6"};
    }
    o.NumClasses = numClasses_ = o.Classification != 0 ? classes : 1;
    nextLine(in);
  } catch (const BadTreeFile& bad) {
    miningError(msg::kTreeFileOutOfForm, bad.place);
    ZORLAbort(kError);
  }
  readCostMatrix();
  context_.cost = costMatrix_.get();
  tree_ = std::make_unique<GrowNode>(numClasses_, numFields_, context_);
  if (tree_->readTree(in, mode, resetCounts) != kDone) {
    miningError(msg::kTreeFileOutOfForm, "7");
    ZORLAbort(kError);
  }
  return kDone;
}

// The lines from the command line to the counts: the number of attribute blocks.
int SPRINTClassifier::readTreeHeader(std::istream& in, int& mode, int& classes) {
  nextLine(in);
  nextLine(in);
  {
    std::istringstream version(nextLine(in));
    std::string w1, w2, w3;
    double v = 0.0;
    if (!(version >> w1 >> w2 >> w3 >> v) || v != 2.0) {
      miningError(msg::kTreeFileVersion);
      ZORLAbort(kError);
    }
  }
  nextLine(in);
  {
    std::istringstream modeLine(nextLine(in));
    std::string word;
    if (!(modeLine >> word >> mode) || mode < 0 || mode > 2) throw BadTreeFile{"6"};
  }
  int numFeatures = 0;
  std::istringstream counts(nextLine(in));
  std::string w1, w2;
  if (!(counts >> w1 >> classes >> w2 >> numFeatures) || classes < 0 || numFeatures < 1 ||
      numFeatures > 1000000) {
    throw BadTreeFile{"6"};
  }
  return numFeatures;
}

// One attribute block. A test or apply run finds the attribute among the data source's, or takes
// the class attribute from the file; a prune run makes every attribute anew.
void SPRINTClassifier::readAttributeBlock(std::istream& in) {
  TreeOptions& o = options_;
  const std::string name = nextLine(in);
  std::istringstream kind(nextLine(in));
  int type = -1;
  kind >> type;
  if (type < 0 || type > 4) throw BadTreeFile{"6"};
  Feature* feature = nullptr;
  int index = -1;
  if (o.ApplyTree != 0) {
    for (std::size_t i = 0; i < features_.size(); ++i) {
      if (features_[i]->name == name) {
        feature = features_[i].get();
        index = static_cast<int>(i);
      }
    }
    if (feature != nullptr && static_cast<int>(feature->type) != type) {
      miningError(msg::kFeatureTypeDiffers, std::string(Feature::typeString(type)),
                  std::string(Feature::typeString(feature->type)), name);
      ZORLAbort(kError);
    }
    if (feature == nullptr && o.LabelPresent == 0 && (type == 2 || type == 3)) {
      features_.push_back(type == 2 ? std::unique_ptr<Feature>(new CategFtr(name, Classification))
                                    : std::make_unique<Feature>(name, Regression));
      feature = features_.back().get();
      index = static_cast<int>(features_.size()) - 1;
      feature->index = feature->number = index;
    } else if (feature == nullptr) {
      miningError(msg::kUnknownSplitField, name, "1");
      ZORLAbort(kError);
    }
  } else {
    const bool categorical = type == 1 || type == 2;
    features_.push_back(
        categorical
            ? std::unique_ptr<Feature>(new CategFtr(name, type == 2 ? Classification : Categorical))
            : std::make_unique<Feature>(name, type == 3 ? Regression : Continuous));
    feature = features_.back().get();
    index = static_cast<int>(features_.size()) - 1;
    feature->index = feature->number = index;
    feature->weight = o.weightOf(name);
  }
  if (index >= std::ssize(stats_)) stats_.resize(index + 1);
  if (type == 0 || type == 3) {
    double mx = 0.0, mn = 0.0, mean = 0.0;
    if (!(kind >> mx >> mn >> mean)) throw BadTreeFile{"6"};
    stats_[index] = {mx, mn, mean, 1.0};
    if (type == 3) {
      o.Regression = 1;
      o.Classification = 0;
    }
  } else if (type == 1 || type == 2) {
    long long n = -1;
    if (!(kind >> n) || n < 0 || n > 10000000) throw BadTreeFile{"6"};
    HashTable& table = feature->categorical().table;
    for (long long v = 0; v < n; ++v) {
      std::string value = nextLine(in);
      while (!value.empty() && value.back() == ' ') value.pop_back();
      table.convert(value, HashTable::kInsert);
    }
    if (type == 2) {
      o.Classification = 1;
      o.Regression = 0;
    }
  }
}

}  // namespace zor::tree
