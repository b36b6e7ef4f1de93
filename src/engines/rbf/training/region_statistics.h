// What training keeps for one region: the statistics of the records that it owns (target sums,
// per-field statistics and the cross sums of each input dimension with the target), from which
// its centre, variance and split direction are refreshed, and its prediction errors on in-sample
// and out-of-sample records, from which it is judged accurate, overtrained or to be split.
//
// ZORRStatisticsBearer and ZORRErrorAdministrator are the two halves; a region holds both in a
// ZORRegionTraining. One thread at a time.
#pragma once

#include <vector>

#include "anacore/fields/field.h"
#include "engines/rbf/rbf_model.h"
#include "engines/rbf/region.h"

namespace zor {

class ZORRStatisticsBearer {
 public:
  explicit ZORRStatisticsBearer(ZORRBFModel* model);

  double getContMean(long i) const { return continuous[i].getMean(); }
  double getContVariance(long i) const { return continuous[i].getVariance(); }
  double getContCovariance(long i) const;
  double getNumMean(long j) const;
  double getNumVariance(long j) const;
  double getNumCovariance(long j) const;
  double getCatMean(long f, long v) const;
  double getCatVariance(long f, long v) const;
  double getCatCovariance(long f, long v) const;
  // Σy / n, 0.0 without records.
  double targetMean() const { return recordCount != 0.0 ? targetSum / recordCount : 0.0; }

  ZORRBFModel* model;
  double targetSum = 0.0;
  double targetSquareSum = 0.0;
  double recordCount = 0.0;
  ZORContinuousStatistics targetContinuous;
  ZORDiscreteStatistics targetDiscrete;
  std::vector<ZORContinuousStatistics> continuous;
  std::vector<ZORDiscreteStatistics> discreteNumeric;
  std::vector<ZORDiscreteStatistics> categorical;
  std::vector<ZORContinuousStatistics> supplementaryContinuous;
  std::vector<ZORDiscreteStatistics> supplementaryDiscreteNumeric;
  std::vector<ZORDiscreteStatistics> supplementaryCategorical;
  std::vector<double> crossSums;

 private:
  // The sums of x·f and x²·f over the values of a discrete numeric field, unwrapped around its
  // most frequent value when it is cyclic.
  void numericSums(long j, double& s1, double& s2) const;
};

class ZORRErrorAdministrator {
 public:
  explicit ZORRErrorAdministrator(ZORRBFModel* model);

  void resetErrors();
  void updateErrors(double predicted, double actual, bool inSample);
  double getErrorVariance(bool inSample) const;

  // The out-of-sample Σe².
  double outOfSampleSquares() const { return errorField.continuousStatistics().getSumOfSquares(); }

  ZORContinuousStatistics errorHistogram;
  long inSampleCount = 0;
  double inSampleErrorSum = 0.0;
  double inSampleSquaredErrorSum = 0.0;
  double inSampleRelativeErrorSum = 0.0;
  double inSampleSquaredRelativeErrorSum = 0.0;
  double inSampleAbsoluteErrorSum = 0.0;
  long outOfSampleCount = 0;
  double outOfSampleAbsoluteErrorSum = 0.0;
  ZORNumericField errorField{"", ZOR_FieldType::kContinuous};
  double outOfSampleProductSum = 0.0;
  ZORContinuousStatistics predictedValues;
  ZORContinuousStatistics actualValues;
};

struct ZORRegionTraining {
  explicit ZORRegionTraining(ZORRBFModel* model) : statistics(model), errors(model) {}
  ZORRStatisticsBearer statistics;
  ZORRErrorAdministrator errors;
};

// The training data of a region that has some.
inline ZORRStatisticsBearer& statisticsOf(const ZORRegion& region) {
  return region.training()->statistics;
}
inline ZORRErrorAdministrator& errorsOf(const ZORRegion& region) {
  return region.training()->errors;
}

// The region judgements, over the root's target variance v.
bool isOvertrained(const ZORRegion& region, double v);
bool toBeSplit(const ZORRegion& region, double v, double accuracy);
void printErrors(const ZORRegion& region, double v);
// Refreshes centre, variance, split direction and target variance from the statistics.
void updateVectors(ZORRegion& region);

}  // namespace zor
