/*
 * Turns the counters of a region's records into means, variances and covariances with the target,
 * and its prediction errors into verdicts. A bearer is sized from the model's fields on
 * construction; its getters derive their figures on demand from the public sums and frequencies,
 * and updateVectors copies the results into the region's vectors. Those vectors and crossSums
 * share one layout: continuous fields, then discrete numeric ones, then a block of positions per
 * categorical field. On the error side updateErrors accumulates totals, which isOvertrained,
 * toBeSplit and printErrors relate to a target variance v.
 */
#include "engines/rbf/training/region_statistics.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "anacore/messages/message_service.h"
#include "engines/rbf/training/messages.h"
#include "engines/rbf/training/rbf_run_state.h"

namespace zor {
namespace {

// Zeroed counts with as many slots as the field's own statistics have, so that a value index of
// the field fits the copy too.
ZORDiscreteStatistics emptyLike(const ZORField& field) {
  return ZORDiscreteStatistics(
      std::vector<long>(field.discreteStatistics().getFrequencies().numberOfElements(), 0));
}

std::string decimals3(double value) {
  // snprintf stops at 63 characters plus the terminator, so a huge double loses its tail instead
  // of overrunning the buffer.
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.3f", value);
  return text.data();
}

// A variance that only rounding made differ from 0: the sums cancel down to their last bits.
constexpr double kRoundingLevel = 64.0 * DBL_EPSILON;

}  // namespace

ZORRStatisticsBearer::ZORRStatisticsBearer(ZORRBFModel* m) : model(m) {
  const ZORRBFModel& rbf = *m;
  // The mode is tested before run() is called, and the return further down keeps to the same rule:
  // in application mode the constructor does not touch the run state.
  if (rbf.useMode() != RBFUseMode::kApplication && rbf.run().predicted != nullptr) {
    const ZORField& target = *rbf.run().predicted;
    if (!target.isContinuous()) targetDiscrete = emptyLike(target);
  }
  crossSums.assign(rbf.vectorSize(), 0.0);
  continuous.resize(rbf.continuousFields().size());
  for (const ZORNumericField* field : rbf.discreteNumericFields()) {
    discreteNumeric.push_back(emptyLike(*field));
  }
  for (const ZORCategoricalField* field : rbf.categoricalFields()) {
    categorical.push_back(emptyLike(*field));
  }
  if (rbf.useMode() == RBFUseMode::kApplication) return;
  supplementaryContinuous.resize(rbf.run().supplementaryContinuous.size());
  for (const ZORNumericField* field : rbf.run().supplementaryDiscreteNumeric) {
    supplementaryDiscreteNumeric.push_back(emptyLike(*field));
  }
  for (const ZORCategoricalField* field : rbf.run().supplementaryCategorical) {
    supplementaryCategorical.push_back(emptyLike(*field));
  }
}

// Mean of the products minus product of the means. The divisor is the field's own value count, not
// recordCount, because records without a value for the field do not belong in its average.
double ZORRStatisticsBearer::getContCovariance(long i) const {
  const long m = continuous[i].getNumberOfValues();
  if (m == 0) return 0.0;
  return crossSums[i] / static_cast<double>(m) - getContMean(i) * targetMean();
}

void ZORRStatisticsBearer::numericSums(long j, double& s1, double& s2) const {
  const ZORNumericField& field = *model->discreteNumericFields()[j];
  const std::vector<double>& values = field.getNumericRange();
  const ZORDiscreteStatistics& stats = discreteNumeric[j];
  // A period below 1 truncates to 0, and the field is then summed as a plain one.
  const double period = std::trunc(field.getCyclePeriod());
  s1 = s2 = 0.0;
  if (period == 0.0) {
    for (std::size_t v = 0; v < values.size(); ++v) {
      const auto f = static_cast<double>(stats.getFrequency(static_cast<long>(v)));
      s1 += values[v] * f;
      s2 += values[v] * values[v] * f;
    }
    return;
  }
  // The reference point is the most frequent value. On a tie the earlier index stays, since it
  // takes a strictly larger frequency to replace it.
  std::size_t most = 0;
  for (std::size_t v = 1; v < values.size(); ++v) {
    if (stats.getFrequency(static_cast<long>(v)) > stats.getFrequency(static_cast<long>(most))) {
      most = v;
    }
  }
  const double c = values.empty() ? 0.0 : values[most];
  for (std::size_t v = 0; v < values.size(); ++v) {
    double x = values[v];
    // Values more than half a period away from c move by one period towards it, so that neighbours
    // on both sides of the seam end up close together. With period 7 and c = 6, the value 1 lies 5
    // below, more than 3.5, and counts as 8; the value 4 stays 4.
    if (v != most) {
      if (x > c && x - c > 0.5 * period) {
        x -= period;
      } else if (x < c && c - x > 0.5 * period) {
        x += period;
      }
    }
    const auto f = static_cast<double>(stats.getFrequency(static_cast<long>(v)));
    s1 += x * f;
    s2 += x * x * f;
  }
}

double ZORRStatisticsBearer::getNumMean(long j) const {
  const auto n = static_cast<double>(discreteNumeric[j].getSumOfFrequencies());
  if (n == 0.0) return 0.0;
  double s1 = 0.0;
  double s2 = 0.0;
  numericSums(j, s1, s2);
  double mean = s1 / n;
  const ZORNumericField& field = *model->discreteNumericFields()[j];
  const double period = std::trunc(field.getCyclePeriod());
  if (period != 0.0) {
    const double start = std::trunc(field.getCycleStart());
    // The unwrapped sums can put the mean outside the cycle, so it is shifted back by one period:
    // with start 0 and period 7, a mean of 7.5 becomes 0.5. A mean of exactly start + period
    // stays.
    if (mean < start) mean += period;
    if (mean > start + period) mean -= period;
  }
  return mean;
}

double ZORRStatisticsBearer::getNumVariance(long j) const {
  const auto n = static_cast<double>(discreteNumeric[j].getSumOfFrequencies());
  if (n < 2.0) return 0.0;
  double s1 = 0.0;
  double s2 = 0.0;
  numericSums(j, s1, s2);
  // Sample variance with divisor n - 1, hence the guard for n below 2. The values 1, 1, 4 give s1
  // = 6 and s2 = 18, so 18/2 - 36/6 = 3.
  return s2 / (n - 1.0) - s1 * s1 / (n * (n - 1.0));
}

double ZORRStatisticsBearer::getNumCovariance(long j) const {
  const long n = discreteNumeric[j].getSumOfFrequencies();
  if (n == 0) return 0.0;
  const std::size_t position = model->continuousFields().size() + j;
  return crossSums[position] / static_cast<double>(n) - getNumMean(j) * targetMean();
}

// A category counts as a dimension that is 1 in records with the value v and 0 in the others, so
// its mean is the share of v: 3 of 4 records give 0.75.
double ZORRStatisticsBearer::getCatMean(long f, long v) const {
  const long n = categorical[f].getSumOfFrequencies();
  return n == 0 ? 0.0
                : static_cast<double>(categorical[f].getFrequency(v)) / static_cast<double>(n);
}

// Variance of that 0/1 dimension, with divisor n: a share of 0.75 gives 0.1875. It is 0 when v is
// absent or is the only category seen.
double ZORRStatisticsBearer::getCatVariance(long f, long v) const {
  const double p = getCatMean(f, v);
  return p * (1.0 - p);
}

double ZORRStatisticsBearer::getCatCovariance(long f, long v) const {
  const long n = categorical[f].getSumOfFrequencies();
  if (n == 0) return 0.0;
  const long position = model->categoryBlockStarts()[f] + v;
  return crossSums[position] / static_cast<double>(n) - getCatMean(f, v) * targetMean();
}

ZORRErrorAdministrator::ZORRErrorAdministrator(ZORRBFModel* model) {
  const ZORContinuousStatistics& shape = model->errorField().continuousStatistics();
  if (shape.hasLimits()) {
    errorHistogram = ZORContinuousStatistics(
        shape.getNumberOfHistoBuckets(), shape.getLowerValidLimit(), shape.getUpperValidLimit());
  }
  // Without a target range there is nothing to divide into buckets, and both value statistics stay
  // default-constructed.
  if (model->targetMinimum() < model->targetMaximum()) {
    predictedValues = ZORContinuousStatistics(100, model->targetMinimum(), model->targetMaximum());
    // The copy gives both statistics identical bucket limits, so predicted and actual
    // distributions line up bucket by bucket.
    actualValues = predictedValues;
  }
  resetErrors();
}

void ZORRErrorAdministrator::resetErrors() {
  inSampleCount = 0;
  errorHistogram.resetAll();
  inSampleErrorSum = inSampleSquaredErrorSum = inSampleRelativeErrorSum = 0.0;
  inSampleSquaredRelativeErrorSum = inSampleAbsoluteErrorSum = 0.0;
  outOfSampleCount = 0;
  predictedValues.resetAll();
  actualValues.resetAll();
  errorField.continuousStatistics() = ZORContinuousStatistics();
  outOfSampleAbsoluteErrorSum = 0.0;
}

void ZORRErrorAdministrator::updateErrors(double predicted, double actual, bool inSample) {
  const double e = predicted - actual;
  // The error relative to the actual value: predicted 3 against actual 4 gives -0.25. For an
  // actual value of 0 the division is impossible and the plain error is used, which then equals
  // the prediction.
  const double r = actual != 0.0 ? e / actual : predicted;
  if (inSample) {
    ++inSampleCount;
    inSampleErrorSum += e;
    inSampleSquaredErrorSum += e * e;
    inSampleRelativeErrorSum += std::fabs(r);
    inSampleSquaredRelativeErrorSum += r * r;
    inSampleAbsoluteErrorSum += std::fabs(e);
    return;
  }
  // Reached by out-of-sample records only. Their squared errors have no counter of their own;
  // outOfSampleSquares() takes them from these field statistics, so this update must stay.
  errorField.setValue(e);
  errorField.continuousStatistics().update(e);
  predictedValues.update(predicted);
  actualValues.update(actual);
  ++outOfSampleCount;
  outOfSampleAbsoluteErrorSum += std::fabs(e);
  outOfSampleProductSum += predicted * actual;
}

double ZORRErrorAdministrator::getErrorVariance(bool inSample) const {
  if (!inSample) return errorField.continuousStatistics().getVariance();
  const auto n = static_cast<double>(inSampleCount);
  if (n == 0.0) return 0.0;
  // Mean square minus squared mean, with divisor n: errors 1 and 3 give 10/2 - 16/4 = 1.
  return inSampleSquaredErrorSum / n - inSampleErrorSum * inSampleErrorSum / (n * n);
}

// Compares root mean squared errors as fractions of four target standard deviations. With v = 4,
// an out-of-sample error of 1.6 gives 0.2 and an in-sample error of 0.6 gives 0.075; the gap of
// 0.125 exceeds 0.1, so the region is overtrained. A side without records, or a v of 0,
// contributes 0.0.
bool isOvertrained(const ZORRegion& region, double v) {
  const ZORRErrorAdministrator& e = errorsOf(region);
  const double outDenominator = static_cast<double>(e.outOfSampleCount) * v;
  const double inDenominator = static_cast<double>(e.inSampleCount) * v;
  const double out =
      outDenominator != 0.0 ? 0.25 * std::sqrt(e.outOfSampleSquares() / outDenominator) : 0.0;
  const double in =
      inDenominator != 0.0 ? 0.25 * std::sqrt(e.inSampleSquaredErrorSum / inDenominator) : 0.0;
  return out - in > 0.1;
}

bool toBeSplit(const ZORRegion& region, double v, double accuracy) {
  const ZORRErrorAdministrator& e = errorsOf(region);
  bool accurate = false;
  if (v != 0.0) {
    const double error =
        25.0 * std::sqrt(e.outOfSampleSquares() / static_cast<double>(e.outOfSampleCount) / v);
    // The error is a percentage on the scale of isOvertrained, and the fraction of the threshold
    // is dropped: an accuracy of 7.9 demands 7 or less.
    accurate = error <= std::trunc(accuracy);
    if (accurate) {
      miningInformation(rbf::msg::kRegionAccurate, region.getRegionNumber(), decimals3(error));
    }
  }
  // Evaluated even for an accurate region, so both messages can appear for the same one.
  const bool overtrained = isOvertrained(region, v);
  if (overtrained) miningInformation(rbf::msg::kRegionOvertrained, region.getRegionNumber());
  return !accurate && !overtrained;
}

void printErrors(const ZORRegion& region, double v) {
  const ZORRErrorAdministrator& e = errorsOf(region);
  if (e.inSampleCount == 0 || e.outOfSampleCount == 0) return;
  const double a = std::sqrt(e.inSampleSquaredErrorSum / static_cast<double>(e.inSampleCount));
  const double b = std::sqrt(e.outOfSampleSquares() / static_cast<double>(e.outOfSampleCount));
  // Percent of four target standard deviations: an error of 2 with v = 25 gives 10.
  const double ra = a * 100.0 / (4.0 * std::sqrt(v));
  const double rb = b * 100.0 / (4.0 * std::sqrt(v));
  if (region.getRegionNumber() == 1) {
    miningInformation(rbf::msg::kRootErrors, e.inSampleCount, decimals3(a), decimals3(ra),
                      e.outOfSampleCount, decimals3(b), decimals3(rb));
  } else {
    miningInformation(rbf::msg::kRegionErrors, region.getRegionNumber(), e.inSampleCount,
                      decimals3(ra), e.outOfSampleCount, decimals3(rb));
  }
}

void updateVectors(ZORRegion& region) {
  const ZORRStatisticsBearer& s = statisticsOf(region);
  const ZORRBFModel& model = *s.model;
  std::vector<double>& centre = region.centreVector();
  std::vector<double>& variance = region.varianceVector();
  std::vector<double>& direction = region.directionVector();
  const auto take = [&](long p, double mean, double var, double covariance) {
    centre[p] = mean;
    // A field that is constant in this region has variance 0; the previous positive entry is then
    // kept rather than overwritten.
    if (var > 0.0) variance[p] = var;
    direction[p] = covariance;
  };
  const long continuous = std::ssize(model.continuousFields());
  for (long i = 0; i < continuous; ++i) {
    if (s.continuous[i].getNumberOfValues() == 0) {
      // With no values there is no new centre or variance, so the old ones stay, but the field
      // must not influence the split direction.
      direction[i] = 0.0;
    } else {
      take(i, s.getContMean(i), s.getContVariance(i), s.getContCovariance(i));
    }
  }
  const long numeric = std::ssize(model.discreteNumericFields());
  for (long j = 0; j < numeric; ++j) {
    if (s.discreteNumeric[j].getSumOfFrequencies() == 0) {
      direction[continuous + j] = 0.0;
    } else {
      take(continuous + j, s.getNumMean(j), s.getNumVariance(j), s.getNumCovariance(j));
    }
  }
  for (long f = 0; f < std::ssize(model.categoricalFields()); ++f) {
    if (s.categorical[f].getSumOfFrequencies() == 0) continue;
    const long start = model.categoryBlockStarts()[f];
    for (long v = 0; v < model.categoryCounts()[f]; ++v) {
      take(start + v, s.getCatMean(f, v), s.getCatVariance(f, v), s.getCatCovariance(f, v));
    }
  }
  // Without records there is no variance; one that rounding alone keeps from 0 is 0.
  double targetVariance = 0.0;
  if (s.recordCount != 0.0) {
    const double squares = s.targetSquareSum - (s.targetSum / s.recordCount) * s.targetSum;
    // The tolerance scales with Σy²: for 1e6 it is about 1.4e-8. It also covers a single record,
    // whose squares cancel to 0, so the division by recordCount - 1 is not reached.
    if (std::fabs(squares) > kRoundingLevel * s.targetSquareSum) {
      targetVariance = squares / (s.recordCount - 1.0);
    }
  }
  region.setTargetVariance(targetVariance);
}

}  // namespace zor
