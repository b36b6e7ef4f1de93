// Writing the regions of a trained model into its result, in the form that the constructor of a
// region model from a result reads back.
#include <cmath>
#include <string>

#include "engines/rbf/region_model.h"
#include "engines/rbf/training/region_statistics.h"

namespace zor {
namespace {

// Both are markers in the parent argument, not region numbers. The root's is stored as parent 0,
// the quantile one is stored as it stands.
constexpr long kRootParent = -1;
constexpr long kQuantileParent = -4;

std::vector<double> copyOf(std::span<const double> values) {
  return {values.begin(), values.end()};
}

// The out-of-sample error figures of a leaf or quantile region; -1.0 where it saw none.
void setErrorFigures(const ZORRegion& region, double v, ZORDRegion& stored) {
  const ZORRErrorAdministrator& e = errorsOf(region);
  const ZORContinuousStatistics& errors = e.errorField.continuousStatistics();
  // Returning early leaves the figures at the values they were constructed with. The negated
  // comparison also turns away a NaN variance, and a positive v is needed for the division at the
  // end.
  if (e.actualValues.getNumberOfValues() < 1 || e.errorHistogram.getNumberOfValues() < 1 ||
      !(v > 0.0) || errors.getNumberOfValues() < 1) {
    return;
  }
  stored.rootMeanSquaredError =
      std::sqrt(errors.getSumOfSquares() / static_cast<double>(errors.getNumberOfValues()));
  stored.meanAbsoluteError =
      e.outOfSampleAbsoluteErrorSum / static_cast<double>(e.outOfSampleCount);
  // The larger magnitude of the two extremes, each cut to a whole number first: errors from -3.7
  // to 2.9 give 3.
  stored.errorRange = std::max(std::fabs(std::trunc(errors.getLowestValue())),
                               std::fabs(std::trunc(errors.getHighestValue())));
  stored.relativeError = stored.rootMeanSquaredError * 100.0 / (4.0 * std::sqrt(v));
}

// The parent marker decides first: a quantile region is named by its labels, which other regions
// ignore, so 25.0 and 50.0 become "25-50". Otherwise an index of 0 or more means that the region
// carries a weight of its own in the model, and together with isLeaf this selects the type. A leaf
// without an index is a constant and stores its weight but no vectors.
std::unique_ptr<ZORDRegion> printOneRegion(const ZORRegion& region, bool isLeaf, long parent,
                                           double v, double lowerLabel, double upperLabel) {
  auto stored = std::make_unique<ZORDRegion>();
  ZOR_RegionType type = ZOR_RegionType::kInner;
  if (parent == kQuantileParent) {
    type = ZOR_RegionType::kQuantile;
    stored->number = std::to_string(static_cast<long>(std::trunc(lowerLabel))) + "-" +
                     std::to_string(static_cast<long>(std::trunc(upperLabel)));
    stored->parentNumber = std::to_string(kQuantileParent);
    stored->weight = -1.0;
  } else {
    stored->number = std::to_string(region.getRegionNumber());
    stored->parentNumber = std::to_string(parent == kRootParent ? 0 : parent);
    const bool summed = region.index() >= 0;
    if (isLeaf && !summed) {
      type = ZOR_RegionType::kConstantLeaf;
      stored->weight = region.weight();
    } else {
      type = summed ? (isLeaf ? ZOR_RegionType::kWeightedLeaf : ZOR_RegionType::kWeighted)
                    : ZOR_RegionType::kInner;
      // Inner regions get -1.0 in place of a weight.
      stored->weight = summed ? region.weight() : -1.0;
      stored->centre = copyOf(region.centre());
      stored->direction = copyOf(region.direction());
      stored->variance = copyOf(region.variance());
    }
  }
  stored->type = static_cast<long>(type);
  if (type != ZOR_RegionType::kInner && type != ZOR_RegionType::kWeighted) {
    setErrorFigures(region, v, *stored);
  }
  return stored;
}

}  // namespace

ReturnCode ZORRegionModel::printRegions(ZORDPredictionResult& result) const {
  const double v = currentRegion_->targetVariance();
  // Post-order adds children before their parent, so the root is the last tree region in the
  // result, followed by the quantile regions.
  for (ZORTree* node = root_->setToFirst(ZORTreeTraversalOrder::kPostOrder); node != nullptr;
       node = node->setToNext(ZORTreeTraversalOrder::kPostOrder)) {
    const ZORRegion& region = *static_cast<ZORRBFTree*>(node)->getRegion();
    // Passing false for isLeaf makes the root kInner, or kWeighted if it has an index; neither
    // type receives error figures.
    if (node == root_.get()) {
      // The root is written as an inner region, also when it is the only one.
      result.addRegion(printOneRegion(region, false, kRootParent, v, 0.0, 0.0));
    } else {
      const long parent =
          static_cast<ZORRBFTree*>(node->getParent())->getRegion()->getRegionNumber();
      result.addRegion(printOneRegion(region, node->isLeaf(), parent, v, 0.0, 0.0));
    }
  }
  // A test run's labels may come from its own options, and then need not match the regions.
  const std::size_t m = quantileRegions_.size();
  const auto label = [this](std::size_t j) {
    return j < quantileLabels_.size() ? quantileLabels_[j] : 100.0;
  };
  // Neighbouring regions share a label, and the ends are fixed at 0 and 100. Three regions with
  // labels 25 and 75 become 0-25, 25-75 and 75-100; with the label 25 alone they become 0-25,
  // 25-100 and 100-100.
  for (std::size_t i = 0; i < m; ++i) {
    const double lower = i == 0 ? 0.0 : label(i - 1);
    const double upper = i + 1 == m ? 100.0 : label(i);
    result.addRegion(printOneRegion(*quantileRegions_[i], true, kQuantileParent, v, lower, upper));
  }
  return kDone;
}

}  // namespace zor
