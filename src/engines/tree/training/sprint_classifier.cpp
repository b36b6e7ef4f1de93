#include "engines/tree/training/sprint_classifier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <utility>

#include "anacore/messages/message_service.h"
#include "anacore/text/files.h"
#include "anacore/text/numbers.h"
#include "engines/tree/messages.h"
#include "engines/tree/training/messages.h"
#include "engines/tree/training/record_batch.h"

namespace zor::tree {
namespace {

TreeRunSettings settingsOf(const TreeOptions& options) {
  TreeRunSettings settings;
  settings.BufSize = options.BufSize;
  settings.MemCheckRelaxation = options.MemCheckRelaxation;
  return settings;
}

void stopRun() { ZORLAbort(kError); }

}  // namespace

SPRINTClassifier::SPRINTClassifier(TreeOptions& options, const ZORTreeClassifParameters& parameters,
                                   std::vector<std::string> commandLine, std::ostream& output)
    : TreeClassifier(settingsOf(options)),
      options_(options),
      parameters_(parameters),
      commandLine_(std::move(commandLine)),
      output_(&output),
      context_{options, budget_, features_, stats_, nullptr},
      lists_{budget_, options.WorkSpace, options.BufSize} {}

SPRINTClassifier::~SPRINTClassifier() {
  // Nodes and lists count their bytes in the budget, which goes with the base class.
  tree_.reset();
  attLists_.clear();
  sideReaders_ = {};
  levelLists_ = {};
}

int SPRINTClassifier::parseParamFile() {
  TreeOptions& o = options_;
  dataCursor_ = parameters_.pcvDataSourceInput;
  if (dataCursor_ == nullptr || dataCursor_->open() != kDone) stopRun();
  numFields_ = static_cast<int>(parameters_.pcvInputFields.size());
  for (const std::string& name : parameters_.pcvInputFields) {
    ZORField* field = dataCursor_->getField(name);
    if (field == nullptr) {
      miningError(msg::kUnknownSplitField, name, "1");
      stopRun();
    }
    inputFields_.push_back(field);
  }
  // The type is checked before it is narrowed, so that no larger number passes for 0 or 1.
  if (parameters_.cvTreeType == 0 || parameters_.cvTreeType == 1) {
    o.TreeType = static_cast<int>(parameters_.cvTreeType);
    o.TreeName = o.TreeType == 0 ? kPrunedLabel : kUnprunedLabel;
    o.DistrName = o.TreeType == 0 ? kPrunedDistrLabel : kUnprunedDistrLabel;
  } else {
    miningError(msg::kBadTreeType, std::to_string(parameters_.cvTreeType));
    stopRun();
  }
  o.GenDistr = parameters_.cvProdDistributions ? 1 : 0;
  o.UseMode = static_cast<int>(parameters_.cvUseMode);
  setRunMode();
  o.OutFileName = parameters_.pcvResultFile;
  // The temporary result file is made anew under a name of its own and removed with the run.
  tmpOutFile_ = ZORUFile::newTempFileName("SLIQ", o.WorkSpace);
  if (!tmpOutFile_) {
    miningError(msg::kNoTemporaryFile, "3", o.WorkSpace, systemReason());
    return kError;
  }
  tmpOutput_ = std::make_unique<std::fstream>(tmpOutFile_->path(),
                                              std::ios::in | std::ios::out | std::ios::binary);
  getFieldInfo();
  // The lists go to disk when they would not fit in the budget.
  o.NumPoints = dataCursor_->getInputSize();
  if (o.NumPoints < 0) {
    o.NumPoints = 50000;
    o.DiskBased = 1;
  }
  const double needed = static_cast<double>(o.NumPoints) * (numFields_ + 2) * 12.0;
  if (needed > static_cast<double>(lists_.available())) o.DiskBased = 1;
  return kDone;
}

// The run's modes by its use mode: a build or test run needs the class field, a test or apply
// run the tree's result file.
void SPRINTClassifier::setRunMode() {
  TreeOptions& o = options_;
  switch (o.UseMode) {
    case 0:
      o.UnprunedTree = parameters_.cvProdUnprunedTree ? 1 : 0;
      useClassField();
      o.GenerateTree = 1;
      o.PruneTree = o.ApplyTree = 0;
      break;
    case 1:
      useClassField();
      o.ApplyTree = 1;
      o.PruneTree = o.GenerateTree = 0;
      openInFile();
      break;
    case 2:
      o.GenDistr = 0;
      o.ApplyTree = 1;
      o.PruneTree = o.GenerateTree = 0;
      o.LabelPresent = 0;
      classField_ = nullptr;
      o.NumFields = numFields_;
      openInFile();
      break;
    default:
      break;
  }
}

void SPRINTClassifier::useClassField() {
  TreeOptions& o = options_;
  classField_ = dataCursor_->getField(parameters_.pcvClassField);
  if (classField_ == nullptr) {
    miningError(msg::kNoClassField);
    stopRun();
  }
  o.LabelPresent = 1;
  o.NumFields = numFields_ + 1;
  inputFields_.push_back(classField_);
}

void SPRINTClassifier::openInFile() {
  inFile_.open(options_.InFileName, std::ios::binary);
  if (!inFile_) {
    miningError(msg::kFileNotOpened, options_.InFileName, "1");
    stopRun();
  }
}

void SPRINTClassifier::getFieldInfo() {
  TreeOptions& o = options_;
  features_.clear();
  stats_.clear();
  for (int i = 0; i < numFields_; ++i) {
    std::string name(categoryPrefix(inputFields_[i]->getName()));
    std::unique_ptr<Feature> f;
    if (inputFields_[i]->isCategorical()) {
      f = std::make_unique<CategFtr>(name, Categorical);
    } else {
      f = std::make_unique<Feature>(name, Continuous);
    }
    f->index = f->number = i;
    f->weight = o.weightOf(name);
    features_.push_back(std::move(f));
  }
  for (const auto& weighted : o.FeatureWeights) {
    const std::string& name = weighted.first;
    const bool isInput =
        std::ranges::any_of(features_, [&name](const auto& f) { return f->name == name; });
    if (!isInput) miningWarning(msg::kWeightOfNoInput, name);
  }
  if (o.LabelPresent != 0) {
    std::string name(categoryPrefix(classField_->getName()));
    if (classField_->isCategorical()) {
      o.Classification = 1;
      o.Regression = 0;
      features_.push_back(std::make_unique<CategFtr>(name, Classification));
    } else {
      o.Regression = 1;
      o.Classification = 0;
      features_.push_back(std::make_unique<Feature>(name, Regression));
    }
    features_.back()->index = features_.back()->number = numFields_;
  }
  stats_.resize(features_.size());
  settings_.Classification = o.Classification;
  settings_.Regression = o.Regression;
}

// One record of the data source as values and validity flags; -3 for a record to be passed over.
int SPRINTClassifier::readRecord(std::span<float> values, std::span<unsigned char> valid,
                                 bool forTraining) {
  const TreeOptions& o = options_;
  const bool beforeGrowth = o.UseMode == 0 && o.CurrentState == 0;
  missingNow_.clear();
  for (std::size_t i = 0; i < values.size(); ++i) {
    Feature& f = *features_[i];
    const ZORField& field = *inputFields_[i];
    valid[i] = 0;
    if (f.type == Continuous || f.type == Regression) {
      const auto number = field.getNumericValue();
      if (!field.hasValue() || !number) {
        if (f.type == Regression) return -3;
        values[i] = 0.0F;
        if (beforeGrowth) {
          if (std::getenv("ZOR_MISS_VAL_X_ROW") != nullptr) {
            checkNumbers(i + 1);
            return -3;
          }
          if (std::getenv("ZOR_MISS_VAL_X_COL") == nullptr) {
            valid[i] = 1;
            missingNow_.push_back(static_cast<int>(i));
          }
        }
        continue;
      }
      if (!fitsFloat(f, *number, forTraining)) stopRun();
      valid[i] = 1;
      values[i] = narrowToFloat(*number);
      continue;
    }
    std::string text = categoryTextOf(field);
    if (text.empty()) {
      if (f.type == Classification) return -3;
      text = kMissingCategory;
    }
    HashTable& table = f.categorical().table;
    const bool insert = forTraining || o.UseMode == 0 || f.type == Classification;
    const int index = table.convert(text, insert ? HashTable::kInsert : HashTable::kLookup);
    // A category that the tree never saw is a value of its own, which no split's set holds, as it
    // is when the tree is scored in SQL; only a missing one goes down both sides of a split.
    valid[i] = index < table.count() || text != kMissingCategory ? 1 : 0;
    if (f.type == Classification) {
      valid[i] = 1;
      if (o.ApplyTree != 0 && index >= o.NumClasses) AddNewClassLabel(text);
    }
    // The category is stored whether or not the caller keeps the flags.
    values[i] = valid[i] != 0 ? static_cast<float>(index) : 0.0F;
  }
  if (!missingNow_.empty()) {
    missingAsZero_.resize(numFields_, 0);
    for (const int i : missingNow_) ++missingAsZero_[i];
  }
  return 0;
}

// A category as the tree keeps it: cut to its longest and without trailing blanks; empty for none.
std::string SPRINTClassifier::categoryTextOf(const ZORField& field) {
  std::string text;
  if (field.hasValue()) text = categoryPrefix(field.getValueText());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A class of the data is a class of the tree, whether or not the records that it grows from hold
// one of it: the classification of every record that follows growth counts such records at the
// tree's nodes, and the tree file lists the classes that its nodes count.
void SPRINTClassifier::enterClassOfRecord() {
  if (options_.Classification == 0 || std::ssize(inputFields_) <= numFields_) return;
  const std::string text = categoryTextOf(*inputFields_[numFields_]);
  if (!text.empty()) features_[numFields_]->categorical().table.convert(text, HashTable::kInsert);
}

// The numeric inputs of the current record from the field `from` on, for a record that growth
// does without: a run that grows a tree classifies every record it reads once the tree is grown,
// and counts its values in the nodes' distributions, so each of them is held to what a float
// keeps before growth starts, as the records that growth keeps are.
void SPRINTClassifier::checkNumbers(std::size_t from) {
  for (std::size_t i = from; i < static_cast<std::size_t>(numFields_); ++i) {
    const Feature& f = *features_[i];
    const ZORField& field = *inputFields_[i];
    if (f.type != Continuous || !field.hasValue()) continue;
    const auto number = field.getNumericValue();
    if (number && !fitsFloat(f, *number, true)) stopRun();
  }
}

// The tree keeps values in single precision. A value beyond the largest float would be infinite in
// the lists, the thresholds, the distributions and the tree file, which then could not be read: it
// is refused wherever a run that grows a tree reads it, whether or not growth keeps its record,
// and in every run's target. A value nearer to 0 than the smallest normal float keeps fewer digits
// or none: the first such value of a field is named in a warning, and growth goes on with what a
// float keeps of it.
bool SPRINTClassifier::fitsFloat(const Feature& f, double x, bool forTraining) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  constexpr double kSmallest = std::numeric_limits<float>::min();
  if (!forTraining && options_.UseMode != 0 && f.type != Regression) return true;
  if (std::fabs(x) > kLargest) {
    miningError(msg::kValueBeyondFloat, f.name, zorRealToStringC(x));
    return false;
  }
  if (forTraining && x != 0.0 && std::fabs(x) < kSmallest) {
    if (tinyWarned_.size() <= static_cast<std::size_t>(f.index)) tinyWarned_.resize(f.index + 1);
    if (tinyWarned_[f.index] == 0) {
      tinyWarned_[f.index] = 1;
      miningWarning(msg::kValueBelowFloat, f.name, zorRealToStringC(x));
    }
  }
  return true;
}

double SPRINTClassifier::prob() {
  randx_ = randx_ * 1103515245U + 12345U;
  return static_cast<double>(randx_ & 0x7fffffffU) / 2147483648.0;
}

void SPRINTClassifier::appendToLists(std::span<const float> values) {
  for (int a = 0; a <= numFields_; ++a) {
    stats_[a].update(values[a]);
    if (a == numFields_) {
      if (numFields_ == 0) {
        budget_.add(4);
        classOnly_.push_back(values[a]);
      }
      break;
    }
    attLists_[a]->insert(
        {values[a], static_cast<std::int32_t>(attLists_[a]->count()), values[numFields_]});
  }
}

// Through a batch as large as the rest of the budget allows: the records that the sample keeps
// are read into it, then scattered into the lists, until the source has none left.
void SPRINTClassifier::readData(float fraction) {
  TreeOptions& o = options_;
  attLists_.clear();
  lists_.planBlocks(numFields_);
  for (int i = 0; i < numFields_; ++i) {
    attLists_.push_back(std::make_unique<AttArray>(o.NumPoints, i, o.DiskBased != 0, lists_));
  }
  DataArray batch(std::min<std::int64_t>(o.NumPoints, lists_.available() / (4LL * o.NumFields + 8)),
                  budget_);
  batch.allocate(o.NumFields);
  std::vector<unsigned char> valid(o.NumFields + 1, 0);
  // A record that growth does without, passed over by the sample or left out for a missing
  // number, is classified all the same once the tree is grown, so its class is the tree's too.
  const auto read = [&](std::span<float> values) {
    const int kept = readRecord(values, valid, true);
    if (kept != 0) enterClassOfRecord();
    return kept;
  };
  const auto draw = [this] { return prob(); };
  const auto passOver = [this] {
    checkNumbers(0);
    enterClassOfRecord();
  };
  for (bool exhausted = false; !exhausted; batch.clear()) {
    exhausted = batch.fill(*dataCursor_, fraction, o.NumPoints, draw, read, passOver);
    batch.distribute(numFields_, features_, stats_, attLists_);
    for (std::int64_t i = 0; numFields_ == 0 && i < batch.count(); ++i) {
      budget_.add(4);
      classOnly_.push_back(batch[i][0]);
    }
    if (o.NumPoints > 0) {
      const double records = attLists_.empty() ? stats_.back().count : attLists_[0]->count();
      ZORMsg::updateStatusProgress(records / static_cast<double>(o.NumPoints));
    }
  }
  batch.deallocate();
  afterReading();
}

void SPRINTClassifier::afterReading() {
  TreeOptions& o = options_;
  const std::int64_t records = attLists_.empty() ? stats_.back().count : attLists_[0]->count();
  if (records == 0) {
    miningError(msg::kNoTrainingRecord);
    stopRun();
  }
  o.NumPoints = static_cast<std::int64_t>(stats_.back().count);
  warnOfMissingAsZero();
  warnOfLongSubsetSearches();
  if (o.Classification != 0 && features_[numFields_]->categorical().size() < 2) {
    miningError(msg::kSingleClass, features_[numFields_]->categorical().table.lookup(0), "2");
    stopRun();
  }
}

// Scoring takes a missing number for missing, and so do the other kinds; a tree grown with the
// missing numbers of a field as 0 may have learnt its splits from them. Each such field is named
// once, with the way to keep them missing or to leave their records out.
void SPRINTClassifier::warnOfMissingAsZero() {
  for (std::size_t i = 0; i < missingAsZero_.size(); ++i) {
    if (missingAsZero_[i] == 0) continue;
    miningWarning(msg::kMissingAsZero, features_[i]->name, std::to_string(missingAsZero_[i]));
  }
  missingAsZero_.clear();
}

// The search of every subset of an input's categories takes twice as long with each category: a
// few more than 20 take seconds at each node, 48 would take months. An input of up to
// kMostEnumeratedCategories is searched as asked, with a word when it is slow; one of more is
// searched greedily, and named, rather than leave the run without an end.
void SPRINTClassifier::warnOfLongSubsetSearches() {
  constexpr int kQuickSearch = 20;
  if (options_.SubsetStrat != 0) return;
  for (int i = 0; i < numFields_; ++i) {
    if (features_[i]->type != Categorical) continue;
    const int categories = features_[i]->categorical().size();
    if (categories > kMostEnumeratedCategories) {
      miningWarning(msg::kSubsetSearchGreedy, features_[i]->name, std::to_string(categories),
                    std::to_string(kMostEnumeratedCategories));
    } else if (categories > kQuickSearch) {
      miningWarning(msg::kLongSubsetSearch, features_[i]->name, std::to_string(categories),
                    std::to_string(categories - 1));
    }
  }
}

void SPRINTClassifier::initialize() {
  TreeOptions& o = options_;
  if (o.ApplyTree != 0 || o.PruneTree != 0) return;
  ZORMsg::updateStatusPhase(msg::kPhaseReading, 0, 0.0);
  readData(o.FeatureSelection != 0 ? o.SampleFrac : 1.0F);
  dataCursor_->close();
  numClasses_ = o.Classification != 0 ? features_[numFields_]->categorical().size() : 1;
  o.NumClasses = o.Classification != 0 ? numClasses_ : o.NumClasses;
  readCostMatrix();
  context_.cost = costMatrix_.get();
}

void SPRINTClassifier::growFromRows(const std::vector<std::vector<float>>& rows) {
  attLists_.clear();
  lists_.planBlocks(numFields_);
  for (int i = 0; i < numFields_; ++i) {
    attLists_.push_back(
        std::make_unique<AttArray>(std::ssize(rows), i, options_.DiskBased != 0, lists_));
  }
  for (const auto& row : rows) appendToLists(row);
  afterReading();
  numClasses_ = options_.Classification != 0 ? features_[numFields_]->categorical().size() : 1;
  options_.NumClasses = options_.Classification != 0 ? numClasses_ : options_.NumClasses;
  readCostMatrix();
  context_.cost = costMatrix_.get();
  setGrowthModes();
  makeRoot();
  if (numFields_ > 0) growDecisionTree();
  tree_->removeSame();
  tree_->restoreCategVals();
}

void SPRINTClassifier::setGrowthModes() {
  perNodeLists_ = !(options_.DiskBased != 0 && options_.MultipleFiles == 0);
  depthFirst_ = options_.DepthFirst != 0;
  unifiedPass_ = options_.UnifiedPass != 0;
  firstLevel_ = true;
}

void SPRINTClassifier::makeRoot() {
  tree_ = std::make_unique<GrowNode>(numClasses_, numFields_, context_);
  std::fill(tree_->present.begin(), tree_->present.end(), 1);
  prepareData();
  tree_->value = tree_->bestDec();
}

int SPRINTClassifier::build() {
  TreeOptions& o = options_;
  o.CurrentState = 1;
  ZORMsg::updateStatusPhase(msg::kPhaseGrowing, 0, 0.0);
  setGrowthModes();
  makeRoot();
  if (numFields_ > 0) growDecisionTree();
  tree_->removeSame();
  tree_->restoreCategVals();
  if (o.UnprunedTree != 0 && printClassificationTree(kUnprunedLabel, *tmpOutput_) != kDone) {
    stopRun();
  }
  o.CurrentState = 4;
  return kDone;
}

// The root's counts, the cost matrix, and the root's core over the sorted lists. A run without
// input attributes has no lists: the root then counts the class values read.
void SPRINTClassifier::prepareData() {
  for (auto& list : attLists_) {
    if (features_[list->attIndex()]->type == Continuous) list->sort();
  }
  if (!attLists_.empty()) {
    ListReader reader(*attLists_[0]);
    for (SprintAtt r; reader.next(r);) tree_->addVector(r.classValue);
  }
  for (const float c : classOnly_) tree_->addVector(c);
  budget_.release(4 * std::ssize(classOnly_));
  std::vector<float>().swap(classOnly_);
  adjustCostMatrix();
  normalizeCostMatrix();
  if (attLists_.empty()) return;
  tree_->core = std::make_unique<SPRINTCore>(*tree_);
  SPRINTCore& core = *tree_->core;
  if (perNodeLists_) {
    core.ownLists = std::move(attLists_);
    for (auto& list : core.ownLists) core.lists.push_back(list.get());
  } else {
    levelLists_[0][0] = std::move(attLists_);
    for (auto& list : levelLists_[0][0]) core.lists.push_back(list.get());
    for (const auto& [parity, side] : {std::pair{0, 1}, {1, 0}, {1, 1}}) {
      for (int i = 0; i < numFields_; ++i) {
        levelLists_[parity][side].push_back(
            std::make_unique<AttArray>(levelLists_[0][0][i]->count(), i, true, lists_));
      }
    }
    resetLevelReaders(0);
  }
  attLists_.clear();
}

void SPRINTClassifier::resetLevelReaders(int parity) {
  for (int side = 0; side < 2; ++side) {
    sideReaders_[side].clear();
    for (int i = 0; i < numFields_; ++i) {
      sideReaders_[side].push_back(std::make_unique<ListReader>(*levelLists_[parity][side][i]));
    }
  }
}

AttArray* SPRINTClassifier::listOf(const SPRINTCore& core, int att) const {
  return perNodeLists_ ? core.ownLists[att].get() : core.lists[att];
}

ListReader& SPRINTClassifier::readerFor(GrowNode& node, int att, std::unique_ptr<ListReader>& own) {
  SPRINTCore& core = *node.core;
  if (perNodeLists_ || depthFirst_) {
    own = std::make_unique<ListReader>(*listOf(core, att));
    if (!perNodeLists_) own->seek(core.listOffset);
    return *own;
  }
  ListReader& reader = *sideReaders_[core.childIndex][att];
  reader.seek(core.listOffset);
  return reader;
}

void SPRINTClassifier::growDecisionTree() {
  if (depthFirst_) {
    growDepthFirst();
  } else {
    growLevels();
  }
  sideReaders_ = {};
  levelLists_ = {};
}

void SPRINTClassifier::growLevels() {
  std::vector<GrowNode*> level{tree_.get()};
  std::vector<GrowNode*> next;
  for (int d = 0; !level.empty();) {
    growLevel(level);
    if (tree_->expandLevel(d, next) == kError) {
      std::cerr << "ERROR: expandLevel failed in growDecisionTree\n";
      return;
    }
    updateLabels(d, level);
    ++d;
    ZORMsg::updateStatusMessage(msg::kLevelGrown, {std::to_string(d)});
    level.swap(next);
    next.clear();
  }
}

void SPRINTClassifier::growDepthFirst() {
  std::vector<GrowNode*> stack;
  std::vector<GrowNode*> level;
  GrowNode* x = tree_.get();
  while (x != nullptr) {
    level.push_back(x);
    growLevel(level);
    if (x->expandLevel(x->depth, stack) == kError) {
      std::cerr << "ERROR: expand failed in SPRINTClassifier::growDecisionTree()\n";
      return;
    }
    updateLabels(x->depth, level);
    level.clear();
    x = nullptr;
    while (!stack.empty()) {
      GrowNode* top = stack.back();
      stack.pop_back();
      if (top->core && top->isImpure() != 0) {
        x = top;
        break;
      }
      cleanupNodes(*top);
    }
  }
}

void SPRINTClassifier::growLevel(std::vector<GrowNode*>& level) {
  if (unifiedPass_) {
    // After the first level, every open node was evaluated while its parent's records were
    // distributed.
    if (!firstLevel_) return;
    firstLevel_ = false;
  }
  std::erase_if(level, [this](GrowNode* node) {
    if (node->isImpure() != 0) {
      initializeCore(*node);
      return false;
    }
    cleanupNodes(*node);
    return true;
  });
  if (level.empty()) return;
  for (int a = 0; a < numFields_; ++a) processAtt(a, level);
  for (GrowNode* node : level) {
    if (node->core) node->core->deleteCounts();
  }
}

// The count tables of an open node, and in the unified pass of a classification run the array that
// keeps side 0 of the best split: child 0 takes over its parent's, which has served its purpose.
void SPRINTClassifier::initializeCore(GrowNode& node) {
  if (!node.core) return;
  SPRINTCore& core = *node.core;
  core.allocCounts();
  if (!unifiedPass_ || options_.Classification == 0 || !core.leftClassCounts.empty()) return;
  GrowNode* parent = node.parent();
  if (parent != nullptr && parent->core && !parent->core->leftClassCounts.empty()) {
    core.leftClassCounts = std::exchange(parent->core->leftClassCounts, {});
  } else {
    core.leftClassCounts.assign(numClasses_, 0);
  }
}

void SPRINTClassifier::processAtt(int att, const std::vector<GrowNode*>& level) {
  const Feature& f = *features_[att];
  for (GrowNode* node : level) {
    if (node->core) node->core->initializeEvaluation(f);
  }
  for (GrowNode* node : level) {
    if (!node->core) continue;
    std::unique_ptr<ListReader> own;
    ListReader& reader = readerFor(*node, att, own);
    SprintAtt r;
    for (Count i = 0; i < node->count; ++i) {
      if (!reader.next(r)) {
        std::cerr << "AttributeList EOF reached prematurely!\n";
        break;
      }
      node->core->evaluate(f, r.value, r.classValue);
    }
  }
  for (GrowNode* node : level) {
    if (node->core) node->core->finalizeEvaluation(f);
  }
}

void SPRINTClassifier::updateLabels(int level, std::vector<GrowNode*>& nodes) {
  std::unique_ptr<Probe> probe;
  for (GrowNode* node : nodes) {
    if (node->hasChildren() && initializeChildren(*node) > 0) {
      if (splitTestAttrib(*node, probe) != kDone) {
        cleanupNodes(*node);
        node->deleteChildren();
        node->deleteSolution();
      } else {
        splitRemainAttribs(*node, probe.get());
        if (unifiedPass_) {
          for (int j = 0; j < 2 && node->hasChildren(); ++j) {
            GrowNode* c = node->child(j);
            if (c != nullptr && c->core) c->core->deleteCounts();
          }
        }
      }
      if (probe && probe->type() != "BitProbe") probe.reset();
    }
    if (node->core) {
      deleteRecords(*node);
      node->core.reset();
    }
  }
  if (!perNodeLists_ && !depthFirst_) {
    resetLevelReaders((level + 1) % 2);
    for (int side = 0; side < 2; ++side) {
      for (auto& list : levelLists_[level % 2][side]) list->clear(-1);
    }
  }
}

int SPRINTClassifier::initializeChildren(GrowNode& node) {
  if (!node.hasChildren()) return 0;
  if (!node.core) {
    std::cerr << "Node had children but no Core!  Truncating at this node.\n";
    return 0;
  }
  if (unifiedPass_) {
    if (node.depth + 1 == options_.GrowthMaxDepth) {
      unifiedPass_ = false;
    } else {
      childStatistics(node);
    }
  }
  int made = 0;
  for (int j = 0; j < 2; ++j) {
    GrowNode* c = node.child(j);
    if (c == nullptr) continue;
    // A pure child is a finished leaf: its records go to no list.
    if (unifiedPass_ && c->isImpure() == 0) continue;
    c->core = std::make_unique<SPRINTCore>(*c);
    c->core->childIndex = j;
    if (perNodeLists_) {
      c->core->ownLists.resize(numFields_);
    } else {
      for (auto& list : levelLists_[c->depth % 2][j]) c->core->lists.push_back(list.get());
    }
    ++made;
  }
  return made;
}

// The children's counts (or target sums) as the node's best split found them.
void SPRINTClassifier::childStatistics(GrowNode& node) {
  const SPRINTCore& core = *node.core;
  GrowNode* left = node.child(0);
  GrowNode* right = node.child(1);
  if (left == nullptr || right == nullptr) return;
  left->count = core.leftCount;
  right->count = node.count - core.leftCount;
  if (options_.Classification != 0) {
    for (int k = 0; k < numClasses_; ++k) {
      const Count l = k < std::ssize(core.leftClassCounts) ? core.leftClassCounts[k] : 0;
      left->counts[k] = l;
      right->counts[k] = node.counts[k] - l;
    }
  } else {
    left->sum = core.leftSum;
    left->sqSum = core.leftSqSum;
    left->counts[0] = core.leftCount;
    right->sum = node.sum - core.leftSum;
    right->sqSum = node.sqSum - core.leftSqSum;
    right->counts[0] = node.count - core.leftCount;
  }
  for (GrowNode* c : {left, right}) {
    c->modelCounts = c->counts;
    if (options_.Classification != 0) {
      for (int k = 0; k < numClasses_; ++k) c->present[k] = c->counts[k] > 0 ? 1 : 0;
    }
  }
}

// In the unified pass, the open children evaluate f while the node's list of f is distributed.
void SPRINTClassifier::startChildEvaluation(GrowNode& node, const Feature& f) {
  if (!unifiedPass_) return;
  for (int j = 0; j < 2; ++j) {
    GrowNode* c = node.child(j);
    if (c == nullptr || !c->core) continue;
    initializeCore(*c);
    c->core->initializeEvaluation(f);
  }
}

void SPRINTClassifier::endChildEvaluation(GrowNode& node, const Feature& f) {
  if (!unifiedPass_) return;
  for (int j = 0; j < 2; ++j) {
    GrowNode* c = node.child(j);
    if (c != nullptr && c->core) c->core->finalizeEvaluation(f);
  }
}

void SPRINTClassifier::prepareChildLists(GrowNode& node, int att) {
  for (int j = 0; j < 2; ++j) {
    GrowNode* c = node.child(j);
    if (c == nullptr || !c->core) continue;
    SPRINTCore& core = *c->core;
    if (perNodeLists_ && !core.ownLists[att]) {
      const Count size = j == 0 ? node.core->leftCount : node.count - node.core->leftCount;
      core.ownLists[att] = std::make_unique<AttArray>(size, att, options_.DiskBased != 0, lists_);
    }
    core.listOffset = listOf(core, att)->count();
  }
}

void SPRINTClassifier::releaseNodeList(GrowNode& node, int att) {
  if (perNodeLists_) node.core->ownLists[att].reset();
}

int SPRINTClassifier::splitTestAttrib(GrowNode& node, std::unique_ptr<Probe>& probe) {
  const int a = node.testAtt();
  const Feature& f = *features_[a];
  prepareChildLists(node, a);
  startChildEvaluation(node, f);
  const Count count = node.count;
  const Count left = node.core->leftCount;
  const bool probeRight = left >= count / 2;
  if (!probe) {
    probe = probeRight ? getRidProbe(options_.NumPoints, count - left)
                       : getRidProbe(options_.NumPoints, left);
  }
  if (!probe) return kError;
  std::unique_ptr<ListReader> own;
  ListReader& reader = readerFor(node, a, own);
  SprintAtt r;
  for (Count i = 0; i < count; ++i) {
    if (!reader.next(r)) {
      std::cerr << "AttributeList EOF reached prematurely!\n";
      break;
    }
    GrowNode* c = node.applyTest(r.value);
    const bool isRight = c == node.child(1);
    if (c != nullptr && c->core) {
      if (unifiedPass_) {
        c->core->evaluate(f, r.value, r.classValue);
      } else {
        c->addVector(r.classValue);
      }
      listOf(*c->core, a)->insert(r);
    }
    probe->consider(r.rid, probeRight ? isRight : !isRight);
  }
  endChildEvaluation(node, f);
  own.reset();
  releaseNodeList(node, a);
  return kDone;
}

void SPRINTClassifier::splitRemainAttribs(GrowNode& node, Probe* probe) {
  const Count count = node.count;
  const Count left = node.core->leftCount;
  GrowNode* larger = left >= count / 2 ? node.child(0) : node.child(1);
  GrowNode* smaller = larger == node.child(0) ? node.child(1) : node.child(0);
  const int testAtt = node.testAtt();
  for (int i = 0; i < numFields_; ++i) {
    if (i == testAtt) continue;
    const Feature& f = *features_[i];
    prepareChildLists(node, i);
    startChildEvaluation(node, f);
    std::unique_ptr<ListReader> own;
    ListReader& reader = readerFor(node, i, own);
    SprintAtt r;
    for (Count k = 0; k < count; ++k) {
      if (!reader.next(r)) {
        std::cerr << "AttributeList EOF reached prematurely!\n";
        break;
      }
      GrowNode* c = larger;
      if (left != 0 && left != count) {
        const int answer = probe->probe(r.rid);
        if (answer < 0) {
          own.reset();
          cleanupNodes(node);
          node.deleteChildren();
          node.deleteSolution();
          std::cerr << "Probe lookup failed.  Truncating a node!\n";
          return;
        }
        c = answer == 1 ? smaller : larger;
      }
      if (c != nullptr && c->core) {
        if (unifiedPass_) c->core->evaluate(f, r.value, r.classValue);
        listOf(*c->core, i)->insert(r);
      }
    }
    endChildEvaluation(node, f);
    own.reset();
    releaseNodeList(node, i);
  }
}

void SPRINTClassifier::deleteRecords(GrowNode& node) {
  if (!node.core) return;
  SPRINTCore& core = *node.core;
  if (perNodeLists_) {
    core.ownLists.clear();
  } else if (depthFirst_) {
    for (AttArray* list : core.lists) list->clear(node.count);
  }
  core.lists.clear();
}

void SPRINTClassifier::cleanupNodes(GrowNode& start) {
  preOrder(start, [this](GrowNode& node) {
    if (node.core) {
      node.core->deleteCounts();
      if (perNodeLists_) deleteRecords(node);
      node.core.reset();
    }
    if (node.numChildren >= 2 && node.hasChildren() && node.test) return true;
    node.deleteChildren();
    node.deleteSolution();
    return false;
  });
}

void SPRINTClassifier::cleanup() {
  if (tree_) cleanupNodes(*tree_);
  attLists_.clear();
  sideReaders_ = {};
  levelLists_ = {};
}

void SPRINTClassifier::ReportCurrentState() {
  if (!tree_) return;
  switch (options_.CurrentState) {
    case 1:
    case 2:
    case 3:
      cleanup();
      printClassificationTree(kUnprunedLabel, *output_);
      break;
    case 4:
      if (options_.UnprunedTree == 0) printClassificationTree(kUnprunedLabel, *output_);
      break;
    case 5:
      cleanup();
      printClassificationTree(kPrunedLabel, *output_);
      break;
    default:
      break;
  }
}

int SPRINTClassifier::pruneTree() {
  TreeOptions& o = options_;
  o.CurrentState = 5;
  ZORMsg::updateStatusPhase(msg::kPhasePruning, 0, 0.0);
  if (o.TreePruning != 0) PruneTreeForAcc();
  if (o.PruneFactor > 0.0) {
    tree_->removeSmallNodes();
    tree_->removeDeepNodes();
    tree_->removeOveraccNodes();
  }
  o.CurrentState = 6;
  return kDone;
}

int SPRINTClassifier::PruneTreeForAcc() {
  TreeOptions& o = options_;
  context_.errorUnit = 1.0;
  if (o.Regression != 0 && tree_->count > 0) {
    const auto n = static_cast<double>(tree_->count);
    const double variance = (tree_->sqSum - tree_->sum * tree_->sum / n) / n;
    if (variance > 0.0 && std::isfinite(variance)) context_.errorUnit = variance;
  }
  o.RootLeaves = tree_->countLeaves();
  o.RootNodes = tree_->countNodes();
  const std::vector<int> subsets = tree_->countSubsets(numFields_ + 1);
  if (o.PruneFactor <= 0.0) return kDone;
  switch (o.PruningAlg) {
    case 0:
      tree_->fullMdlPruning(subsets.data());
      break;
    case 1:
      tree_->partialMdlPruning(subsets.data(), false);
      tree_->restoreChildren();
      break;
    case 2:
      o.PruningAlg = 0;
      tree_->fullMdlPruning(subsets.data());
      o.PruningAlg = 3;
      tree_->partialMdlPruning(subsets.data(), true);
      tree_->restoreChildren();
      break;
    default:
      break;
  }
  return kDone;
}

}  // namespace zor::tree
