/*
 * Fills the weight arrays of a field, one entry per value or histogram bucket, from the
 * population's statistics. Each constructor builds a temporary distribution over the population,
 * asks it for the similar and dissimilar shares s and d of a value, and turns these into weights.
 * The weighting type decides which arrays are filled: one single weight, or a pair for agreement
 * and disagreement. Code that reads the weights has to go by the same type.
 */
#include "engines/demographic/weighting.h"

#include <cmath>

#include "engines/demographic/segment.h"
#include "engines/demographic/segmentation_model.h"

namespace zor {
namespace {

// Agreeing on a value that few share, or disagreeing with one that many share, says more.
void probabilityWeights(ZORSWeightingBaseClass& weight, long index, double s, double d) {
  // With s = 25 and d = 75, p is 0.25, the similarity weight about 1.39 and the dissimilarity
  // weight about 0.29. The tests for 0 and 1 keep log(0) from producing an infinite weight; when s
  // and d are both 0, both weights end up 0.
  const double p = s + d == 0.0 ? 0.0 : s / (s + d);
  weight.ivSimilarityWeights.at(index) = p == 0.0 ? 0.0 : -std::log(p);
  weight.ivDissimilarityWeights.at(index) = p == 1.0 ? 0.0 : -std::log(1.0 - p);
}

}  // namespace

ZORSDiscreteNonNumericWeight::ZORSDiscreteNonNumericWeight(const ZORSSegmentationModel& model,
                                                           const ZORDiscreteStatistics& population,
                                                           ZOR_WeightingType type,
                                                           long fieldIndex) {
  ivWeightingType = type;
  ivNumberOfValues = population.getFrequencies().numberOfElements();
  const double total = static_cast<double>(population.getSumOfFrequencies());
  // The distribution gets a null pointer in place of weights, since this object's own are still
  // being filled.
  const ZORSDiscreteNonNumericDistribution unweighted(model, nullptr, population);
  for (long v = 0; v < ivNumberOfValues; ++v) {
    if (isSingleWeightType(type)) {
      const long n = population.getFrequency(v);
      // The inverse of the value's share: 50 out of 200 gives 4. A value that does not occur gets
      // 0 instead of a division by zero.
      ivSingleWeights.at(v) = n != 0 ? total / static_cast<double>(n) : 0.0;
    } else {
      double s = 0.0, d = 0.0;
      unweighted.calcScoreValue(v, ivNumberOfValues, s, d, fieldIndex);
      probabilityWeights(*this, v, s, d);
    }
  }
}

ZORSDiscreteNumericWeight::ZORSDiscreteNumericWeight(const ZORSSegmentationModel& model,
                                                     double distanceUnit,
                                                     const ZORDiscreteStatistics& population,
                                                     const ZORNumericField& field,
                                                     ZOR_WeightingType type,
                                                     const ZORTriangularMatrix* matrix) {
  ivWeightingType = type;
  ivNumberOfValues = population.getFrequencies().numberOfElements();
  const ZORSDiscreteNumericDistribution unweighted(model, nullptr, population, field, distanceUnit);
  for (long v = 0; v < ivNumberOfValues; ++v) {
    double s = 0.0, d = 0.0;
    unweighted.calcScoreValue(v, s, d, matrix);
    if (isSingleWeightType(type)) {
      // This is 1 / p for the p of probabilityWeights, taken from the scores rather than from the
      // plain frequency, so similar neighbouring values can count too: s = 40 and d = 160 give 5.
      ivSingleWeights.at(v) = s == 0.0 ? 0.0 : (s + d) / s;
    } else {
      probabilityWeights(*this, v, s, d);
    }
  }
}

ZORSContinuousNumericWeight::ZORSContinuousNumericWeight(const ZORSSegmentationModel& model,
                                                         double distanceUnit,
                                                         const ZORContinuousStatistics& population,
                                                         ZOR_WeightingType type, long fieldIndex,
                                                         long firstBucket, long lastBucketOffset) {
  ivWeightingType = type;
  ivNumberOfValues = population.getNumberOfHistoBuckets();
  const long n = ivNumberOfValues;
  const ZORSContinuousNumericDistribution unweighted(model, nullptr, population, distanceUnit);
  // Clears n + 2 entries, indices 0 to n + 1, because the next loop may cover fewer buckets and
  // skips empty ones; those must read as weight 0.
  for (long b = 0; b <= n + 1; ++b) {
    ivSingleWeights.at(b) = ivSimilarityWeights.at(b) = ivDissimilarityWeights.at(b) = 0.0;
  }
  // firstBucket 0 with offset 1 covers all the cleared entries, 1 with offset 0 just buckets 1 to
  // n. Going outside 0 to n + 1 would leave the cleared range.
  for (long b = firstBucket; b <= n + lastBucketOffset; ++b) {
    const long f = population.getFrequency(b);
    if (f < 1) continue;
    double s = 0.0, d = 0.0;
    // The bucket is represented by the mean of its values, not its midpoint: a sum of 120 over 8
    // values is scored at 15. The check on f above also guards this division.
    unweighted.calcScoreValue(population.getValuesSum(b) / static_cast<double>(f), s, d,
                              fieldIndex);
    if (isSingleWeightType(type)) {
      ivSingleWeights.at(b) = s == 0.0 ? 0.0 : (s + d) / s;
    } else {
      probabilityWeights(*this, b, s, d);
    }
  }
}

}  // namespace zor
