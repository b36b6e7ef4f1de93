// The training half of the region model: growing the tree pass by pass, the quantile regions and
// the error measures over the whole tree.
#include <cmath>

#include "anacore/messages/message_service.h"
#include "engines/rbf/region_model.h"
#include "engines/rbf/training/messages.h"
#include "engines/rbf/training/rbf_run_state.h"
#include "engines/rbf/training/region_statistics.h"

namespace zor {
namespace {

// The run cannot go on: the driver ends with exit status 2.
ReturnCode fatal(ZORRBFModel& model, long message) {
  model.run().fatal = true;
  return miningError(message);
}

std::unique_ptr<ZORRegion> newRegion(long number, long index, ZORRBFModel* model) {
  auto region = std::make_unique<ZORRegion>(number, index, model);
  region->setTraining(std::make_shared<ZORRegionTraining>(model));
  return region;
}

// The son on `side` of the parent: its centre moved along the parent's split direction by
// 0.6 direction / r, r the parent's target deviation, and the parent's variances.
ReturnCode moveSon(const ZORRegion& parent, long side, ZORRegion& son, ZORRBFModel& model) {
  const double r = std::sqrt(parent.targetVariance());
  // Written as a negated comparison so that NaN is caught along with zero; r is a divisor below.
  if (!(r > 0.0)) return fatal(model, rbf::msg::kNoTargetVariance);
  if (side != 1 && side != 2) return miningError(rbf::msg::kBadSide, side);
  const double sign = side == 1 ? 1.0 : -1.0;
  std::vector<double> centre(parent.centre().size(), 0.0);
  std::vector<double> variance(parent.variance().size(), 0.0);
  for (std::size_t i = 0; i < centre.size(); ++i) {
    if (!(parent.variance()[i] > 0.0)) return fatal(model, rbf::msg::kNoVariance);
    // With a target variance of 4, r is 2; a centre at 50 and a direction of 10 shift by 10 * 0.6
    // / 2 = 3, so side 1 lands at 53 and side 2 at 47.
    centre[i] = parent.centre()[i] + sign * parent.direction()[i] * 0.6 / r;
    variance[i] = parent.variance()[i];
  }
  // The son starts with a zero direction; its own comes from the records it receives in a later
  // pass.
  son.setVectors(std::move(centre), std::vector<double>(parent.direction().size(), 0.0),
                 std::move(variance));
  return kDone;
}

}  // namespace

// Gives every region of the tree a fresh set of training data, inner nodes included, since
// errorsOf() and statisticsOf() are used on them too. For a test, the target variance and the
// quantile regions are also made ready.
void ZORRegionModel::attachTrainingData() {
  for (ZORTree* node = root_.get(); node != nullptr;
       node = node->setToNext(ZORTreeTraversalOrder::kPreOrder)) {
    ZORRegion& region = *static_cast<ZORRBFTree*>(node)->getRegion();
    region.setTraining(std::make_shared<ZORRegionTraining>(model_));
  }
  if (model_->useMode() == RBFUseMode::kTest) setTestTargetVariance();
  if (model_->computesQuantiles() && model_->useMode() == RBFUseMode::kTest) {
    quantileRegions_.clear();
    for (const auto& stored : storedQuantileRegions_) {
      // Index -1 marks a region outside the sum of Gaussians. Only the weight is carried over from
      // the stored region, after which the stored ones are dropped.
      quantileRegions_.push_back(newRegion(++regionCount_, -1, model_));
      quantileRegions_.back()->setWeight(stored->weight);
    }
    storedQuantileRegions_.clear();
  }
}

// The errors of a test are judged against the target's variance in the data the model was trained
// on, which the target took over from the result; its statistics are then emptied for the test.
void ZORRegionModel::setTestTargetVariance() {
  ZORField& target = *model_->run().predicted;
  double variance = 0.0;
  if (target.isCategorical()) {
    ZORDiscreteStatistics& stats = target.discreteStatistics();
    const auto n = static_cast<double>(stats.getSumOfFrequencies());
    double s = 0.0;
    for (long v = 0; v < model_->numberOfPredictedValues(); ++v) {
      s += static_cast<double>(stats.getFrequency(v));
    }
    // The sample variance of a 0/1 variable with s ones among n records. For n = 5 and s = 2 it is
    // 2/4 - 2/4 * 2/5 = 0.3. With one record or none it stays 0.
    if (n > 1.0) variance = s / (n - 1.0) - (s / (n - 1.0)) * s / n;
    stats.resetAll();
  } else {
    variance = target.asNumeric()->numericStats().variance;
    target.continuousStatistics().resetAll();
    target.discreteStatistics().resetAll();
  }
  currentRegion_->setTargetVariance(variance);
}

// Moves `node` to the next leaf in post-order and sets it to null, returning false, when there is
// none. The first node in post-order is itself a leaf, so loops that start there visit leaves
// only.
bool ZORRegionModel::setToNextLeaf(ZORTree*& node) {
  do {
    node = node->setToNext(ZORTreeTraversalOrder::kPostOrder);
  } while (node != nullptr && !node->isLeaf());
  return node != nullptr;
}

bool ZORRegionModel::hasRefinableLeaf() const {
  for (ZORTree* node = root_->setToFirst(ZORTreeTraversalOrder::kPostOrder); node != nullptr;
       setToNextLeaf(node)) {
    if (static_cast<ZORRBFTree*>(node)->getRegion()->isRefinable()) return true;
  }
  return false;
}

// Takes a region out of the sum in constant time by moving the last one into its place. Removing
// index 1 of four puts the region from index 3 there, so positions are not stable across calls.
void ZORRegionModel::inactivateRegion(ZORRegion* region) {
  const long index = region->index();
  if (index < 0) return;
  ZORRegion* last = summedRegions_.back();
  summedRegions_[index] = last;
  last->setIndex(index);
  // Must follow the line above: if the region is itself the last one, its index would otherwise be
  // set back to a valid position.
  region->setIndex(-1);
  summedRegions_.pop_back();
}

// The tree owns the new region while summedRegions_ holds a plain pointer to it, at the index
// given on creation. If the vectors cannot be set, null is returned before either has changed.
ZORRegion* ZORRegionModel::addSon(ZORRBFTree& leaf, long side, bool moved) {
  const ZORRegion& parent = *leaf.getRegion();
  auto son = newRegion(++regionCount_, std::ssize(summedRegions_), model_);
  if (moved) {
    if (moveSon(parent, side, *son, *model_) < 0) return nullptr;
  } else {
    son->setVectors({parent.centre().begin(), parent.centre().end()},
                    {parent.direction().begin(), parent.direction().end()},
                    {parent.variance().begin(), parent.variance().end()});
  }
  ZORRegion* added = son.get();
  summedRegions_.push_back(added);
  leaf.addAsSon(side - 1, std::make_unique<ZORRBFTree>(std::move(son)));
  return added;
}

// Takes both subtrees off the parent, leaving it a leaf. The whole subtree is walked because a son
// may have been split earlier in the same call.
void ZORRegionModel::mergeSons(ZORRBFTree& parent) {
  for (long position = 0; position < 2; ++position) {
    ZORTree* son = parent.getSon(position);
    if (son == nullptr) continue;
    std::vector<ZORTree*> subtree{son};
    while (!subtree.empty()) {
      ZORTree* node = subtree.back();
      subtree.pop_back();
      // Regions leave the sum before their subtree is detached, so summedRegions_ keeps no pointer
      // to them.
      inactivateRegion(static_cast<ZORRBFTree*>(node)->getRegion());
      for (long p = 0; p < 2; ++p) {
        if (ZORTree* below = node->getSon(p)) subtree.push_back(below);
      }
    }
    parent.setSon(nullptr, position);
  }
}

// Visits each refinable leaf once and decides its fate: it becomes constant, is split, is frozen
// as it is, or is merged away with its sibling. `done` becomes 0 if any leaf was split, which
// tells the caller that there are new regions to weigh.
ReturnCode ZORRegionModel::updateAndRefineRegions(long pass, int& done) {
  const ZORRBFRunState& run = model_->run();
  const long m = run.minRegionSize;
  const long in = run.inCount;
  const long out = run.outCount;
  done = 1;
  ZORTree* node = root_->setToFirst(ZORTreeTraversalOrder::kPostOrder);
  for (; node != nullptr; setToNextLeaf(node)) {
    auto& leaf = *static_cast<ZORRBFTree*>(node);
    ZORRegion& r = *leaf.getRegion();
    if (!r.isRefinable()) continue;
    const ZORRErrorAdministrator& errors = errorsOf(r);
    const long nIn = errors.inSampleCount;
    const long nOut = errors.outOfSampleCount;
    const bool candidate = nIn >= m && (pass <= 0 || (nOut != 0 && nOut / nIn >= out / (5 * in)));
    if (candidate) {
      // The split test and the sons are both based on the leaf's centre, direction and variances,
      // so these are brought up to date first.
      updateVectors(r);
      // Checked once, at the first leaf to be updated. The root's target variance is the divisor
      // of the normalised error, so it must be positive before any errors are judged.
      if (variancesUnchecked_) {
        if (!(currentRegion_->targetVariance() > 0.0)) {
          return miningError(rbf::msg::kNoTargetVariance);
        }
        for (const double variance : currentRegion_->variance()) {
          if (!(variance > 0.0)) return fatal(*model_, rbf::msg::kNoVariance);
        }
        variancesUnchecked_ = false;
      }
      if (r.targetVariance() == 0.0) {
        // The callers add the offset to what a leaf gives.
        r.makeConstant(statisticsOf(r).targetMean() - model_->offset());
        r.setRefinable(false);
        constantLeaves_ = true;
        // A constant leaf answers for its records alone, so its Gaussian leaves the sum, and
        // computeWeights() skips its records.
        inactivateRegion(&r);
        miningInformation(rbf::msg::kConstantRegion, r.getRegionNumber());
        continue;
      }
      bool split = true;
      // Both sons should be able to reach m records. With m = 100, a leaf of 150 is large enough
      // to stay but is not split, while one of 250 may be.
      if (nIn < 2 * m) {
        miningInformation(rbf::msg::kRegionTooSmall, r.getRegionNumber(), nIn);
        split = false;
      } else if (pass > 0) {
        // Up to pass 0 there are no errors to judge by, so size alone decides the split.
        split = toBeSplit(r, currentRegion_->targetVariance(), run.accuracy);
      }
      // Set for split and unsplit leaves alike, so a leaf is judged once. A parent that loses its
      // sons through a merge stays frozen too, which keeps the same split from being tried over
      // and over.
      r.setRefinable(false);
      if (!split) continue;
      for (long side = 1; side <= 2; ++side) {
        // Before pass 0 the sons are plain copies, since another pass of statistics will place
        // them. From pass 0 on the weights are solved next, and two sons with the same centre
        // would give identical equations, so they are moved apart. The new sons precede their
        // parent in post-order, so this walk does not reach them.
        if (addSon(leaf, side, pass >= 0) == nullptr) return kError;
      }
      done = 0;
      continue;
    }
    if (leaf.isRoot()) continue;
    if (nIn < m) miningInformation(rbf::msg::kRegionTooSmall, r.getRegionNumber(), nIn);
    if (pass > 0 && (nOut == 0 || static_cast<double>(nOut) / static_cast<double>(nIn) <
                                      static_cast<double>(out) / (5.0 * static_cast<double>(in)))) {
      miningInformation(rbf::msg::kRegionMerged, r.getRegionNumber());
    }
    auto& parent = *static_cast<ZORRBFTree*>(leaf.getParent());
    // Merging the root's sons would leave a single region, and the fit needs two.
    if (parent.getRegion() == currentRegion_) return miningError(rbf::msg::kRootSonTooSmall);
    mergeSons(parent);
    // The current leaf and its sibling are gone, so the walk goes on from the parent, which comes
    // after both in post-order.
    node = &parent;
  }
  ZORMsg::updateStatusMessage(rbf::msg::kStatusRegions, makeTokens(std::ssize(summedRegions_)));
  return kDone;
}

// In training the limits come from the predictions sorted by the last statistics pass, so that
// pass must be over. The labels separate the ranges, so three of them give four regions.
ReturnCode ZORRegionModel::initializeQuantiles() {
  if (model_->useMode() == RBFUseMode::kTraining) {
    quantiles_ = model_->run().sortFilter->GetQuantiles(quantileLabels_);
  }
  quantileRegions_.clear();
  for (std::size_t i = 0; i <= quantileLabels_.size(); ++i) {
    quantileRegions_.push_back(newRegion(++regionCount_, -1, model_));
  }
  return kDone;
}

// Finds the first limit not below the value, which takes the limits to be ascending. With limits
// 10, 20 and 30, a value of 20 gives index 1 and 35 gives 3, the open range on top. In an
// application only the index is set and null is returned.
ZORRegion* ZORRegionModel::determineQuantile(double value, long& index) const {
  const RBFUseMode mode = model_->useMode();
  if (mode != RBFUseMode::kTraining && mode != RBFUseMode::kTest &&
      mode != RBFUseMode::kApplication) {
    return nullptr;
  }
  index = std::ssize(quantiles_);
  for (std::size_t i = 0; i < quantiles_.size(); ++i) {
    if (value <= quantiles_[i]) {
      index = static_cast<long>(i);
      break;
    }
  }
  if (mode == RBFUseMode::kApplication || index >= std::ssize(quantileRegions_)) return nullptr;
  return quantileRegions_[index].get();
}

// Removes quantile regions without records either inside or outside the sample, keeping a copy of
// the limits as they were. The position advances only when nothing is erased, because erasing
// moves the next region into place.
void ZORRegionModel::eliminateEmptyQuantiles() {
  quantilesBeforeElimination_ = quantiles_;
  for (std::size_t i = 0; i < quantileRegions_.size();) {
    const ZORRErrorAdministrator& errors = errorsOf(*quantileRegions_[i]);
    if (errors.inSampleCount != 0 && errors.outOfSampleCount != 0) {
      ++i;
      continue;
    }
    const bool last = i + 1 == quantileRegions_.size();
    quantileRegions_.erase(quantileRegions_.begin() + static_cast<long>(i));
    --numberOfQuantiles_;
    // Without labels there is no limit to drop. This also covers a single remaining region, for
    // which i - 1 below would wrap around.
    if (quantileLabels_.empty()) continue;
    // Dropping a range's upper limit lets the next range take it over. With limits 10, 20 and 30,
    // losing the second range drops 20 and leaves 10 to 30 as one. The last range has no upper
    // limit, so its lower one goes.
    const std::size_t drop = last ? i - 1 : i;
    quantileLabels_.erase(quantileLabels_.begin() + static_cast<long>(drop));
    if (drop < quantiles_.size()) quantiles_.erase(quantiles_.begin() + static_cast<long>(drop));
  }
}

void ZORRegionModel::resetErrors() {
  for (ZORTree* node = root_.get(); node != nullptr;
       node = node->setToNext(ZORTreeTraversalOrder::kPreOrder)) {
    errorsOf(*static_cast<ZORRBFTree*>(node)->getRegion()).resetErrors();
  }
}

namespace {

double normalisedError(const ZORRegion& root) {
  const ZORRErrorAdministrator& e = errorsOf(root);
  // A mean squared error of 1 outside the sample against a target variance of 4 gives 25 *
  // sqrt(1/4) = 12.5. An error as large as the target's own deviation gives 25.
  return 25.0 * std::sqrt(e.outOfSampleSquares() / static_cast<double>(e.outOfSampleCount) /
                          root.targetVariance());
}

}  // namespace

void ZORRegionModel::printRegionErrors() {
  const double v = currentRegion_->targetVariance();
  ZORTree* node = root_->setToFirst(ZORTreeTraversalOrder::kPostOrder);
  for (; node != nullptr; setToNextLeaf(node)) {
    // The root is left to the line after the loop, so it is printed once and last even when it is
    // the only leaf.
    if (node != root_.get()) printErrors(*static_cast<ZORRBFTree*>(node)->getRegion(), v);
  }
  printErrors(*currentRegion_, v);
  ZORMsg::updateStatusMessage(rbf::msg::kStatusNormalisedError,
                              {zorRealToStringC(normalisedError(*currentRegion_))});
}

// Besides answering, stores the quality in the model as a fraction: 12.5 becomes 0.125. The
// comparison itself uses the unscaled figure, so the accuracy setting is on the same scale as the
// normalised error.
bool ZORRegionModel::fitIsAccurate() const {
  const double q = normalisedError(*currentRegion_);
  model_->quality_ = q / 100.0;
  return q <= model_->run().accuracy;
}

}  // namespace zor
