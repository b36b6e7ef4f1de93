// The regions of one RBF model and its prediction.
//
// The regions form a binary tree (ZORRBFTree) that splits the input space by hyperplanes; a record
// falls into one leaf. The summed regions each carry a weight, and the prediction for a record is
// the sum over them of weight times the region's radial function of the record. A leaf may carry a
// constant value instead, which is then the prediction of every record that it owns. The model's
// offset is added by the caller.
//
// Scoring builds the region model once from the regions of a loaded result: the root is the first
// region whose parent is "0", and every other region becomes a son of the leaf that bears its
// parent's number, the first such region in the list son 0 and the next son 1, leaves being
// visited in pre-order. Regions are grouped by parent once, so building takes time linear in the
// number of regions. Their vectors are rearranged from the result's field order into the model's,
// and every position is checked against the vectors' lengths.
//
// The region model owns the tree and with it every region; the summed regions are borrowed from the
// tree. The quantile settings and the training operations belong to runs (training/). One thread
// at a time.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engines/rbf/prediction_result.h"
#include "engines/rbf/rbf_model.h"
#include "engines/rbf/rbf_tree.h"

namespace zor {

class ZORRegionModel {
 public:
  // The model of a training run: one root region, summed.
  explicit ZORRegionModel(ZORRBFModel* model);
  // The model of a loaded result. The index lists give, for each model field of that kind in the
  // model's order, the place of the field of that name in the result's discrete (or continuous)
  // fields; the usage lists are the result's indicators of those fields. Takes every region out
  // of `regions`. `rc` gets 0, a warning or a negative code.
  ZORRegionModel(ReturnCode& rc, const std::vector<long>& discreteNumericIndex,
                 const std::vector<long>& categoricalIndex,
                 const std::vector<long>& continuousIndex, const std::vector<long>& discreteUsage,
                 const std::vector<long>& continuousUsage,
                 std::vector<std::unique_ptr<ZORDRegion>> regions, ZORRBFModel* model);
  ZORRegionModel(const ZORRegionModel&) = delete;
  ZORRegionModel& operator=(const ZORRegionModel&) = delete;
  ~ZORRegionModel();

  // The prediction for the record now in the model's fields, without the offset. `valid` is 1 for
  // a prediction; 0 when fewer than a quarter of the vector's dimensions carry a value; and
  // kPredictionBeyondDouble when the value with the offset passes the largest double, which then
  // is no prediction either (the value returned is the sum of the regions). `nearestDistance` gets
  // the smallest distance to a summed region, 0.0 in a constant leaf.
  double predict(int& valid, double& nearestDistance) const;
  static constexpr int kPredictionBeyondDouble = 2;
  // Warns (3232) that the record now in the fields, to which predict gave `value`, gets no value.
  ReturnCode warnBeyondDouble(double value) const;

  // The root region's variances.
  std::span<const double> getGlobalVariances() const;
  // Gives every region its distance units, once the model holds the global variances.
  void prepareForScoring();

  ZORRBFTree* root() const { return root_.get(); }
  const std::vector<ZORRegion*>& summedRegions() const { return summedRegions_; }
  bool hasConstantLeaves() const { return constantLeaves_; }
  long regionCount() const { return regionCount_; }

  ZORRegion* currentRegion() const { return currentRegion_; }

  // Training (training/region_refinement.cpp and region_writing.cpp).

  // One refinement over the current leaves; `done` is 1 when no region was split. 0 or negative.
  ReturnCode updateAndRefineRegions(long pass, int& done);
  // Gives every region of the tree the statistics of a run; in a test run also the root its target
  // variance, and with quantiles makes the quantile regions of the loaded result, in its order and
  // with its weights.
  void attachTrainingData();
  // The quantile limits from the sort filter (training only) and one region per interval.
  ReturnCode initializeQuantiles();
  // The quantile region of a prediction and its interval; null in an application run.
  ZORRegion* determineQuantile(double value, long& index) const;
  void eliminateEmptyQuantiles();
  void resetErrors();
  void printRegionErrors();
  bool fitIsAccurate() const;
  ReturnCode printRegions(ZORDPredictionResult& result) const;
  // Removes a summed region from the sum; a region that is not summed is passed over.
  void inactivateRegion(ZORRegion* region);
  static bool setToNextLeaf(ZORTree*& node);
  // Whether a refinement could still change a leaf.
  bool hasRefinableLeaf() const;
  long numberOfSummedRegions() const { return std::ssize(summedRegions_); }
  const std::vector<double>& originalQuantiles() const { return originalQuantiles_; }
  const std::vector<double>& quantiles() const { return quantiles_; }
  const std::vector<std::unique_ptr<ZORRegion>>& quantileRegions() const {
    return quantileRegions_;
  }

  const std::vector<double>& quantileLabels() const { return quantileLabels_; }
  long numberOfQuantiles() const { return numberOfQuantiles_; }
  // Reads the model's quantile option ("5;50;95" or "5 50 95") into the quantile labels.
  void checkQuantilePowerOption();
  // The labels of such an option; words that are no number are passed over.
  static std::vector<double> quantileLabelsOf(std::string_view option);

 private:
  // Where each model field's values lie in a stored region's vectors, and how many it has.
  struct Span {
    const ZORField* field;
    long source;
    long length;
  };

  // The leaf region of a new son, its tree node added to `leaf`.
  ZORRegion* addSon(ZORRBFTree& leaf, long side, bool moved);
  // Takes both sons of `parent` and their subtrees out of the sum and deletes them.
  void mergeSons(ZORRBFTree& parent);
  void setTestTargetVariance();

  void takeQuantileSettings(ReturnCode& rc, std::vector<std::unique_ptr<ZORDRegion>>& regions);
  ReturnCode buildTree(std::vector<std::unique_ptr<ZORDRegion>> regions);
  // A region in the model's vector layout, or null after a message.
  std::unique_ptr<ZORRegion> makeRegion(const ZORDRegion& stored, long number, bool isRoot);
  ReturnCode reorderMathArrays(const ZORDRegion& region, std::vector<double>& variance,
                               std::vector<double>& direction, std::vector<double>& centre) const;

  ZORRBFModel* model_;  // Borrowed.
  std::unique_ptr<ZORRBFTree> root_;
  ZORRegion* currentRegion_ = nullptr;
  std::vector<ZORRegion*> summedRegions_;
  long regionCount_ = 0;
  bool constantLeaves_ = false;
  std::vector<Span> layout_;

  std::vector<double> quantileLabels_;
  std::vector<double> originalQuantiles_;
  long numberOfQuantiles_ = 0;
  std::vector<double> quantiles_;
  std::vector<double> quantilesBeforeElimination_;
  std::vector<std::unique_ptr<ZORRegion>> quantileRegions_;
  // The quantile regions of a loaded result, which a test run measures again.
  std::vector<std::unique_ptr<ZORDRegion>> storedQuantileRegions_;
  bool variancesUnchecked_ = true;
};

}  // namespace zor
