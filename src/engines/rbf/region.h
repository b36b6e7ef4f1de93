// The regions of an RBF model. A region is a point of the input vector space, its centre, with a
// variance per dimension that scales distances, a split direction that divides it into two sons,
// and either a weight (a summed region) or a constant value (a constant leaf).
//
// For the current record (as ZORRBFModel::setEffectiveDimensions read it) a region gives:
// - its normalised squared distance D to the centre: over the present numeric dimensions
//   (centre - x)^2 / variance, with the model's global variance where the region has none, a cyclic
//   difference taken the short way round; and for each present categorical field with category k,
//   (centre[k] - 1)^2 of its block;
// - its radial function exp(-D / effective dimensions);
// - the side of its split hyperplane: 1 when (record - centre) projected on the direction is
//   positive, else 2. The record is one-hot in its categorical blocks.
//
// The geometry is ZORRDivisibleObject; the statistics and errors that training keeps per region are
// added in training/. A region belongs to its tree node. One thread at a time.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engines/rbf/rbf_model.h"

namespace zor {

struct ZORRegionTraining;  // training/region_statistics.h

class ZORRDivisibleObject {
 public:
  // Vectors of the model's vector size, all 0.0.
  explicit ZORRDivisibleObject(ZORRBFModel* model);

  // 1 or 2: the side of the split hyperplane on which the current record lies.
  long getSubdivisionNumber() const;
  // The current record's normalised squared distance to the centre.
  double getNormSqDistToCenter() const;

  ZORRBFModel* model() const { return model_; }
  std::span<const double> direction() const { return direction_; }
  std::span<const double> centre() const { return centre_; }
  std::span<const double> variance() const { return variance_; }
  // Each of the model's vector size.
  void setVectors(std::vector<double> centre, std::vector<double> direction,
                  std::vector<double> variance);
  double targetVariance() const { return targetVariance_; }
  void setTargetVariance(double variance) { targetVariance_ = variance; }
  // Training refreshes the vectors in place, so that views of them stay valid.
  std::vector<double>& directionVector() { return direction_; }
  std::vector<double>& centreVector() { return centre_; }
  std::vector<double>& varianceVector() { return variance_; }

  // Chooses the unit of each dimension: the region's own variance when positive, else the
  // model's global variance when not 0.0, else none (the dimension then adds nothing). Called once
  // the global variances are known.
  void prepareDistanceUnits();

 protected:
  ZORRBFModel* model_;  // Borrowed.
  std::vector<double> direction_;
  std::vector<double> centre_;
  std::vector<double> variance_;
  std::vector<double> units_;   // 0.0 for none.
  std::size_t knownUnits_ = 0;  // The units before the first that is none.
  double targetVariance_ = 0.0;
};

class ZORRegion : public ZORRDivisibleObject {
 public:
  // A region with zero vectors. `index` is its place among the summed regions, -1 for none.
  ZORRegion(long number, long index, ZORRBFModel* model);

  // The radial function of the current record; `distance` gets its normalised squared distance.
  double rbf(double& distance) const;

  long getRegionNumber() const { return number_; }
  long index() const { return index_; }
  double weight() const { return weight_; }
  void setWeight(double weight) { weight_ = weight; }
  bool isConstant() const { return constant_; }
  // A constant leaf predicts `value` for every record that it owns.
  void makeConstant(double value) {
    constant_ = true;
    weight_ = value;
  }
  bool isRefinable() const { return refinable_; }
  void setRefinable(bool refinable) { refinable_ = refinable; }
  void setIndex(long index) { index_ = index; }

  // The statistics and errors that training keeps for the region; null at scoring.
  ZORRegionTraining* training() const { return training_.get(); }
  void setTraining(std::shared_ptr<ZORRegionTraining> training) { training_ = std::move(training); }

 private:
  long number_;
  long index_;
  double weight_ = 0.0;
  bool refinable_ = true;
  bool constant_ = false;
  std::shared_ptr<ZORRegionTraining> training_;
};

}  // namespace zor
