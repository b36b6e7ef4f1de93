// Value weights: agreement on a value that few members of the population share counts more than
// agreement on a common one. Each active field of a weighted model has a weighting type and, for
// every type but 0, one weight object built from the population's statistics of the field.
//
// Weight objects are plain values owned by the model and read-only once built.
#pragma once

#include "anacore/fields/field.h"
#include "anacore/fields/zor_array.h"

namespace zor {

enum class ZOR_WeightingType {
  kNone = 0,
  kTwoWeights = 1,
  kSingleWeight = 2,
  kTwoWeightsByValues = 3,    // The field weight is divided by the number of values.
  kSingleWeightByValues = 4,  // Likewise.
};

// A field's weight is 0 or lies within these: beyond them the sums of a record's votes would
// overflow or vanish. Only the ratios of the weights count.
inline constexpr double kLeastFieldWeight = 1e-100;
inline constexpr double kMostFieldWeight = 1e100;
constexpr bool isUsableFieldWeight(double weight) {
  return weight == 0.0 || (weight >= kLeastFieldWeight && weight <= kMostFieldWeight);
}

constexpr bool isSingleWeightType(ZOR_WeightingType type) {
  return type == ZOR_WeightingType::kSingleWeight ||
         type == ZOR_WeightingType::kSingleWeightByValues;
}

class ZORSSegmentationModel;
class ZORTriangularMatrix;

// By value index, or by bucket 0 to n + 1; 0.0 beyond the end.
struct ZORSWeightingBaseClass {
  ZORArray<double> ivSingleWeights{{}, 0.0};
  ZORArray<double> ivSimilarityWeights{{}, 0.0};
  ZORArray<double> ivDissimilarityWeights{{}, 0.0};
  long ivNumberOfValues = 0;
  ZOR_WeightingType ivWeightingType = ZOR_WeightingType::kNone;
};

struct ZORSDiscreteNonNumericWeight : ZORSWeightingBaseClass {
  ZORSDiscreteNonNumericWeight(const ZORSSegmentationModel& model,
                               const ZORDiscreteStatistics& population, ZOR_WeightingType type,
                               long fieldIndex);
};

struct ZORSDiscreteNumericWeight : ZORSWeightingBaseClass {
  ZORSDiscreteNumericWeight(const ZORSSegmentationModel& model, double distanceUnit,
                            const ZORDiscreteStatistics& population, const ZORNumericField& field,
                            ZOR_WeightingType type, const ZORTriangularMatrix* matrix);
};

struct ZORSContinuousNumericWeight : ZORSWeightingBaseClass {
  ZORSContinuousNumericWeight(const ZORSSegmentationModel& model, double distanceUnit,
                              const ZORContinuousStatistics& population, ZOR_WeightingType type,
                              long fieldIndex, long firstBucket, long lastBucketOffset);
};

}  // namespace zor
