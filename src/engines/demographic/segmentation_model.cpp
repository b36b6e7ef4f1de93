/*
 * Turns a loaded clustering result into a model that can score, then assigns records to its
 * segments. Loading goes in stages: fields are sorted into active and supplementary lists by kind,
 * units and weights are read or worked out, similarity matrices, integral tables and value weights
 * are derived from them, and the segments are built last. What is kept per field sits in parallel
 * vectors indexed by the field's position in its list, so that order must not change. Scoring
 * compares the values the fields hold with the segments, keeps the best and second best in the
 * model, and derives cluster, score and confidence from those.
 */
#include "engines/demographic/segmentation_model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "anacore/messages/message_service.h"
#include "engines/demographic/messages.h"
#include "engines/demographic/weighting.h"

namespace zor {
namespace {

namespace dmsg = demographic::msg;

}  // namespace

// The distinct values are divided by a power of two near the largest of them; dividing by one is
// exact, so within range every sum is that of the values themselves.
double standardDeviationOf(const ZORNumericField& field) {
  // A continuous field brings its standard deviation along in its statistics; only discrete values
  // are summed here, each weighted by its frequency.
  if (field.isContinuous()) return field.continuousStatistics().getStandardDeviation();
  const std::vector<double>& values = field.getNumericRange();
  const ZORDiscreteStatistics& frequencies = field.discreteStatistics();
  const auto count = static_cast<double>(frequencies.getSumOfFrequencies());
  // The division by count - 1 below needs at least two records.
  if (values.empty() || count < 2.0) return 0.0;
  const auto [lowest, highest] = std::ranges::minmax_element(values);
  // Equal values have no spread. Leaving here also keeps a range of nothing but zeros away from
  // ilogb, which has no usable exponent for 0.
  if (*lowest == *highest) return 0.0;
  // For values from -3 to 1000 the larger magnitude is 1000, ilogb gives 9 and the scale is 512.
  // The scaled values then stay below 2 in magnitude, so their squares cannot overflow even where
  // those of the values would.
  const double scale = std::ldexp(1.0, std::ilogb(std::max(std::abs(*lowest), std::abs(*highest))));
  // Relies on frequency i belonging to value i of the numeric range.
  const auto sumOver = [&](auto term) {
    double sum = 0.0;
    for (long i = 0; i < std::ssize(values); ++i) {
      sum += term(values[i] / scale) * static_cast<double>(frequencies.getFrequency(i));
    }
    return sum;
  };
  const double mean = sumOver([](double x) { return x; }) / count;
  // The root is in scaled units, so one multiplication by the scale brings it back to those of the
  // field.
  return scale *
         std::sqrt(sumOver([mean](double x) { return (x - mean) * (x - mean); }) / (count - 1.0));
}

ReturnCode resultNotRead() {
  // Lower severities are worse. If an error is pending already, it stays as the explanation; the
  // general message is raised only when there is none.
  if (ZORMsg::getInstance().pending().severity <= kError) return kError;
  return miningError(dmsg::kResultNotRead);
}

ZORSSegmentationModel::ZORSSegmentationModel(ZOR_UseMode useMode) : ivUseMode(useMode) {
  ivSegments.reserve(100);
}

ZORSSegmentationModel::~ZORSSegmentationModel() = default;

// Phase and step are kept as well as sent, because later status messages, such as the one about a
// field with many values, repeat them.
void ZORSSegmentationModel::reportPhase(long phase, long step) {
  ivStatusPhase = phase;
  ivStatusStep = step;
  ivStatusValue = 0.0;
  ZORMsg::updateStatusPhase(phase, step, 0.0);
}

ReturnCode ZORSSegmentationModel::loadModelXML(const ZORDMemData& text,
                                               const ZORLangContext* context,
                                               std::unique_ptr<ZORDClusteringResult>& result) {
  v6File_.clear();
  auto loaded = std::make_unique<ZORDClusteringResult>();
  // Until the text has been read, the caller's result is left alone. After that it is handed over
  // even if a later step fails. The model's field lists hold plain pointers obtained from it, so
  // it has to stay alive as long as the model is used.
  if (loaded->loadResults(text, context) < 0) return resultNotRead();
  ReturnCode code = readResultStatistics(*loaded, false);
  // Merging keeps a warning from the first stage, such as one about missing units, from being lost
  // when the second stage succeeds.
  if (code >= 0) code = mergeCodes(code, loadModelFromResult(*loaded));
  result = std::move(loaded);
  return code;
}

ReturnCode ZORSSegmentationModel::readResultStatistics(ZORDClusteringResult& result,
                                                       bool fromFile) {
  ivVersion = result.getVersion();
  // Up to and including 6.1 the outlier treatment is not taken from the result but set to missing
  // values. The warning is cleared from the pending messages and does not enter the return code.
  // Version 6.1 itself still has its weights read in readUnitsAndWeights, whose test is >= 6.1.
  if (ivVersion <= 6.1) {
    ivOutlierTreatment = ZOR_OutlierTreatment::kMissingValues;
    miningWarning(dmsg::kOldVersion);
    ZORMsg::getInstance().clearPending();
  } else {
    ivOutlierTreatment = result.getOutlierTreatment();
  }
  loadAllFieldsFromResult(result);
  return readUnitsAndWeights(result, fromFile);
}

// A usage of 0 or more makes a field active, a negative one supplementary. The lists are appended
// to, so they must be empty on entry; their order fixes the index used for units, weights,
// matrices and distributions from here on.
ReturnCode ZORSSegmentationModel::loadAllFieldsFromResult(const ZORDClusteringResult& result) {
  const auto& discrete = result.getDiscreteFields();
  for (std::size_t i = 0; i < discrete.size(); ++i) {
    const bool active = result.getDiscreteUsage()[i] >= 0;
    if (discrete[i]->getFieldType() == ZOR_FieldType::kDiscreteNumeric) {
      (active ? ivActiveDiscNumFields : ivSuppDiscNumFields).push_back(discrete[i]->asNumeric());
    } else {
      (active ? ivActiveCatFields : ivSuppCatFields).push_back(discrete[i]->asCategorical());
    }
  }
  const auto& continuous = result.getContinuousFields();
  for (std::size_t i = 0; i < continuous.size(); ++i) {
    (result.getContinuousUsage()[i] >= 0 ? ivActiveContFields : ivSuppContFields)
        .push_back(continuous[i]);
  }
  return kDone;
}

namespace {

// A stored unit or weight that the votes cannot carry would score every record NaN.
ReturnCode checkStoredUnits(const ZORDClusteringResult& result, const NumericFieldList& fields) {
  for (const ZORNumericField* field : fields) {
    const ZORDClusteringField* info = result.findClusteringField(field->getName());
    // Only a stored unit that is infinite or not a number is an error. A missing one passes, as
    // does a finite one of 0 or less; unitOf finds a replacement for these.
    if (info != nullptr && info->distanceUnit && !std::isfinite(*info->distanceUnit)) {
      return miningError(dmsg::kUnitOutOfRange, field->getName(), *info->distanceUnit);
    }
  }
  return kDone;
}

// A template because categorical and numeric fields come in lists of different pointer types. A
// field without a stored weight passes and later counts with 1.
template <typename Fields>
ReturnCode checkStoredWeights(const ZORDClusteringResult& result, const Fields& fields) {
  for (const ZORField* field : fields) {
    const ZORDClusteringField* info = result.findClusteringField(field->getName());
    if (info != nullptr && info->fieldWeight && !isUsableFieldWeight(*info->fieldWeight)) {
      return miningError(dmsg::kBadFieldWeight, *info->fieldWeight, field->getName());
    }
  }
  return kDone;
}

// A similarity lies from 0 (unlike) to 1 (alike): beyond that a vote would count more members than
// the cluster has, or fewer than none, and no number at all gives every record no cluster.
ReturnCode checkValueSimilarities(const ZORField& field, const ZORDMatrix<double>& similarities) {
  const std::vector<std::string> values = field.newCategoryRange();
  // The matrix may have more rows than the field has values; the message then names the row by its
  // number instead of reading past the end.
  const auto valueText = [&](long i) {
    return i < std::ssize(values) ? values[i] : std::to_string(i);
  };
  for (long i = 0; i < similarities.rows(); ++i) {
    // Only the lower triangle with its diagonal is checked, which is exactly the part that
    // readValueMapping copies.
    for (long j = 0; j <= i; ++j) {
      const double similarity = similarities.getElement(i, j);
      if (!isValueSimilarity(similarity)) {
        return miningError(dmsg::kBadValueSimilarity, valueText(i), valueText(j), similarity,
                           field.getName());
      }
    }
  }
  return kDone;
}

}  // namespace

// The result keeps what it stores by field name, so every position is that of the field itself.
ReturnCode ZORSSegmentationModel::readUnitsAndWeights(const ZORDClusteringResult& result,
                                                      bool fromFile) {
  ReturnCode code = kDone;
  const auto stored = [&](const ZORField* field) {
    return result.findClusteringField(field->getName());
  };
  // A stored field that is in none of the active lists would have its unit, weight and comparisons
  // silently passed over, so it ends the load.
  for (const std::string& name : result.clusteringFieldNames()) {
    if (positionOf(ivActiveCatFields, name) < 0 && positionOf(ivActiveDiscNumFields, name) < 0 &&
        positionOf(ivActiveContFields, name) < 0) {
      return miningError(dmsg::kFieldNotInLists, name);
    }
  }
  // The checks have to come before unitOf, which would accept an infinite unit as it stands
  // because it is greater than 0.
  if (const ReturnCode checked = checkStoredUnits(result, ivActiveDiscNumFields); checked < 0) {
    return checked;
  }
  if (const ReturnCode checked = checkStoredUnits(result, ivActiveContFields); checked < 0) {
    return checked;
  }
  if (const ReturnCode checked = checkStoredWeights(result, ivActiveCatFields); checked < 0) {
    return checked;
  }
  if (const ReturnCode checked = checkStoredWeights(result, ivActiveDiscNumFields); checked < 0) {
    return checked;
  }
  if (const ReturnCode checked = checkStoredWeights(result, ivActiveContFields); checked < 0) {
    return checked;
  }
  const bool anyUnits = result.hasDistanceUnits();
  // Units matter only to numeric fields, so a purely categorical model gives no warning.
  if (!anyUnits && (!ivActiveDiscNumFields.empty() || !ivActiveContFields.empty())) {
    code = miningWarning(fromFile ? dmsg::kNoUnitsInFile : dmsg::kNoUnitsInText);
  }
  // A unit that is missing, or stored as 0 (which would divide by zero), is computed.
  const auto unitOf = [&](const ZORNumericField* field) {
    const ZORDClusteringField* info = stored(field);
    if (info != nullptr && info->distanceUnit && *info->distanceUnit > 0.0) {
      return *info->distanceUnit;
    }
    // A stored 0 skips the standard deviation and goes straight to the fallback of 0.001, with a
    // warning. A missing or negative unit becomes half the standard deviation: 4.0 gives 2.0. If
    // that is 0, as for a field with a single value, or not finite, the same fallback applies.
    const double unit = info != nullptr && info->distanceUnit && *info->distanceUnit == 0.0
                            ? 0.0
                            : 0.5 * standardDeviationOf(*field);
    if (unit == 0.0 || !std::isfinite(unit)) {
      code = mergeCodes(code, miningWarning(dmsg::kZeroDistanceUnit, field->getName()));
      return 0.001;
    }
    return unit;
  };
  for (const ZORNumericField* field : ivActiveDiscNumFields) {
    ivDiscNumDistUnits.push_back(unitOf(field));
  }
  for (const ZORNumericField* field : ivActiveContFields) {
    ivContDistUnits.push_back(unitOf(field));
    // Even a finite unit can be one for which no finite integral table can be made. Stopping here
    // keeps such a table from being built in calculateActiveContIntegralTables.
    if (!hasFiniteGaussTable(ivContDistUnits.back())) {
      return miningError(dmsg::kUnitOutOfRange, field->getName(), ivContDistUnits.back());
    }
  }
  if (ivVersion >= 6.1) {
    ivFieldWeighting = result.hasFieldWeights();
    ivValueWeighting = result.hasWeightingTypes();
  }
  // Fills three vectors in step with the field list. The optional one exists only with field
  // weighting, and then even for an empty list; the effective one always has an entry, 1.0 where
  // field weighting is off. A weighting type is taken over only with value weighting on, otherwise
  // it is none.
  const auto weights = [&](const auto& fields, std::optional<std::vector<double>>& into,
                           std::vector<double>& effective, std::vector<ZOR_WeightingType>& types) {
    if (ivFieldWeighting) into.emplace();
    for (const auto* field : fields) {
      const ZORDClusteringField* info = stored(field);
      const double w = info != nullptr && info->fieldWeight ? *info->fieldWeight : 1.0;
      if (into) into->push_back(w);
      effective.push_back(ivFieldWeighting ? w : 1.0);
      types.push_back(ivValueWeighting && info != nullptr && info->weightingType
                          ? static_cast<ZOR_WeightingType>(*info->weightingType)
                          : ZOR_WeightingType::kNone);
    }
  };
  weights(ivActiveCatFields, ivCatFieldWeights, catWeights_, ivCatWeightingTypes);
  weights(ivActiveDiscNumFields, ivDiscNumFieldWeights, discNumWeights_, ivDiscNumWeightingTypes);
  weights(ivActiveContFields, ivContFieldWeights, contWeights_, ivContWeightingTypes);
  // Must follow the three calls above, since it looks at the effective weights they fill in.
  if (const ReturnCode checked = checkSomeFieldCounts(); checked < 0) return checked;
  return code;
}

// One field of weight 0 is sound: it is usable and adds nothing. With every field so, no record
// has a vote for any cluster, and every record would be scored as one without a usable value.
ReturnCode ZORSSegmentationModel::checkSomeFieldCounts() const {
  const auto zero = [](double w) { return w == 0.0; };
  const bool anyField = !catWeights_.empty() || !discNumWeights_.empty() || !contWeights_.empty();
  // all_of is true for an empty list, so without the anyField test a model with no active fields
  // would be reported as having only zero weights. Weights of 0 and 0.5 pass, 0 and 0 do not.
  if (!anyField || !std::ranges::all_of(catWeights_, zero) ||
      !std::ranges::all_of(discNumWeights_, zero) || !std::ranges::all_of(contWeights_, zero)) {
    return kDone;
  }
  std::string names;
  for (const ZORField* field :
       concatFields(ivActiveCatFields, ivActiveDiscNumFields, ivActiveContFields)) {
    names.append(names.empty() ? "" : ", ").append(field->getName());
  }
  return miningError(dmsg::kAllFieldWeightsZero, names);
}

// The order matters. Value weights need the score buckets and the discrete numeric matrices, and
// these matrices must be computed before readValueMapping writes the stored similarities over
// them. Segments come after the value weights, to which their distributions hold pointers.
ReturnCode ZORSSegmentationModel::loadModelFromResult(ZORDClusteringResult& result) {
  calculateScoreBuckets();
  ivCatMatrixFlags.assign(ivActiveCatFields.size(), 0);
  calculateSimilarityMatrices();
  if (const ReturnCode checked = readValueMapping(result); checked < 0) return checked;
  if (ivValueWeighting) calculateValueWeights();
  const ReturnCode code = buildSegments(result);
  ivMaxClusters = std::ssize(ivSegments);
  // Built only when every segment could be, so a failed load leaves no new global segment behind.
  if (code >= 0) constructGlobalSegment();
  return code;
}

// When outliers count as valid, scoring starts with bucket 0; under the other treatments it starts
// with bucket 1, so the lowest bucket takes no part. The two members go together and are passed as
// a pair to the continuous value weights.
void ZORSSegmentationModel::calculateScoreBuckets() {
  switch (ivOutlierTreatment) {
    case ZOR_OutlierTreatment::kValidValues:
      ivFirstScoreBucket = 0;
      ivLastScoreBucketOffset = 1;
      break;
    case ZOR_OutlierTreatment::kIncreasingBuckets:
    case ZOR_OutlierTreatment::kMissingValues:
    case ZOR_OutlierTreatment::kMinMax:
      ivFirstScoreBucket = 1;
      ivLastScoreBucketOffset = 0;
      break;
  }
}

void ZORSSegmentationModel::calculateSimilarityMatrices() {
  // The next call only appends, and matrix i must belong to field i, so the old matrices have to
  // go first.
  ivDiscNumSimMatrices.clear();
  calculateDiscreteNumDistanceMatrices();
  calculateActiveContIntegralTables();
  ivSegmentSimilarities.reset();
}

void ZORSSegmentationModel::calculateDiscreteNumDistanceMatrices() {
  for (std::size_t i = 0; i < ivActiveDiscNumFields.size(); ++i) {
    const ZORNumericField& field = *ivActiveDiscNumFields[i];
    const std::vector<double>& values = field.getNumericRange();
    const long n = std::ssize(values);
    // Many values bring a warning but no limit: the matrix is still computed in full. The work
    // grows with the square of n; 1000 values already take 499,500 comparisons.
    if (n > 1000) {
      miningWarning(dmsg::kManyValues, field.getName(), n);
      ivLastMessage = dmsg::kManyValues;
      ZORMsg::writeStatus(ivStatusPhase, ivStatusStep, ivStatusValue, ivStatusQualityName,
                          ivStatusQuality, dmsg::kManyValues, makeTokens(field.getName(), n));
    }
    auto matrix = std::make_unique<ZORTriangularMatrix>(n);
    const double unit = ivDiscNumDistUnits[i];
    const double p = field.getCyclePeriod();
    // The similarity is symmetric, so only pairs with k < j are computed; a value compared with
    // itself is 1.
    for (long j = 0; j < n; ++j) {
      matrix->setElement(j, j, 1.0);
      for (long k = 0; k < j; ++k) {
        const double a = values[j], b = values[k];
        double similarity = calcSimilarity(a, b, unit);
        // On a cyclic field the shorter way round counts. With a period of 24, a = 23 and b = 1
        // are 22 apart directly, 46 with b - p and 2 with b + p, so 23 is compared with 25. At
        // most one shift can bring b nearer, b + p when a is larger and b - p when it is smaller,
        // so the order of the tests does not matter. A period of 0 leaves the plain similarity.
        if (p > 0.0) {
          const double d1 = std::fabs(a - b), d2 = std::fabs(a - (b - p)),
                       d3 = std::fabs(a - (b + p));
          if (d1 > d3) {
            similarity = calcSimilarity(a, b + p, unit);
          } else if (d1 > d2) {
            similarity = calcSimilarity(a, b - p, unit);
          }
        }
        matrix->setElement(j, k, similarity);
      }
    }
    ivDiscNumSimMatrices.push_back(std::move(matrix));
  }
}

void ZORSSegmentationModel::calculateActiveContIntegralTables() {
  // The base table is made once and scaled to the unit of each field, so table i goes with
  // continuous field i.
  const NormalTable base = createGaussIntegralTable();
  ivGaussTables.clear();
  for (double unit : ivContDistUnits) ivGaussTables.push_back(scaleGaussIntegralTable(base, unit));
}

// The result's stored matrices, then those of an old file's own section.
ReturnCode ZORSSegmentationModel::readValueMapping(const ZORDClusteringResult& result) {
  ivCatMatrixFlags.assign(ivActiveCatFields.size(), 0);
  ivCatSimMatrices.clear();
  // A categorical field without stored similarities keeps a null matrix and the flag 0.
  ivCatSimMatrices.resize(ivActiveCatFields.size());
  ReturnCode code = kDone;
  // Checks a stored matrix completely before copying any of it. After the first error the
  // remaining calls do nothing, so that error is the one returned. A name that is no active
  // field's is ignored.
  const auto apply = [&](const std::string& name, const ZORDMatrix<double>& stored) {
    if (code < 0) return;
    const ZORField* field = nullptr;
    if (const long c = positionOf(ivActiveCatFields, name); c >= 0) field = ivActiveCatFields[c];
    if (const long d = positionOf(ivActiveDiscNumFields, name); d >= 0) {
      field = ivActiveDiscNumFields[d];
    }
    if (field != nullptr) code = checkValueSimilarities(*field, stored);
    if (code < 0) return;
    if (const long c = positionOf(ivActiveCatFields, name); c >= 0) {
      const long n = stored.rows();
      // A categorical matrix is made new, in the size of the stored one. If the same field comes
      // up again, the later matrix replaces the earlier.
      auto matrix = std::make_unique<ZORTriangularMatrix>(n);
      for (long i = 0; i < n; ++i) {
        for (long j = 0; j <= i; ++j) matrix->setElement(i, j, stored.getElement(i, j));
      }
      ivCatMatrixFlags[c] = 1;
      ivCatSimMatrices[c] = std::move(matrix);
    } else if (const long d = positionOf(ivActiveDiscNumFields, name); d >= 0) {
      // A discrete numeric field already has a matrix computed from its unit, and the stored
      // similarities replace only the rows both have. With 3 stored rows and 5 values, rows 3 and
      // 4 stay as computed.
      ZORTriangularMatrix& matrix = *ivDiscNumSimMatrices[d];
      for (long i = 0; i < stored.rows() && i < matrix.size(); ++i) {
        for (long j = 0; j <= i; ++j) matrix.setElement(i, j, stored.getElement(i, j));
      }
    }
  };
  const auto& discrete = result.getDiscreteFields();
  for (std::size_t k = 0; k < discrete.size(); ++k) {
    // Supplementary fields cast no votes, so their comparisons are not needed.
    if (result.getDiscreteUsage()[k] < 0) continue;
    const ZORDClusteringField* info = result.findClusteringField(discrete[k]->getName());
    if (info != nullptr && info->comparisons) apply(discrete[k]->getName(), *info->comparisons);
  }
  for (const auto& matrix : v6CatMatrices_) {
    if (matrix) apply(matrix->field().getName(), *matrix);
  }
  for (const auto& matrix : v6DiscNumMatrices_) {
    if (matrix) apply(matrix->field().getName(), *matrix);
  }
  return code;
}

void ZORSSegmentationModel::calculateValueWeights() {
  // Field weights are divided by the number of values only in training and for results older than
  // 6.1; in other cases a stored weight is used as it is.
  const bool rule = ivUseMode == ZOR_UseMode::kTraining || ivVersion < 6.1;
  // Spreads a field's weight over its m values or buckets, for the two weightings by values only:
  // a weight of 0.5 with 4 values becomes 0.125. Nothing happens without field weighting or with m
  // = 0, which would divide by zero. Each run divides again, so one set of field weights should
  // pass through here once.
  const auto divide = [&](std::optional<std::vector<double>>& weights,
                          std::vector<double>& effective, std::size_t i, ZOR_WeightingType t,
                          long m) {
    if (!rule || m == 0 || !weights) return;
    if (t != ZOR_WeightingType::kTwoWeightsByValues &&
        t != ZOR_WeightingType::kSingleWeightByValues) {
      return;
    }
    (*weights)[i] *= 1.0 / static_cast<double>(m);
    // The effective weight has to follow, or the two vectors would disagree.
    effective[i] = (*weights)[i];
  };
  ivCatValueWeights.clear();
  for (std::size_t i = 0; i < ivActiveCatFields.size(); ++i) {
    const ZOR_WeightingType t = ivCatWeightingTypes[i];
    // The entry is added before the type is looked at, so a field without value weighting gets an
    // empty one and the positions still match the field list.
    auto& weight = ivCatValueWeights.emplace_back();
    if (t == ZOR_WeightingType::kNone) continue;
    const ZORDiscreteStatistics& stats = ivActiveCatFields[i]->discreteStatistics();
    weight.emplace(*this, stats, t, static_cast<long>(i));
    divide(ivCatFieldWeights, catWeights_, i, t, stats.getFrequencies().numberOfElements());
  }
  ivDiscNumValueWeights.clear();
  for (std::size_t i = 0; i < ivActiveDiscNumFields.size(); ++i) {
    const ZOR_WeightingType t = ivDiscNumWeightingTypes[i];
    auto& weight = ivDiscNumValueWeights.emplace_back();
    if (t == ZOR_WeightingType::kNone) continue;
    const ZORDiscreteStatistics& stats = ivActiveDiscNumFields[i]->discreteStatistics();
    // The matrix is handed over here, so any stored similarities must have been written into it by
    // now.
    weight.emplace(*this, ivDiscNumDistUnits[i], stats, *ivActiveDiscNumFields[i], t,
                   ivDiscNumSimMatrices[i].get());
    divide(ivDiscNumFieldWeights, discNumWeights_, i, t, stats.getFrequencies().numberOfElements());
  }
  ivContValueWeights.clear();
  for (std::size_t i = 0; i < ivActiveContFields.size(); ++i) {
    const ZOR_WeightingType t = ivContWeightingTypes[i];
    auto& weight = ivContValueWeights.emplace_back();
    if (t == ZOR_WeightingType::kNone) continue;
    const ZORContinuousStatistics& stats = ivActiveContFields[i]->continuousStatistics();
    weight.emplace(*this, ivContDistUnits[i], stats, t, static_cast<long>(i), ivFirstScoreBucket,
                   ivLastScoreBucketOffset);
    // For a continuous field the histogram buckets take the place of the distinct values.
    divide(ivContFieldWeights, contWeights_, i, t, stats.getNumberOfHistoBuckets());
  }
}

// Null means that the field is unweighted, either because value weighting is off and the vector is
// empty or because the entry is. The pointer leads into the vector and is good only until
// calculateValueWeights runs again.
const ZORSWeightingBaseClass* ZORSSegmentationModel::catValueWeight(long i) const {
  return i < std::ssize(ivCatValueWeights) && ivCatValueWeights[i] ? &*ivCatValueWeights[i]
                                                                   : nullptr;
}
const ZORSWeightingBaseClass* ZORSSegmentationModel::discNumValueWeight(long i) const {
  return i < std::ssize(ivDiscNumValueWeights) && ivDiscNumValueWeights[i]
             ? &*ivDiscNumValueWeights[i]
             : nullptr;
}
const ZORSWeightingBaseClass* ZORSSegmentationModel::contValueWeight(long i) const {
  return i < std::ssize(ivContValueWeights) && ivContValueWeights[i] ? &*ivContValueWeights[i]
                                                                     : nullptr;
}

ReturnCode ZORSSegmentationModel::buildSegments(const ZORDClusteringResult& result) {
  // Finds each field of the model by name in the result's lists. The positions are worked out once
  // and serve for every cluster, whose statistics are in the order of those lists.
  const auto positions = [&](const auto& fields, const auto& list, std::vector<long>& into) {
    for (const auto* field : fields) {
      const long k = positionOf(list, field->getName());
      if (k < 0) return miningError(dmsg::kFieldNotInResult, field->getName());
      into.push_back(k);
    }
    return kDone;
  };
  std::vector<long> cat, discNum, cont, suppCat, suppDiscNum, suppCont;
  const auto& discrete = result.getDiscreteFields();
  const auto& continuous = result.getContinuousFields();
  // Categorical and discrete numeric fields share the result's discrete list, while continuous
  // fields have their own. The first field not found ends the search and its message stands for
  // the failure.
  if (positions(ivActiveCatFields, discrete, cat) < 0 ||
      positions(ivActiveDiscNumFields, discrete, discNum) < 0 ||
      positions(ivActiveContFields, continuous, cont) < 0 ||
      positions(ivSuppCatFields, discrete, suppCat) < 0 ||
      positions(ivSuppDiscNumFields, discrete, suppDiscNum) < 0 ||
      positions(ivSuppContFields, continuous, suppCont) < 0) {
    return kError;
  }
  for (const ZORDCluster& cluster : result.getClusters(2)) {
    const auto& contStats = cluster.getContinuousStatistics();
    const auto& discStats = cluster.getDiscreteStatistics();
    ZORSSegment::Statistics stats;
    for (long k : cat) stats.activeCat.push_back(&discStats[k]);
    for (long k : discNum) stats.activeDiscNum.push_back(&discStats[k]);
    for (long k : cont) stats.activeCont.push_back(&contStats[k]);
    for (long k : suppCat) stats.suppCat.push_back(&discStats[k]);
    for (long k : suppDiscNum) stats.suppDiscNum.push_back(&discStats[k]);
    for (long k : suppCont) stats.suppCont.push_back(&contStats[k]);
    auto segment = std::make_unique<ZORSSegment>(*this, stats);
    // A negative frequency is no count; the segment then keeps the number of members it has from
    // its construction.
    if (cluster.getFrequency() >= 0) segment->ivNumberOfMembers = cluster.getFrequency();
    // The position in ivSegments is what scoreCurrentRecord later gives out as the cluster id, so
    // the order of the result's clusters must be kept.
    ivSegments.push_back(std::move(segment));
  }
  return kDone;
}

// Gathers pointers to the statistics of the fields themselves, covering all records rather than
// one cluster. They are borrowed, so the fields must outlive the returned structure.
ZORSSegment::Statistics ZORSSegmentationModel::populationStatistics() const {
  ZORSSegment::Statistics stats;
  for (const auto* f : ivActiveCatFields) stats.activeCat.push_back(&f->discreteStatistics());
  for (const auto* f : ivActiveDiscNumFields) {
    stats.activeDiscNum.push_back(&f->discreteStatistics());
  }
  for (const auto* f : ivActiveContFields) stats.activeCont.push_back(&f->continuousStatistics());
  for (const auto* f : ivSuppCatFields) stats.suppCat.push_back(&f->discreteStatistics());
  for (const auto* f : ivSuppDiscNumFields) stats.suppDiscNum.push_back(&f->discreteStatistics());
  for (const auto* f : ivSuppContFields) stats.suppCont.push_back(&f->continuousStatistics());
  return stats;
}

// Treats the whole population as one segment, built like the others. Units, matrices and value
// weights must be ready by now.
void ZORSSegmentationModel::constructGlobalSegment() {
  const ZORSSegment::Statistics stats = populationStatistics();
  ivGlobalSegment = std::make_unique<ZORSSegment>(*this, stats);
  const long count = stats.recordCount();
  if (count >= 0) ivGlobalSegment->ivNumberOfMembers = count;
  ivGlobalRecordCount = count;
}

void ZORSSegmentationModel::shareBucketIntegrals() {
  // Distributions point into this vector once they share it. It is therefore filled completely
  // before any segment is given access, and the sharing must be repeated whenever the segments or
  // integral tables have been rebuilt.
  contIntegrals_.clear();
  if (ivSegments.empty()) return;
  // The first segment stands for all of them, as the bucket limits are expected to be the same
  // throughout the model.
  const ZORSSegment& first = *ivSegments.front();
  contIntegrals_.reserve(first.ivContDistributions.size());
  for (std::size_t i = 0; i < first.ivContDistributions.size(); ++i) {
    contIntegrals_.emplace_back(first.ivContDistributions[i].scoredLimits(),
                                gaussTable(static_cast<long>(i)));
  }
  for (const auto& segment : ivSegments) segment->shareIntegrals(contIntegrals_);
}

double ZORSSegmentationModel::getDistUnit(ZOR_FieldType type, long index) const {
  // An index outside the list throws, through at(). Any other field type reports an error and
  // gives -1, which cannot be confused with a loaded unit, as those are above 0.
  if (type == ZOR_FieldType::kContinuous) return ivContDistUnits.at(index);
  if (type == ZOR_FieldType::kDiscreteNumeric) return ivDiscNumDistUnits.at(index);
  miningError(dmsg::kUnknownFieldType, static_cast<int>(type));
  return -1.0;
}

// Scores the record against each segment and keeps the two with the highest Condorcet values. The
// first segments can be replaced by those in compared, while the indices remain those of
// ivSegments. If there is no segment or all are skipped, it returns true with ivBestSegment at -1
// and the best values still those of an earlier call, so the index must be tested first.
bool ZORSSegmentationModel::compareSegments(
    bool skipEmpty, std::span<const std::unique_ptr<ZORSSegment>> compared) {
  double C = 0.0, S = 0.0;
  int usable = 0;
  bool first = true;
  ivBestSegment = ivSecondSegment = -1;
  for (long i = 0; i < std::ssize(ivSegments); ++i) {
    ZORSSegment& segment = i < std::ssize(compared) ? *compared[i] : *ivSegments[i];
    if (skipEmpty && segment.ivNumberOfMembers == 0) continue;
    segment.scoreFor(ivActiveContFields, ivActiveDiscNumFields, ivActiveCatFields, C, S, usable);
    // Without a usable value there is nothing to compare, so everything is reset and the remaining
    // segments are not scored.
    if (usable == 0) {
      ivBestCondorcet = ivBestSimilarity = ivSecondCondorcet = ivSecondSimilarity = 0.0;
      ivBestSegment = ivSecondSegment = -1;
      return false;
    }
    if (first) {
      first = false;
      ivBestCondorcet = C;
      ivBestSimilarity = S;
      ivBestSegment = i;
      ivSecondCondorcet = ivSecondSimilarity = 0.0;
      // On a tie the later segment becomes the best and the earlier one second: values of 3, 5 and
      // 5 give segment 2 as best and segment 1 as second.
      ivSecondSegment = -1;
    } else if (C >= ivBestCondorcet) {
      ivSecondCondorcet = ivBestCondorcet;
      ivSecondSimilarity = ivBestSimilarity;
      ivSecondSegment = ivBestSegment;
      ivBestCondorcet = C;
      ivBestSimilarity = S;
      ivBestSegment = i;
    } else if (ivSecondSegment < 0 || C > ivSecondCondorcet) {
      // The second value starts at 0, yet a real one can be negative. The test for an index below
      // 0 lets the first runner-up in whatever its value: after a best of 4, a value of -2 still
      // becomes second.
      ivSecondCondorcet = C;
      ivSecondSimilarity = S;
      ivSecondSegment = i;
    }
  }
  return true;
}

ReturnCode ZORSSegmentationModel::processOneRecord(int& newSegment) {
  newSegment = 0;
  // Empty segments are compared too. The 1 for a record without a usable value is positive, so it
  // is not an error code.
  return compareSegments(false) ? kDone : 1;
}

bool ZORSSegmentationModel::joinsBestSegment() const {
  // With α = 0.5, C is S - D, so 2S - C is S + D, the whole weight of the votes. Being above 0
  // means only that votes were cast, not that they were favourable: S = 2 and D = 6 give C = -4
  // but a total of 8, and the record still joins.
  return ivBestSegment >= 0 && 2.0 * ivBestSimilarity - ivBestCondorcet > 0.0;
}

ReturnCode ZORSSegmentationModel::scoreCurrentRecord(ZORModelAssignedCluster& out) {
  out = ZORModelAssignedCluster();
  int newSegment = 0;
  // A record that joins no segment says why.
  if (processOneRecord(newSegment) != 0) return miningWarning(dmsg::kNoUsableField);
  // These totals are the divisors below. Each is used only after its segment was found to exist
  // and its total to be above 0, which keeps out both a division by zero and values left from an
  // earlier record.
  const double d1 = 2.0 * ivBestSimilarity - ivBestCondorcet;
  const double d2 = 2.0 * ivSecondSimilarity - ivSecondCondorcet;
  const bool first = joinsBestSegment();
  const bool second = ivSecondSegment >= 0 && d2 > 0.0;
  if (first) {
    out.clusId1 = static_cast<std::int32_t>(ivBestSegment);
    // The score is the share of similar votes in the total: S = 6 and D = 2 give 6 / 8 = 0.75.
    out.score1 = ivBestSimilarity / d1;
  }
  if (second) {
    out.clusId2 = static_cast<std::int32_t>(ivSecondSegment);
    out.score2 = ivSecondSimilarity / d2;
  }
  // Measures how far the best segment is ahead of the second, 0.5 meaning level. With S = 6, D = 2
  // against S = 3, D = 5 the ratios are 4 / 8 and -2 / 8, so the confidence is (0.5 + 0.25 + 1) /
  // 2 = 0.875. With only one of the two segments it keeps its initial value.
  if (first && second) out.conf = (ivBestCondorcet / d1 - ivSecondCondorcet / d2 + 1.0) * 0.5;
  return first ? kDone : miningWarning(dmsg::kNoVote);
}

}  // namespace zor
