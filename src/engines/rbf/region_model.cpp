/*
 * Builds the region tree of an RBF model, as a single root for training or from the regions of a
 * loaded result, and predicts from it. For a loaded result the constructor records where each
 * model field lies in the stored vectors, takeQuantileSettings then removes the quantile regions
 * from the list, and buildTree links the rest, with makeRegion converting each one. The tree owns
 * the regions; the list of summed regions points into it, and predict runs over that list.
 * prepareForScoring has to come between the building and the first prediction.
 */
#include "engines/rbf/region_model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "engines/rbf/messages.h"

namespace zor {
namespace {

constexpr double kOldVersion = 2.0;
constexpr double kOriginalQuantilesOfOldVersion[] = {2, 10, 25, 50, 75, 90, 98};

bool isWeighted(long type) {
  return type == static_cast<long>(ZOR_RegionType::kWeighted) ||
         type == static_cast<long>(ZOR_RegionType::kWeightedLeaf);
}

bool isQuantile(const ZORDRegion& region) {
  return region.type == static_cast<long>(ZOR_RegionType::kQuantile);
}

// The regions that wait for their parent, by parent number, each group in list order.
class PendingSons {
 public:
  // Each entry must be non-null, since its parent number is read here; takeQuantileSettings has
  // erased the slots that its moves emptied. The list is held by reference and must keep its size
  // and order while this object lives, because the groups store positions in it.
  explicit PendingSons(std::vector<std::unique_ptr<ZORDRegion>>& regions) : regions_(regions) {
    for (std::size_t i = 0; i < regions.size(); ++i) {
      groups_[leadingInteger(regions[i]->parentNumber)].indexes.push_back(i);
    }
    left_ = regions.size();
  }

  // The first region still waiting for that parent, or null.
  std::unique_ptr<ZORDRegion> take(long parent) {
    const auto group = groups_.find(parent);
    if (group == groups_.end() || group->second.next == group->second.indexes.size()) {
      return nullptr;
    }
    --left_;
    return std::move(regions_[group->second.indexes[group->second.next++]]);
  }
  bool has(long parent) const {
    const auto group = groups_.find(parent);
    return group != groups_.end() && group->second.next < group->second.indexes.size();
  }
  std::size_t left() const { return left_; }

 private:
  struct Group {
    std::vector<std::size_t> indexes;
    std::size_t next = 0;
  };
  std::vector<std::unique_ptr<ZORDRegion>>& regions_;
  std::unordered_map<long, Group> groups_;
  std::size_t left_ = 0;
};

ReturnCode brokenTree() { return miningError(rbf::msg::kRegionTreeBroken); }

// A region is reported by its number, which must fit the result's 32 bits; 0 is the mark of the
// root's parent. The root is region 1 whatever its own text.
constexpr long kLargestRegionNumber = 2147483647;

ReturnCode badRegionNumber(const ZORDRegion& region) {
  return miningError(rbf::msg::kModelNotRead, "X-Region number " + region.number);
}

// Fixes the valid limits of the active continuous fields before any record reads them. A field
// that a document describes by neither statistics nor limits is given none: its values stay as
// they are under every outlier treatment.
void makeAbsoluteLimits(ZORRBFModel& model) {
  for (ZORNumericField* field : model.continuousFields()) {
    ZORContinuousStatistics& stats = field->continuousStatistics();
    if (hasValidRange(stats)) stats.makeAbsoluteLimits();
  }
}

}  // namespace

ZORRegionModel::ZORRegionModel(ZORRBFModel* model) : model_(model) {
  makeAbsoluteLimits(*model);
  auto region = std::make_unique<ZORRegion>(1, 0, model);
  // The raw pointers are taken before the region moves into the tree. The move hands over
  // ownership and leaves the object at its address, so they stay valid.
  currentRegion_ = region.get();
  summedRegions_.push_back(region.get());
  root_ = std::make_unique<ZORRBFTree>(std::move(region));
  regionCount_ = 1;
  if (model->computesQuantiles()) {
    originalQuantiles_ = model->quantileLimits_;
    quantileLabels_ = originalQuantiles_;
    numberOfQuantiles_ = std::ssize(quantileLabels_);
    checkQuantilePowerOption();
  }
}

ZORRegionModel::ZORRegionModel(ReturnCode& rc, const std::vector<long>& discreteNumericIndex,
                               const std::vector<long>& categoricalIndex,
                               const std::vector<long>& continuousIndex,
                               const std::vector<long>& discreteUsage,
                               const std::vector<long>& continuousUsage,
                               std::vector<std::unique_ptr<ZORDRegion>> regions, ZORRBFModel* model)
    : model_(model), regionCount_(std::ssize(regions)) {
  rc = kDone;
  makeAbsoluteLimits(*model);
  // The layout lists continuous, discrete numeric and then categorical fields, and
  // reorderMathArrays fills the model's vectors in this order. With one field of each of the first
  // two kinds and a categorical field of 3 categories, the spans have lengths 1, 1 and 3 and fill
  // positions 0, 1 and 2 to 4.
  for (std::size_t i = 0; i < continuousIndex.size(); ++i) {
    layout_.push_back({model->continuousFields()[i], continuousUsage[continuousIndex[i]], 1});
  }
  for (std::size_t j = 0; j < discreteNumericIndex.size(); ++j) {
    layout_.push_back(
        {model->discreteNumericFields()[j], discreteUsage[discreteNumericIndex[j]], 1});
  }
  for (std::size_t f = 0; f < categoricalIndex.size(); ++f) {
    layout_.push_back({model->categoricalFields()[f], discreteUsage[categoricalIndex[f]],
                       model->categoryCounts()[f]});
  }
  takeQuantileSettings(rc, regions);
  // A quantile warning in rc survives a tree that was built without error, while a code from the
  // tree replaces it. After a negative rc the tree may be absent or partly built, so predict must
  // not be called.
  if (const ReturnCode code = buildTree(std::move(regions)); code != kDone) rc = code;
}

ZORRegionModel::~ZORRegionModel() = default;

void ZORRegionModel::takeQuantileSettings(ReturnCode& rc,
                                          std::vector<std::unique_ptr<ZORDRegion>>& regions) {
  if (model_->computesQuantiles()) {
    const auto quantile =
        std::ranges::find_if(regions, [](const auto& r) { return isQuantile(*r); });
    const ZORDPredictionResult& result = *model_->loadedResult();
    if (quantile == regions.end()) {
      rc = miningWarning(rbf::msg::kNoQuantileRegion);
      model_->stopComputingQuantiles();
    } else if (result.getVersion() == kOldVersion) {
      originalQuantiles_.assign(std::begin(kOriginalQuantilesOfOldVersion),
                                std::end(kOriginalQuantilesOfOldVersion));
      // In this version one quantile region carries the quantile data in its vectors: the labels
      // in the centre, the quantiles in the direction and the quantiles before elimination in the
      // variance. They are read here, before the loop below may move the region away.
      quantileLabels_ = (*quantile)->centre;
      numberOfQuantiles_ = std::ssize(quantileLabels_);
      quantilesBeforeElimination_ = (*quantile)->variance;
      quantiles_ = (*quantile)->direction;
    } else {
      // Any other version keeps its quantiles in the result's own lists.
      originalQuantiles_ = result.getOriginalQuantiles();
      quantileLabels_ = result.getQuantileLabels();
      numberOfQuantiles_ = std::ssize(quantileLabels_);
      quantiles_ = result.getQuantiles();
    }
  }
  // A test run measures the quantile regions again; scoring has no use for them.
  if (model_->computesQuantiles() && model_->useMode() == RBFUseMode::kTest) {
    for (auto& region : regions) {
      if (isQuantile(*region)) storedQuantileRegions_.push_back(std::move(region));
    }
  }
  // The null test has to come first: the slots moved from above are null, and isQuantile would
  // dereference them.
  std::erase_if(regions,
                [](const auto& region) { return region == nullptr || isQuantile(*region); });
}

ReturnCode ZORRegionModel::buildTree(std::vector<std::unique_ptr<ZORDRegion>> regions) {
  PendingSons pending(regions);
  const std::unique_ptr<ZORDRegion> stored = pending.take(0);
  if (stored == nullptr) return brokenTree();
  if (const ReturnCode code = checkRootVariances(*stored); code < 0) return code;
  if (model_->loadedResult()->getVersion() == kOldVersion) model_->setOffset(stored->offset);
  auto rootRegion = makeRegion(*stored, 1, true);
  if (rootRegion == nullptr) return kError;
  currentRegion_ = rootRegion.get();
  root_ = std::make_unique<ZORRBFTree>(std::move(rootRegion));

  // The leaves still to visit, the next one in pre-order on top.
  std::vector<ZORRBFTree*> leaves{root_.get()};
  std::unordered_set<long> numbers{1};
  while (pending.left() > 0) {
    // Regions are left but no leaf can take them: their parent number is unknown, a parent has a
    // third son, or a second region names 0 as its parent. Regions that name each other as parents
    // end here too.
    if (leaves.empty()) return brokenTree();
    ZORRBFTree* leaf = leaves.back();
    leaves.pop_back();
    const long number = leaf->getRegion()->getRegionNumber();
    if (!pending.has(number)) continue;
    ZORRBFTree* sons[2] = {nullptr, nullptr};
    for (long position = 0; position < 2; ++position) {
      const std::unique_ptr<ZORDRegion> son = pending.take(number);
      if (son == nullptr) return brokenTree();
      const long sonNumber = leadingInteger(son->number);
      // The insert runs only for a number in range. As the set starts with 1, a son numbered 1 is
      // refused like other repeats, so a parent number names one node of the tree.
      if (sonNumber < 1 || sonNumber > kLargestRegionNumber || !numbers.insert(sonNumber).second) {
        return badRegionNumber(*son);
      }
      auto region = makeRegion(*son, sonNumber, false);
      if (region == nullptr) return kError;
      sons[position] = static_cast<ZORRBFTree*>(
          leaf->addAsSon(position, std::make_unique<ZORRBFTree>(std::move(region))));
    }
    // Son 1 goes on the stack first so that son 0 is visited first. Numbers being unique, this
    // does not change the shape of the tree, but it fixes the order of the summed regions and
    // their indexes: when region 1 has sons 2 and 3, the sons of 2 are made before those of 3.
    leaves.push_back(sons[1]);
    leaves.push_back(sons[0]);
  }
  return kDone;
}

std::unique_ptr<ZORRegion> ZORRegionModel::makeRegion(const ZORDRegion& stored, long number,
                                                      bool isRoot) {
  // The vectors that a region stores run over the same positions.
  const std::size_t lengths[] = {stored.variance.size(), stored.centre.size(),
                                 stored.direction.size()};
  const std::size_t stores = *std::ranges::max_element(lengths);
  // Lengths of 5, 5 and 0 pass, the empty vector standing for zeros; 5, 4 and 0 are refused.
  if (std::ranges::any_of(lengths, [stores](std::size_t n) { return n != 0 && n != stores; })) {
    miningError(rbf::msg::kVectorLengthsDiffer, lengths[0], lengths[1], lengths[2], stored.number);
    return nullptr;
  }
  std::vector<double> variance;
  std::vector<double> direction;
  std::vector<double> centre;
  if (reorderMathArrays(stored, variance, direction, centre) < 0) return nullptr;
  std::unique_ptr<ZORRegion> region;
  if (isWeighted(stored.type)) {
    region = std::make_unique<ZORRegion>(number, std::ssize(summedRegions_), model_);
    region->setWeight(stored.weight);
    summedRegions_.push_back(region.get());
  } else {
    region = std::make_unique<ZORRegion>(number, -1, model_);
    // A root of this type is not made constant: it gets neither a constant nor a place in the sum.
    if (!isRoot && stored.type == static_cast<long>(ZOR_RegionType::kConstantLeaf)) {
      region->makeConstant(stored.weight);
      constantLeaves_ = true;
    }
  }
  region->setVectors(std::move(centre), std::move(direction), std::move(variance));
  return region;
}

ReturnCode ZORRegionModel::reorderMathArrays(const ZORDRegion& region,
                                             std::vector<double>& variance,
                                             std::vector<double>& direction,
                                             std::vector<double>& centre) const {
  const std::vector<double>* sources[] = {&region.variance, &region.direction, &region.centre};
  std::vector<double>* targets[] = {&variance, &direction, &centre};
  for (int v = 0; v < 3; ++v) {
    const std::vector<double>& source = *sources[v];
    std::vector<double>& target = *targets[v];
    target.assign(model_->vectorSize(), 0.0);
    // A vector that the region does not store is all 0.0.
    if (source.empty()) continue;
    std::size_t k = 0;
    for (const Span& span : layout_) {
      // The span is checked against each stored vector before the copy reads it. A span that
      // starts at 3 with length 4 needs 7 values, so a vector of 6 is refused.
      if (span.source < 0 || span.source + span.length > std::ssize(source)) {
        return miningError(rbf::msg::kRegionsOutOfLayout, region.number, source.size(),
                           span.field->getName(), span.source, span.source + span.length - 1);
      }
      for (long i = 0; i < span.length; ++i) target[k++] = source[span.source + i];
    }
  }
  return kDone;
}

void ZORRegionModel::prepareForScoring() {
  for (ZORTree* node = root_.get(); node != nullptr;
       node = node->setToNext(ZORTreeTraversalOrder::kPreOrder)) {
    static_cast<ZORRBFTree*>(node)->getRegion()->prepareDistanceUnits();
  }
}

std::span<const double> ZORRegionModel::getGlobalVariances() const {
  return root_->getRegion()->variance();
}

double ZORRegionModel::predict(int& valid, double& nearestDistance) const {
  valid = 1;
  // This comes first because the owner, the dimension count and the radial functions all depend on
  // what it reads from the record.
  model_->setEffectiveDimensions();
  // The owner is looked up only when some leaf is constant; otherwise the sum needs no descent
  // through the tree.
  const ZORRegion* owner = constantLeaves_ ? root_->determineOwner() : nullptr;
  const float ratio =
      static_cast<float>(model_->effectiveDimensions()) / static_cast<float>(model_->vectorSize());
  // The negated test also rejects NaN, which a vector size of 0 would give. With 2 of 8 dimensions
  // present the ratio is 0.25 and passes; with 1 of 8 it is 0.125 and there is no prediction.
  if (!(ratio >= 0.25F)) {
    nearestDistance = DBL_MAX;
    valid = 0;
    return -DBL_MAX;
  }
  double sum = 0.0;
  if (owner != nullptr && owner->isConstant()) {
    nearestDistance = 0.0;
    sum = owner->weight();
  } else {
    nearestDistance = DBL_MAX;
    for (const ZORRegion* region : summedRegions_) {
      double distance = 0.0;
      const double r = region->rbf(distance);
      sum += region->weight() * r;
      if (distance < nearestDistance) nearestDistance = distance;
    }
  }
  // The radial functions lie between 0 and 1, so only weights or an offset near the largest
  // double can take the sum past it, whatever the record.
  if (!std::isfinite(sum + model_->offset())) valid = kPredictionBeyondDouble;
  return sum;
}

// The owner is found from the record still in the fields, so this has to be called after predict
// and before another record is read.
ReturnCode ZORRegionModel::warnBeyondDouble(double value) const {
  return miningWarning(rbf::msg::kBeyondDouble, root_->determineOwner()->getRegionNumber(), value,
                       model_->offset());
}

std::vector<double> ZORRegionModel::quantileLabelsOf(std::string_view option) {
  std::string text(option);
  std::ranges::replace(text, ';', ' ');
  std::vector<double> labels;
  // "5;50;x;95" becomes "5 50 x 95" and gives the labels 5, 50 and 95. The words are views of the
  // local text and must not outlive it.
  for (const std::string_view word : words(text)) {
    if (const auto value = zorStringToRealC(word)) labels.push_back(*value);
  }
  return labels;
}

void ZORRegionModel::checkQuantilePowerOption() {
  if (!model_->computesQuantiles() || model_->quantileOption().empty()) return;
  quantileLabels_ = quantileLabelsOf(model_->quantileOption());
  numberOfQuantiles_ = std::ssize(quantileLabels_);
}

}  // namespace zor
