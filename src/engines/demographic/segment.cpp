/*
 * Scores a record against a cluster, and measures how alike the cluster's own members are, from
 * frequency tables of the fields. Each distribution is a copy of the statistics with weighted
 * totals worked out at construction, and turns a value into votes for (s) and against (d).
 * ZORSSegment adds these up with the model's field weights, in scoreFor for a record and in
 * calculateCondorcet for the members. Continuous values use integrals over buckets, which segments
 * with equal bucket limits can share. Model, weightings and shared integrals are held by plain
 * pointer and must outlive the segment.
 */
#include "engines/demographic/segment.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "engines/demographic/segmentation_model.h"

namespace zor {
namespace {

std::vector<double> countsOf(const ZORDiscreteStatistics& stats) {
  const auto frequencies = stats.getFrequencies().elements();
  return {frequencies.begin(), frequencies.end()};
}

// Works out once the weighted total of all members, from which the vote functions subtract the
// agreeing part to get d. Counts 3 and 1 with weights 2 and 5 give 11. Only the total of the
// weighting's own kind is filled. Without a weighting the plain sum of frequencies serves instead.
DistributionWeights discreteWeights(const ZORSWeightingBaseClass* weight,
                                    const std::vector<double>& counts) {
  DistributionWeights weights{weight};
  if (weight == nullptr) return weights;
  for (long v = 0; v < std::ssize(counts); ++v) {
    if (isSingleWeightType(weight->ivWeightingType)) {
      weights.ivSingleWeightTotal += counts[v] * weight->ivSingleWeights.get(v);
    } else {
      weights.ivDissimilarityWeightTotal += counts[v] * weight->ivDissimilarityWeights.get(v);
    }
  }
  return weights;
}

// The votes of a discrete value through a similarity matrix, over the m values j.
void matrixVotes(long v, long m, const std::vector<double>& n, double total,
                 const DistributionWeights& weights, const ZORTriangularMatrix& matrix, double& s,
                 double& d) {
  s = 0.0;
  const ZORSWeightingBaseClass* weight = weights.ivWeight;
  if (weight == nullptr) {
    // Each value j adds its members in proportion to its similarity to v. With counts 4 and 2 and
    // similarities 1 and 0.5, s is 5 and d is 6 - 5 = 1. m must not exceed the length of n.
    for (long j = 0; j < m; ++j) s += matrix.getElement(v, j) * n[j];
    d = total - s;
  } else if (isSingleWeightType(weight->ivWeightingType)) {
    for (long j = 0; j < m; ++j) {
      s += matrix.getElement(v, j) * n[j] * weight->ivSingleWeights.get(j);
    }
    d = weights.ivSingleWeightTotal - s;
  } else {
    double dissimilar = 0.0;
    for (long j = 0; j < m; ++j) {
      if (n[j] <= 0.0) continue;
      const double shared = matrix.getElement(v, j) * n[j];
      s += shared * weight->ivSimilarityWeights.get(j);
      dissimilar += shared * weight->ivDissimilarityWeights.get(j);
    }
    // Here s and d rest on two different weights, so unlike in the other two cases they do not add
    // up to a fixed total.
    d = weights.ivDissimilarityWeightTotal - dissimilar;
  }
}

}  // namespace

ZORSDiscreteNonNumericDistribution::ZORSDiscreteNonNumericDistribution(
    const ZORSSegmentationModel& model, const ZORSWeightingBaseClass* weight,
    const ZORDiscreteStatistics& stats)
    : ZORDiscreteStatistics(stats), model_(&model), counts_(countsOf(stats)) {
  // Set in the body because it is computed from counts_, which must be filled by then.
  weights_ = discreteWeights(weight, counts_);
}

// Returns 1 if the record has no usable value, and scoreFor then leaves the field out. A
// distribution without entries returns 0 with no votes, so the field still counts as usable.
ReturnCode ZORSDiscreteNonNumericDistribution::score(const ZORCategoricalField& field, double& s,
                                                     double& d, long fieldIndex) const {
  s = d = 0.0;
  const auto v = field.getValueIndex();
  if (!v) return 1;
  if (counts_.empty()) return 0;
  calcScoreValue(*v, numberOfEntries(), s, d, fieldIndex);
  return 0;
}

void ZORSDiscreteNonNumericDistribution::calcScoreValue(long v, long m, double& s, double& d,
                                                        long fieldIndex) const {
  // counts_ has only as many entries as the statistics, so a larger m from the caller is cut down
  // to that.
  m = std::min(m, numberOfEntries());
  const double total = static_cast<double>(getSumOfFrequencies());
  if (const ZORTriangularMatrix* matrix = model_->catSimMatrix(fieldIndex)) {
    matrixVotes(v, m, counts_, total, weights_, *matrix, s, d);
    return;
  }
  // A value outside the table has no members here. Without matrix and weighting, counts 3 and 1
  // give s = 3 and d = 1 for value 0, but s = 0 and d = 4 for value 7.
  const double nv = v >= 0 && v < m ? counts_[v] : 0.0;
  const ZORSWeightingBaseClass* weight = weights_.ivWeight;
  if (weight == nullptr) {
    s = nv;
    d = total - nv;
  } else if (isSingleWeightType(weight->ivWeightingType)) {
    s = nv * weight->ivSingleWeights.get(v);
    d = weights_.ivSingleWeightTotal - s;
  } else {
    s = nv * weight->ivSimilarityWeights.get(v);
    d = weights_.ivDissimilarityWeightTotal - nv * weight->ivDissimilarityWeights.get(v);
  }
}

ZORSDiscreteNumericDistribution::ZORSDiscreteNumericDistribution(
    const ZORSSegmentationModel& /*model*/, const ZORSWeightingBaseClass* weight,
    const ZORDiscreteStatistics& stats, const ZORNumericField& field, double distanceUnit)
    : ZORDiscreteStatistics(stats),
      ivDistanceUnit(distanceUnit),
      ivCyclePeriod(field.getCyclePeriod()),
      counts_(countsOf(stats)) {
  weights_ = discreteWeights(weight, counts_);
}

// The caller passes the field's similarity matrix along, since this distribution keeps no link to
// the model. Returns 1 for a record without a usable value.
ReturnCode ZORSDiscreteNumericDistribution::score(const ZORNumericField& field, double& s,
                                                  double& d,
                                                  const ZORTriangularMatrix* matrix) const {
  s = d = 0.0;
  const auto v = field.getValueIndex();
  if (!v) return 1;
  calcScoreValue(*v, s, d, matrix);
  return 0;
}

void ZORSDiscreteNumericDistribution::calcScoreValue(long v, double& s, double& d,
                                                     const ZORTriangularMatrix* matrix) const {
  const double total = static_cast<double>(getSumOfFrequencies());
  const ZORTriangularMatrix none(0);
  matrixVotes(v, numberOfEntries(), counts_, total, weights_, matrix != nullptr ? *matrix : none, s,
              d);
}

ZORSContinuousNumericDistribution::ZORSContinuousNumericDistribution(
    const ZORSSegmentationModel& model, const ZORSWeightingBaseClass* weight,
    const ZORContinuousStatistics& stats, double distanceUnit)
    : ZORContinuousStatistics(stats), model_(&model), ivDistanceUnit(distanceUnit) {
  // Must come before prepareBuckets, which reads the weighting from here.
  weights_.ivWeight = weight;
  prepareBuckets();
}

// The weighted totals, widths, densities and scored buckets, from the statistics.
void ZORSContinuousNumericDistribution::prepareBuckets() {
  const ZORSWeightingBaseClass* weight = weights_.ivWeight;
  const long n = getNumberOfHistoBuckets();
  // The scored range has to stay within 0 to n + 1, because the densities below are kept for just
  // these buckets and are read by bucket number.
  const long first = model_->firstScoreBucket();
  const long last = n + model_->lastScoreBucketOffset();
  weights_.ivSingleWeightTotal = weights_.ivDissimilarityWeightTotal = 0.0;
  if (weight != nullptr) {
    for (long b = first; b <= last; ++b) {
      const double f = static_cast<double>(getFrequency(b));
      if (isSingleWeightType(weight->ivWeightingType)) {
        weights_.ivSingleWeightTotal += f * weight->ivSingleWeights.get(b);
      } else {
        weights_.ivDissimilarityWeightTotal += f * weight->ivDissimilarityWeights.get(b);
      }
    }
  }
  const bool empty = getNumberOfValues() == 0;
  ivBucketWidths.clear();
  ivInverseBucketWidths.clear();
  ivBucketDensities.clear();
  for (long b = 0; b <= n + 1; ++b) {
    double width = 0.0;
    // An outer bucket has no limit of its own, so it reaches to the extreme value found. With a
    // lower limit of 0, a lowest value of -5 gives width 5, and a lowest value of 3 gives 0, as
    // nothing lies below.
    if (b == 0) {
      width = std::max(getLowerValidLimit() - getLowestValue(), 0.0);
    } else if (b == n + 1) {
      width = std::max(getHighestValue() - getUpperValidLimit(), 0.0);
    } else {
      const Interval limits = getBucketLimits(b);
      width = limits.high - limits.low;
    }
    ivBucketWidths.push_back(width);
    ivInverseBucketWidths.push_back(width > 0.0 ? 1.0 / width : 0.0);
    // Members per unit of width: 12 members in a bucket of width 4 give 3. votes multiplies this
    // by the integral of the similarity over the bucket, so an integral of 2.5 yields 7.5 votes.
    // Width 0 gives density 0 and no division.
    ivBucketDensities.push_back(
        empty || !(width > 0.0) ? 0.0 : static_cast<double>(getFrequency(b)) / width);
  }
  // Holds what votes needs per bucket, side by side. Place k is bucket first + k, and scoredLimits
  // and the shared integrals follow the same order.
  scored_.clear();
  for (long b = first; b <= last; ++b) {
    const Interval limits = getBucketLimits(b);
    scored_.push_back({limits.low, limits.high, getFrequency(b), ivBucketDensities[b],
                       weight != nullptr ? weight->ivSingleWeights.get(b) : 0.0,
                       weight != nullptr ? weight->ivSimilarityWeights.get(b) : 0.0,
                       weight != nullptr ? weight->ivDissimilarityWeights.get(b) : 0.0});
  }
  total_ = static_cast<double>(getSumOfFrequencies());
  // Values beyond the limits are treated as missing, so the members in the outer buckets are no
  // votes against either: 100 members with 3 below and 2 above leave 95.
  if (model_->outlierTreatment() == ZOR_OutlierTreatment::kMissingValues) {
    total_ -= static_cast<double>(getFrequency(0) + getFrequency(n + 1));
  }
}

// Returns 1 for a missing or infinite value or NaN, and for one beyond the valid limits if
// outliers count as missing. With kMinMax such a value moves to the nearer limit: 130 scores as
// 100 where the limits are 0 and 100. Under other treatments it is scored as it is.
ReturnCode ZORSContinuousNumericDistribution::score(const ZORNumericField& field, double& s,
                                                    double& d, long fieldIndex) const {
  s = d = 0.0;
  const auto value = field.getNumericValue();
  if (!value || !std::isfinite(*value)) return 1;  // No bucket holds it, nor any table.
  double x = *value;
  switch (model_->outlierTreatment()) {
    case ZOR_OutlierTreatment::kMissingValues:
      if (x < getLowerValidLimit() || x > getUpperValidLimit()) return 1;
      break;
    case ZOR_OutlierTreatment::kMinMax:
      x = std::clamp(x, getLowerValidLimit(), getUpperValidLimit());
      break;
    default:
      break;
  }
  calcScoreValue(x, s, d, fieldIndex);
  return 0;
}

void ZORSContinuousNumericDistribution::calcScoreValue(double x, double& s, double& d,
                                                       long fieldIndex) const {
  // Both ways call calcSimIntFast with the same limits, so the votes agree as long as the shared
  // integrals were built with this field's table. The reference from at holds good only until a
  // call with another x.
  if (shared_ != nullptr && !std::isnan(x)) {
    const std::vector<double>& integrals = shared_->at(x);
    votes([&](std::size_t k) { return integrals[k]; }, s, d);
  } else {
    const GaussIntegralTable& table = model_->gaussTable(fieldIndex);
    votes([&](std::size_t k) { return calcSimIntFast(x, scored_[k].low, scored_[k].high, table); },
          s, d);
  }
}

// Takes the integral as a callable, so that shared and freshly computed ones go through the same
// sums. Buckets without members are passed over before it is called, which saves computing an
// integral that would count for nothing.
template <class Integral>
void ZORSContinuousNumericDistribution::votes(const Integral& integral, double& s,
                                              double& d) const {
  const ZORSWeightingBaseClass* weight = weights_.ivWeight;
  s = 0.0;
  if (weight == nullptr) {
    for (std::size_t k = 0; k < scored_.size(); ++k) {
      if (scored_[k].frequency == 0) continue;
      s += integral(k) * scored_[k].density;
    }
    d = total_ - s;
    // The sum over densities is an approximation and can exceed the total. If total_ is 95 of 100
    // members and s comes to 95.2, the result is s = 100 and d = 0.
    if (d < 0.0) {
      // All members, the outer buckets' included where they left d.
      s = static_cast<double>(getSumOfFrequencies());
      d = 0.0;
    }
  } else if (isSingleWeightType(weight->ivWeightingType)) {
    for (std::size_t k = 0; k < scored_.size(); ++k) {
      const ScoreBucket& bucket = scored_[k];
      if (bucket.frequency == 0) continue;
      s += integral(k) * bucket.density * bucket.singleWeight;
    }
    d = weights_.ivSingleWeightTotal - s;
    if (d < 0.0) {
      s = weights_.ivSingleWeightTotal;
      d = 0.0;
    }
  } else {
    double dissimilar = 0.0;
    for (std::size_t k = 0; k < scored_.size(); ++k) {
      const ScoreBucket& bucket = scored_[k];
      if (bucket.frequency == 0) continue;
      const double value = integral(k);
      s += value * bucket.similarityWeight * bucket.density;
      dissimilar += value * bucket.dissimilarityWeight * bucket.density;
    }
    d = weights_.ivDissimilarityWeightTotal - dissimilar;
    // The dissimilarity weights alone decide whether the votes are capped, and the cap then
    // replaces the s summed with the similarity weights.
    if (d < 0.0) {
      s = weights_.ivDissimilarityWeightTotal;
      d = 0.0;
    }
  }
}

std::vector<ZORContinuousStatistics::Interval> ZORSContinuousNumericDistribution::scoredLimits()
    const {
  std::vector<Interval> limits;
  limits.reserve(scored_.size());
  for (const ScoreBucket& bucket : scored_) limits.push_back({bucket.low, bucket.high});
  return limits;
}

// With other limits the segment goes back to computing its own integrals. The object is not owned
// and must stay at its address for as long as the segment scores.
void ZORSContinuousNumericDistribution::shareIntegrals(BucketIntegrals& integrals) {
  shared_ = integrals.fits(scoredLimits()) ? &integrals : nullptr;
}

// values_ takes its size from limits_, so limits_ has to be declared before it in the class: the
// parameter is empty once moved from.
BucketIntegrals::BucketIntegrals(std::vector<ZORContinuousStatistics::Interval> limits,
                                 const GaussIntegralTable& table)
    : limits_(std::move(limits)), table_(&table), values_(limits_.size()) {}

bool BucketIntegrals::fits(const std::vector<ZORContinuousStatistics::Interval>& limits) const {
  // Bit for bit, or the shared integrals would not be the ones the segment works out itself.
  const auto same = [](double a, double b) {
    // Comparing bits is stricter than ==, as 0.0 and -0.0 count as different, but it lets two NaNs
    // with the same bits match.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  return std::equal(
      limits.begin(), limits.end(), limits_.begin(), limits_.end(),
      [&](const auto& a, const auto& b) { return same(a.low, b.low) && same(a.high, b.high); });
}

// Remembers the integrals of the last x only. That pays when several segments are scored for one
// record in turn, as only the first computes them. A call can overwrite the stored values, so two
// threads must not use one object at the same time.
const std::vector<double>& BucketIntegrals::at(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  // valid_ covers the first call, when x_ does not stand for any value yet.
  if (!valid_ || bits != x_) {
    for (std::size_t k = 0; k < limits_.size(); ++k) {
      values_[k] = calcSimIntFast(x, limits_[k].low, limits_[k].high, *table_);
    }
    x_ = bits;
    valid_ = true;
  }
  return values_;
}

// Place i means the same field in the statistics, in the distributions and in the model's weights,
// units and field lists, so all must be in the same order. The condorcet values are 0 until
// calculateCondorcet runs.
ZORSSegment::ZORSSegment(const ZORSSegmentationModel& model, const Statistics& stats)
    : model_(&model) {
  for (std::size_t i = 0; i < stats.activeCat.size(); ++i) {
    ivCatDistributions.emplace_back(model, model.catValueWeight(i), *stats.activeCat[i]);
  }
  ivCatCondorcet.assign(stats.activeCat.size(), 0.0);
  for (std::size_t i = 0; i < stats.activeDiscNum.size(); ++i) {
    ivDiscNumDistributions.emplace_back(model, model.discNumValueWeight(i), *stats.activeDiscNum[i],
                                        *model.activeDiscNumFields()[i],
                                        model.discNumDistUnits()[i]);
  }
  ivDiscNumCondorcet.assign(stats.activeDiscNum.size(), 0.0);
  for (std::size_t i = 0; i < stats.activeCont.size(); ++i) {
    ivContDistributions.emplace_back(model, model.contValueWeight(i), *stats.activeCont[i],
                                     model.contDistUnits()[i]);
  }
  ivContCondorcet.assign(stats.activeCont.size(), 0.0);
  // Supplementary distributions get no weighting and a distance unit of -1. They are kept for
  // printDistributions and take no part in scoreFor or calculateCondorcet.
  for (const auto* s : stats.suppCat) ivSuppCatDistributions.emplace_back(model, nullptr, *s);
  for (std::size_t i = 0; i < stats.suppDiscNum.size(); ++i) {
    // A supplementary field never votes, so its field object does not matter beyond its period.
    static const ZORNumericField kNoField("");
    ivSuppDiscNumDistributions.emplace_back(model, nullptr, *stats.suppDiscNum[i], kNoField, -1.0);
  }
  for (const auto* s : stats.suppCont) {
    ivSuppContDistributions.emplace_back(model, nullptr, *s, -1.0);
  }
}

// S sums the weighted votes for the record, and C sets them against the threshold. Fields without
// a usable value are left out. If none is usable the function returns 1, with S and C at 0. The
// field lists must match the distributions place by place.
int ZORSSegment::scoreFor(const NumericFieldList& contFields, const NumericFieldList& discNumFields,
                          const CategoricalFieldList& catFields, double& C, double& S,
                          int& anyUsable) {
  S = 0.0;
  C = 0.0;
  anyUsable = 0;
  const double alpha = model_->similarityThreshold();
  double s = 0.0, d = 0.0;
  // Reads s and d as the last score call left them, so it must directly follow that call. A field
  // of weight 1 with s = 7 and d = 3 adds 7 - 0.5 * 10 = 2 to C at threshold 0.5.
  const auto add = [&](double w) {
    anyUsable = 1;
    S += w * s;
    C += w * (s - alpha * (s + d));
  };
  const std::vector<double>& catW = model_->catWeights();
  for (std::size_t i = 0; i < catFields.size(); ++i) {
    if (ivCatDistributions[i].score(*catFields[i], s, d, static_cast<long>(i)) == 0) add(catW[i]);
  }
  const std::vector<double>& discW = model_->discNumWeights();
  for (std::size_t i = 0; i < discNumFields.size(); ++i) {
    if (ivDiscNumDistributions[i].score(*discNumFields[i], s, d, model_->discNumSimMatrix(i)) ==
        0) {
      add(discW[i]);
    }
  }
  const std::vector<double>& contW = model_->contWeights();
  for (std::size_t i = 0; i < contFields.size(); ++i) {
    if (ivContDistributions[i].score(*contFields[i], s, d, static_cast<long>(i)) == 0) {
      add(contW[i]);
    }
  }
  // Doubled so that C is the votes for minus the votes against at a threshold of 0.5: the 2 of the
  // example becomes 4 = 7 - 3. A higher threshold lowers it.
  C = 2.0 * C;
  ivRecordSimilarity = S;
  ivRecordCondorcet = C;
  return anyUsable == 0 ? 1 : 0;
}

// Scores each member against its own cluster, itself included. For an unweighted categorical field
// without a matrix, frequencies 3 and 1 give sf = 3 * 3 + 1 * 1 = 10 and tf = 4 * 4 = 16, so
// 0.625. S and T return the weighted sums, from which calculateCondorcetOfModel forms the model's
// value.
double ZORSSegment::calculateCondorcet(double& S, double& T) {
  double sumS = 0.0, sumT = 0.0;
  const auto finish = [&](std::vector<double>& condorcets, std::size_t i, double w, double sf,
                          double tf) {
    sf *= w;
    tf *= w;
    // A field without votes, or with weight 0, counts as fully alike, whereas a whole segment
    // without votes gets 0 below. The weight cancels out of a field's own ratio and matters only
    // in the sums.
    condorcets[i] = tf <= 0.0 ? 1.0 : sf / tf;
    sumS += sf;
    sumT += tf;
  };
  double s = 0.0, d = 0.0;
  for (std::size_t i = 0; i < ivCatDistributions.size(); ++i) {
    const auto& dist = ivCatDistributions[i];
    const long m = dist.numberOfEntries();
    // The first field without entries ends the loop, so it and those after it keep the values they
    // had.
    if (m == 0) break;
    double sf = 0.0, tf = 0.0;
    for (long v = 0; v < m; ++v) {
      dist.calcScoreValue(v, m, s, d, static_cast<long>(i));
      const double nv = static_cast<double>(dist.getFrequency(v));
      sf += nv * s;
      tf += nv * (s + d);
    }
    finish(ivCatCondorcet, i, model_->catWeights()[i], sf, tf);
  }
  for (std::size_t i = 0; i < ivDiscNumDistributions.size(); ++i) {
    const auto& dist = ivDiscNumDistributions[i];
    const long m = dist.numberOfEntries();
    if (m == 0) break;
    double sf = 0.0, tf = 0.0;
    for (long v = 0; v < m; ++v) {
      dist.calcScoreValue(v, s, d, model_->discNumSimMatrix(static_cast<long>(i)));
      const double nv = static_cast<double>(dist.getFrequency(v));
      sf += nv * s;
      tf += nv * (s + d);
    }
    finish(ivDiscNumCondorcet, i, model_->discNumWeights()[i], sf, tf);
  }
  for (std::size_t i = 0; i < ivContDistributions.size(); ++i) {
    const auto& dist = ivContDistributions[i];
    double sf = 0.0, tf = 0.0;
    const long last = dist.getNumberOfHistoBuckets() + model_->lastScoreBucketOffset();
    for (long b = model_->firstScoreBucket(); b <= last; ++b) {
      const double f = static_cast<double>(dist.getFrequency(b));
      if (!(f > 0.0)) continue;
      // All f members of the bucket are scored as one value, their mean, instead of one by one.
      dist.calcScoreValue(dist.getValuesSum(b) / f, s, d, static_cast<long>(i));
      sf += f * s;
      tf += f * (s + d);
    }
    finish(ivContCondorcet, i, model_->contWeights()[i], sf, tf);
  }
  ivInternalSimilarity = sumS;
  ivInternalTotal = sumT;
  ivCondorcet = sumT == 0.0 ? 0.0 : sumS / sumT;
  S = sumS;
  T = sumT;
  return ivCondorcet;
}

// The order has to match the field lists of ZORSSegmentationModel::initResult. The copies are of
// the plain statistics, so weights and bucket tables stay behind.
void ZORSSegment::printDistributions(std::vector<ZORContinuousStatistics>& cont,
                                     std::vector<ZORDiscreteStatistics>& discrete) const {
  cont.assign(ivContDistributions.begin(), ivContDistributions.end());
  cont.insert(cont.end(), ivSuppContDistributions.begin(), ivSuppContDistributions.end());
  discrete.assign(ivDiscNumDistributions.begin(), ivDiscNumDistributions.end());
  discrete.insert(discrete.end(), ivCatDistributions.begin(), ivCatDistributions.end());
  discrete.insert(discrete.end(), ivSuppDiscNumDistributions.begin(),
                  ivSuppDiscNumDistributions.end());
  discrete.insert(discrete.end(), ivSuppCatDistributions.begin(), ivSuppCatDistributions.end());
}

// Expects one element per active continuous field, in their order. If there are fewer, the
// remaining fields are left as they are. The distributions keep pointers into the vector, so it
// must not grow or be moved from element to element while they are in use.
void ZORSSegment::shareIntegrals(std::vector<BucketIntegrals>& integrals) {
  for (std::size_t i = 0; i < ivContDistributions.size() && i < integrals.size(); ++i) {
    ivContDistributions[i].shareIntegrals(integrals[i]);
  }
}

}  // namespace zor
