// The training passes of the RBF control: the first regions, the fit that alternates between
// solving the weights and measuring the errors, and the statistics that feed the refinement.
#include <cmath>

#include "anacore/messages/message_service.h"
#include "engines/rbf/radial_function.h"
#include "engines/rbf/rbf_control.h"
#include "engines/rbf/training/messages.h"
#include "engines/rbf/training/rbf_run_state.h"
#include "engines/rbf/training/region_statistics.h"
#include "engines/rbf/training/weight_solver.h"

namespace zor {
namespace {

// The end of a pass: 0, or 2 after a read error.
ReturnCode endOfPass(const ZORRBFModel& model) {
  return model.checkReadCondition() == 2 ? ReturnCode{2} : kDone;
}

// Negative codes are errors and 2 is a failed read. Other positive codes count as success here.
bool failed(ReturnCode code) { return code < 0 || code == 2; }

}  // namespace

// Gives the target as a number. A categorical target becomes an indicator: with one predicted
// value, index 0 gives 1.0 and index 1 gives 0.0. A false return means the record has no usable
// target, and callers then leave it out of the sums; for a category without an index, `value`
// stays untouched.
bool ZORRBFControl::getPredictedFieldValue(const ZORField& field, double& value) const {
  if (!field.isCategorical()) return model_->checkOutlierTreatment(*field.asNumeric(), value);
  const std::optional<long> index = field.getValueIndex();
  if (!index) return false;
  value = *index < model_->numberOfPredictedValues() ? 1.0 : 0.0;
  return true;
}

// Builds the first tree from a single root region. Each pass counts the records of the leaves and
// gathers their statistics, then lets the region model split them. No weights are solved and no
// errors measured yet, which is why the pass numbers stay at or below 0.
ReturnCode ZORRBFControl::doInitialDecomposition() {
  ZORRBFRunState& run = model_->run();
  model_->startCountedPhase(rbf::msg::kPhaseDecomposition, model_->recordsTotal_);
  if (!run.predicted->isCategorical()) {
    const ZORNumericField::NumericStats stats = run.predicted->asNumeric()->numericStats();
    model_->targetMinimum_ = stats.minimum;
    model_->targetMaximum_ = stats.maximum;
  } else {
    // A categorical target is scored as the indicator from getPredictedFieldValue, so its range is
    // fixed at 0 to 1.
    model_->targetMinimum_ = 0.0;
    model_->targetMaximum_ = 1.0;
  }
  regionModel_ = std::make_unique<ZORRegionModel>(model_);
  regionModel_->attachTrainingData();
  run.passCounter = 1;
  ReturnCode code = kDone;
  // With minPasses 4 the passes are -2, -1 and 0, traced as 1, 2 and 3. With minPasses below 2 the
  // loop does not run at all, and the single root region ends in tooFewRegions().
  for (long pass = 2 - run.minPasses; pass <= 0; ++pass) {
    ZORHRTrace(1, ZOR_Component::kMining, rbf::msg::kPass, model_->traceThreshold(),
               pass + run.minPasses - 1);
    code = prepareForStatistics(pass);
    if (failed(code)) return code;
    ++run.passCounter;
    if (pass == 2 - run.minPasses) {
      // The first pass reads through the input chain as it was set up before. From here on records
      // come from the in-sample filter, whose getAll switch fit() relies on.
      run.current = run.inSample.get();
      rootSampleOfFirstPass_ = errorsOf(*regionModel_->currentRegion()).inSampleCount;
    }
    int done = 1;
    code = regionModel_->updateAndRefineRegions(pass, done);
    if (code != kDone) return code;
  }
  // A fit needs at least two Gaussians in the sum.
  if (regionModel_->numberOfSummedRegions() < 2) return tooFewRegions();
  model_->setGlobalVariances(regionModel_->getGlobalVariances());
  return code;
}

// Says which setting left the first passes with one region, where one did: a maximum number of
// centres that lowered the minimum passes below 2, or a minimum region size that the root's
// sample cannot be split by.
ReturnCode ZORRBFControl::tooFewRegions() const {
  const ZORRBFRunState& run = model_->run();
  if (run.minPasses < 2) {
    return miningError(rbf::msg::kTooFewRegionsForCentres, run.maxCentres, run.minPasses);
  }
  // Mirrors the test in updateAndRefineRegions: a leaf splits only with twice the minimum region
  // size. With a minimum of 100 and 150 root records, 150 < 200, so the root could not be split.
  if (run.parameters->cvMinRegionSize != 0 && rootSampleOfFirstPass_ < 2 * run.minRegionSize) {
    return miningError(rbf::msg::kTooFewRegionsForRegionSize, run.parameters->cvMinRegionSize,
                       rootSampleOfFirstPass_);
  }
  return miningError(rbf::msg::kTooFewRegions);
}

// Each round solves the weights on the sample, measures the errors on all records, checks the
// reasons to stop and only then refines the tree. The order matters: the stop tests and the split
// decisions both read the errors of the pass just made.
ReturnCode ZORRBFControl::fit() {
  ZORRBFRunState& run = model_->run();
  // Taken once from the root's target variance, so all rounds are compared with the same limit for
  // overtraining.
  const double threshold = 16.0 * regionModel_->currentRegion()->targetVariance();
  model_->phaseMessage_ = rbf::msg::kPhaseFit;
  // A round stands for two passes, hence the step of 2. With minPasses 4 and maxPasses 9, k is 6
  // and i runs 1, 3, 5; at i = 5, i + 1 reaches k and the pass limit is reported.
  const long k = run.maxPasses - run.minPasses + 1;
  ReturnCode code = kDone;
  for (long i = 1; i <= k; i += 2) {
    if (code = computeWeights(); failed(code)) return code;
    ++run.passCounter;
    miningInformation(rbf::msg::kPass, i + run.minPasses);
    ZORHRTrace(1, ZOR_Component::kMining, rbf::msg::kPass, model_->traceThreshold(),
               i + run.minPasses);
    // Errors are needed inside and outside the sample, so the filter lets all records through for
    // this pass. It is switched back before the code is checked, so that the next computeWeights()
    // sees the sample alone.
    run.inSample->getAll(true);
    code = prepareForStatistics(i + 1);
    ++run.passCounter;
    run.inSample->getAll(false);
    if (failed(code)) return code;
    bool stop = false;
    // Here and below, a reason to stop takes effect when reporting it returns kDone.
    if (i + 1 >= k) stop = miningInformation(rbf::msg::kStopPasses, i + 1) == kDone;
    if (regionModel_->numberOfSummedRegions() >= run.maxCentres) {
      stop =
          miningInformation(rbf::msg::kStopCentres, regionModel_->numberOfSummedRegions()) == kDone;
    }
    if (regionModel_->fitIsAccurate()) stop = miningInformation(rbf::msg::kStopAccurate) == kDone;
    if (isOvertrained(*regionModel_->currentRegion(), threshold)) {
      stop = miningInformation(rbf::msg::kStopOvertrained) == kDone;
    }
    regionModel_->printRegionErrors();
    if (stop) break;
    // With every leaf split or frozen the tree stays as it is, and each further round would solve
    // the same weights and measure the same errors again.
    if (!regionModel_->hasRefinableLeaf()) {
      miningInformation(rbf::msg::kStopNothingToRefine, i + 1);
      break;
    }
    int done = 1;
    if (code = regionModel_->updateAndRefineRegions(i + 1, done); code < 0) return code;
    // `done` is 0 when at least one leaf was split. The new sons have changed the set of
    // Gaussians, so the weights are solved again and the leaves get statistics and errors under
    // the new tree.
    if (done == 0) {
      run.inSample->getAll(false);
      if (code = computeWeights(); failed(code)) return code;
      run.inSample->getAll(true);
      code = prepareForStatistics(i + 3);
      run.inSample->getAll(false);
      if (failed(code)) return code;
    }
  }
  if (model_->computesQuantiles()) {
    run.inSample->getAll(true);
    code = computeQuantileRegions();
  }
  return code;
}

// Solves the weights by least squares through the normal equations: `a` sums the products of each
// pair of Gaussians over the records, and `b` sums each Gaussian times the target less the offset.
// Regions are addressed by their position in summedRegions(), which must not change between
// filling the sums and setting the weights.
ReturnCode ZORRBFControl::computeWeights() {
  ZORRBFRunState& run = model_->run();
  // A total of -1 means the input size is not known yet; it is fetched once and kept for later
  // passes.
  if (model_->recordsTotal_ == -1) model_->recordsTotal_ = run.current->getInputSize();
  model_->startCountedPhase(model_->phaseMessage_, model_->recordsTotal_);
  model_->setStatusMessage(rbf::msg::kStatusWeights);
  regionModel_->prepareForScoring();
  const std::vector<ZORRegion*>& regions = regionModel_->summedRegions();
  const std::size_t k = regions.size();
  WeightMatrix a(k, std::vector<double>(k, 0.0));
  std::vector<double> b(k, 0.0);
  std::vector<double> g(k, 0.0);
  if (const ReturnCode code = run.current->rewind(); code != kDone) {
    return miningError(rbf::msg::kRewindFailed, code);
  }
  long records = 0;
  while (run.current->getNextRecord()) {
    ++records;
    model_->setEffectiveDimensions();
    // A constant leaf predicts its own value without the Gaussians, so its records must not
    // influence their weights. The owner is looked up only if such a leaf exists, which saves a
    // tree walk per record otherwise.
    if (regionModel_->hasConstantLeaves() && regionModel_->root()->determineOwner()->isConstant()) {
      continue;
    }
    double y = 0.0;
    if (!getPredictedFieldValue(*run.predicted, y)) continue;
    for (std::size_t i = 0; i < k; ++i) {
      g[i] = gaussian(regions[i]->getNormSqDistToCenter(), model_->effectiveDimensions());
      b[i] += g[i] * (y - model_->offset());
    }
    for (std::size_t i = 0; i < k; ++i) {
      // The matrix is symmetric, so only the part from the diagonal rightwards is filled. The code
      // below reads no other entries as sums.
      for (std::size_t j = i; j < k; ++j) a[i][j] += g[i] * g[j];
    }
  }
  if (records <= 1 || model_->checkReadCondition() == 2) return kError;
  double largest = 0.0;
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = i; j < k; ++j) largest = std::fmax(largest, a[i][j]);
  }
  // Drops Gaussians that hardly respond to the sample and would make the equations
  // ill-conditioned. If the largest entry is 50, t is 0.05, and a row is kept as soon as one of
  // its entries from the diagonal on exceeds that.
  const double t = 0.001 * largest;
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = i; j < k; ++j) {
      if (a[i][j] > t) {
        kept.push_back(i);
        break;
      }
    }
  }
  WeightMatrix small(kept.size(), std::vector<double>(kept.size(), 0.0));
  std::vector<double> right(kept.size(), 0.0);
  for (std::size_t r = 0; r < kept.size(); ++r) {
    right[r] = b[kept[r]];
    // `kept` is ascending, so the reduced matrix is again filled in its upper triangle only, with
    // zeros below the diagonal.
    for (std::size_t c = 0; c < kept.size(); ++c) small[r][c] = a[kept[r]][kept[c]];
  }
  std::vector<double> x;
  if (const ReturnCode code = solveWeightEquation(small, right, x); code < 0) {
    miningError(rbf::msg::kWeightsNotSolved);
    return code;
  }
  // All weights are cleared first so that a dropped region adds nothing instead of keeping its
  // weight from an earlier round. This comes after the solution, so a failed solve leaves the old
  // weights in place.
  for (ZORRegion* region : regions) region->setWeight(0.0);
  for (std::size_t r = 0; r < kept.size(); ++r) regions[kept[r]]->setWeight(x[r]);
  return kDone;
}

// Makes one pass over the data. Below pass 1 it only counts records per leaf; from pass 1 on it
// also predicts each record and updates the errors of its leaf and of the root. In both cases the
// refinable leaves collect the statistics from which they are later updated and split.
ReturnCode ZORRBFControl::prepareForStatistics(long pass) {
  ZORRBFRunState& run = model_->run();
  const bool first = pass == 2 - run.minPasses;
  if (!first) {
    if (const ReturnCode code = run.current->rewind(); code != kDone) {
      return miningError(rbf::msg::kRewindFailed, code);
    }
  }
  // The predictions of an earlier pass came from other weights, so they must not mix with the ones
  // sorted now.
  if (pass >= 1 && model_->computesQuantiles()) run.sortFilter->forgetRecords();
  if (pass < 1) {
    model_->setStatusMessage(rbf::msg::kStatusCounting);
  } else {
    regionModel_->resetErrors();
    regionModel_->prepareForScoring();
    model_->setStatusMessage(rbf::msg::kStatusErrors);
  }
  model_->startCountedPhase(model_->phaseMessage_, model_->recordsTotal_);
  const ZORRegion& root = *regionModel_->currentRegion();
  const double offset = model_->offset();
  while (run.current->getNextRecord()) {
    double y = 0.0;
    const bool usable = getPredictedFieldValue(*run.predicted, y);
    model_->setEffectiveDimensions();
    ZORRegion& leaf = *regionModel_->root()->determineOwner();
    bool inSample = true;
    if (pass < 1) {
      ++errorsOf(leaf).inSampleCount;
    } else {
      inSample = run.inSampleRecord();
      int valid = 0;
      double distance = 0.0;
      const double v = regionModel_->predict(valid, distance);
      if (valid == 1 && usable) {
        // Predictions leave out the offset, so it is taken off the target as well: with offset 10,
        // a target of 13 is compared as 3.
        errorsOf(leaf).updateErrors(v, y - offset, inSample);
        // The root gathers the errors of the whole tree. The test keeps a record from counting
        // twice while the root is itself the leaf.
        if (&leaf != &root) errorsOf(root).updateErrors(v, y - offset, inSample);
        if (inSample) {
          errorsOf(root).errorHistogram.update(v - (y - offset));
          if (&leaf != &root) errorsOf(leaf).errorHistogram.update(v - (y - offset));
        }
        if (model_->computesQuantiles()) {
          // The quantile limits are on the target's own scale, so the offset is added back here.
          run.quantileField->setValue(v + offset);
          run.sortFilter->putRecord();
        }
      }
    }
    // Records outside the sample serve to judge the fit and never shape the regions. Leaves that
    // are frozen need no more statistics.
    if (leaf.isRefinable() && inSample && usable) {
      ZORRStatisticsBearer& s = statisticsOf(leaf);
      if (run.predicted->isContinuous()) {
        s.targetContinuous.update(y);
      } else {
        s.targetDiscrete.update(run.predicted->getValueIndexOrMissing());
      }
      s.targetSum += y;
      s.targetSquareSum += y * y;
      s.recordCount += 1.0;
      incrementActStatistics(leaf, y);
      incrementSupplStatistics(leaf);
    }
  }
  return endOfPass(*model_);
}

// Adds the current record to the region's input statistics and to the sums of input times target.
// In crossSums the continuous fields come first, then the discrete numeric ones. A missing input
// is counted as missing and adds nothing to its sum.
void ZORRBFControl::incrementActStatistics(ZORRegion& region, double target) {
  ZORRStatisticsBearer& s = statisticsOf(region);
  const std::span<const int> missing = model_->missingFlags();
  const std::span<const double> numbers = model_->recordNumbers();
  const std::size_t continuous = model_->continuousFields().size();
  const std::size_t numeric = model_->discreteNumericFields().size();
  for (std::size_t i = 0; i < continuous; ++i) {
    if (missing[i] != 0) {
      s.continuous[i].updateMissing();
      continue;
    }
    s.continuous[i].update(numbers[i]);
    s.crossSums[i] += numbers[i] * target;
  }
  for (std::size_t j = 0; j < numeric; ++j) {
    const ZORNumericField& field = *model_->discreteNumericFields()[j];
    if (missing[continuous + j] != 0) {
      s.discreteNumeric[j].update(-1);
      continue;
    }
    s.discreteNumeric[j].update(field.getValueIndexOrMissing());
    s.crossSums[continuous + j] += numbers[continuous + j] * target;
  }
  const std::span<const long> categories = model_->recordCategories();
  for (std::size_t f = 0; f < categories.size(); ++f) {
    if (categories[f] < 0) {
      s.categorical[f].update(-1);
      continue;
    }
    s.categorical[f].update(categories[f]);
    // A category acts as a 0/1 input, so its product with the target is the target itself. With a
    // block starting at 5, category 2 adds to crossSums[7].
    s.crossSums[model_->categoryBlockStarts()[f] + categories[f]] += target;
  }
}

// Counts the inputs alone, for callers without a target. The cross sums are put back afterwards,
// so they end exactly as they were, at the price of copying the vector on each call.
void ZORRBFControl::incrementActStatistics(ZORRegion& region) {
  std::vector<double> saved = statisticsOf(region).crossSums;
  incrementActStatistics(region, 0.0);
  statisticsOf(region).crossSums = std::move(saved);
}

void ZORRBFControl::incrementSupplStatistics(ZORRegion& region) {
  ZORRStatisticsBearer& s = statisticsOf(region);
  const ZORRBFRunState& run = model_->run();
  for (std::size_t i = 0; i < run.supplementaryContinuous.size(); ++i) {
    if (const auto value = run.supplementaryContinuous[i]->getNumericValue()) {
      s.supplementaryContinuous[i].update(*value);
    } else {
      s.supplementaryContinuous[i].updateMissing();
    }
  }
  for (std::size_t j = 0; j < run.supplementaryDiscreteNumeric.size(); ++j) {
    s.supplementaryDiscreteNumeric[j].update(
        run.supplementaryDiscreteNumeric[j]->getValueIndexOrMissing());
  }
  for (std::size_t f = 0; f < run.supplementaryCategorical.size(); ++f) {
    s.supplementaryCategorical[f].update(run.supplementaryCategorical[f]->getValueIndexOrMissing());
  }
}

}  // namespace zor
