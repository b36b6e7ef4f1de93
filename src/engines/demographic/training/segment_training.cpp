// What a mining run does to segments: empty ones shaped after the fields, and members that join,
// leave or are merged. Every cache that scoring reads is kept up to date on the way.
#include "engines/demographic/segment.h"
#include "engines/demographic/segmentation_model.h"

namespace zor {
namespace {

// The weighted totals of a discrete distribution move with each member of value v.
void countWeight(const ZORSWeightingBaseClass* weight, DistributionWeights& totals, long v,
                 double n) {
  // A null weight means that the field has no value weights, and a negative v is a missing value;
  // neither moves a total. The weight's type decides which one of the two totals moves, and a
  // negative n takes members away.
  if (weight == nullptr || v < 0) return;
  if (isSingleWeightType(weight->ivWeightingType)) {
    totals.ivSingleWeightTotal += n * weight->ivSingleWeights.get(v);
  } else {
    totals.ivDissimilarityWeightTotal += n * weight->ivDissimilarityWeights.get(v);
  }
}

void countValue(std::vector<double>& counts, long v, double n) {
  if (v < 0) return;
  // The counts grow on demand: value 4 in a list of two entries makes it five long, with zeros
  // between. The comparison is signed because v is.
  if (v >= std::ssize(counts)) counts.resize(v + 1, 0.0);
  counts[v] += n;
}

}  // namespace

ZORSDiscreteNonNumericDistribution::ZORSDiscreteNonNumericDistribution(
    const ZORSSegmentationModel& model, const ZORSWeightingBaseClass* weight)
    : model_(&model) {
  // The weight is borrowed and may be null, as it is for supplementary fields.
  weights_.ivWeight = weight;
}

void ZORSDiscreteNonNumericDistribution::count(long v, long n) {
  // The statistics, the plain counts and the weighted totals must move together, so members are
  // counted through here and not by update alone. For a missing value, v = -1, only update does
  // anything.
  update(v, n);
  countValue(counts_, v, static_cast<double>(n));
  countWeight(weights_.ivWeight, weights_, v, static_cast<double>(n));
}

ReturnCode ZORSDiscreteNonNumericDistribution::addMember(const ZORCategoricalField& field) {
  const auto v = field.getValueIndex();
  count(v ? *v : -1, 1);
  // A missing value gives 1, which is no failure: callers take only negative codes as errors.
  return v ? kDone : 1;
}

ReturnCode ZORSDiscreteNonNumericDistribution::subMember(const ZORCategoricalField& field) {
  const auto v = field.getValueIndex();
  // The removal is tried first because it can fail, and then no cache has moved yet. On success
  // the frequency goes, for example, from 5 to 4, back to 5 with the update, and to 4 again in
  // count, this time with the caches.
  if (const ReturnCode code = updateRemove(v ? *v : -1); code < 0) return code;
  update(v ? *v : -1, 1);  // Taken back below, with the caches.
  count(v ? *v : -1, -1);
  return v ? kDone : 1;
}

void ZORSDiscreteNonNumericDistribution::mergeWith(
    const ZORSDiscreteNonNumericDistribution& other) {
  // Going through count brings the weighted totals along, with this distribution's own weights.
  for (long v = 0; v < other.numberOfEntries(); ++v) count(v, other.getFrequency(v));
}

ZORSDiscreteNumericDistribution::ZORSDiscreteNumericDistribution(
    const ZORSSegmentationModel& /*model*/, const ZORSWeightingBaseClass* weight,
    const ZORNumericField& field, double distanceUnit)
    : ivDistanceUnit(distanceUnit), ivCyclePeriod(field.getCyclePeriod()) {
  weights_.ivWeight = weight;
}

void ZORSDiscreteNumericDistribution::count(long v, long n) {
  update(v, n);
  countValue(counts_, v, static_cast<double>(n));
  countWeight(weights_.ivWeight, weights_, v, static_cast<double>(n));
}

ReturnCode ZORSDiscreteNumericDistribution::addMember(const ZORNumericField& field) {
  // A field without a number and a number without an index both become -1, so that the missing
  // values have one single mark.
  const long v = field.getNumericValue() ? field.getValueIndexOrMissing() : -1;
  count(v >= 0 ? v : -1, 1);
  return v >= 0 ? kDone : 1;
}

ReturnCode ZORSDiscreteNumericDistribution::subMember(const ZORNumericField& field) {
  // The index must be found just as addMember finds it, or the removal would hit another entry
  // than the one that was counted.
  long v = field.getNumericValue() ? field.getValueIndexOrMissing() : -1;
  if (v < 0) v = -1;
  if (const ReturnCode code = updateRemove(v); code < 0) return code;
  // Undoes the trial removal above, so that count can take the member out of the statistics and
  // the caches in one go.
  update(v, 1);
  count(v, -1);
  return v >= 0 ? kDone : 1;
}

void ZORSDiscreteNumericDistribution::mergeWith(const ZORSDiscreteNumericDistribution& other) {
  for (long v = 0; v < other.numberOfEntries(); ++v) count(v, other.getFrequency(v));
}

// The population's buckets and range, so that the outer buckets have the population's widths.
ZORSContinuousNumericDistribution::ZORSContinuousNumericDistribution(
    const ZORSSegmentationModel& model, const ZORSWeightingBaseClass* weight,
    const ZORContinuousStatistics& population, double distanceUnit, bool empty)
    : ZORContinuousStatistics(population), model_(&model), ivDistanceUnit(distanceUnit) {
  weights_.ivWeight = weight;
  // The copy of the population brings its counts along. An empty distribution drops them and then
  // widens its range again to the population's lowest and highest value, which must happen before
  // the buckets are prepared.
  if (empty) {
    resetAll();
    includeInRange(population.getLowestValue(), population.getHighestValue());
  }
  prepareBuckets();
}

// One member more (sign 1) or less (-1) in a bucket, after the statistics have counted it.
void ZORSContinuousNumericDistribution::count(long bucket, double sign) {
  const long n = getNumberOfHistoBuckets();
  const long first = model_->firstScoreBucket();
  // Density is frequency times the inverse width: 6 members in a bucket of width 2 give 6 * 0.5 =
  // 3. It reads the new frequency, so the statistics have to be updated first.
  ivBucketDensities[bucket] =
      getNumberOfValues() == 0 ? 0.0 : getFrequency(bucket) * ivInverseBucketWidths[bucket];
  // scored_ covers a window of buckets that begins at firstScoreBucket, so the index is shifted,
  // and buckets outside the window have no entry.
  if (bucket >= first && bucket - first < std::ssize(scored_)) {
    ScoreBucket& scored = scored_[bucket - first];
    scored.frequency = getFrequency(bucket);
    scored.density = ivBucketDensities[bucket];
  }
  // With n = 10 histogram buckets the inner ones are 1 to 10, and 0 and 11 take the values beyond
  // the limits. When outliers are treated as missing, those two do not add to the total.
  const bool outer = bucket == 0 || bucket == n + 1;
  if (!(outer && model_->outlierTreatment() == ZOR_OutlierTreatment::kMissingValues)) {
    total_ += sign;
  }
  if (const ZORSWeightingBaseClass* weight = weights_.ivWeight) {
    if (isSingleWeightType(weight->ivWeightingType)) {
      weights_.ivSingleWeightTotal += sign * weight->ivSingleWeights.get(bucket);
    } else {
      weights_.ivDissimilarityWeightTotal += sign * weight->ivDissimilarityWeights.get(bucket);
    }
  }
}

ReturnCode ZORSContinuousNumericDistribution::addMember(const ZORNumericField& field) {
  const auto x = field.getNumericValue();
  if (!x) {
    // A missing value falls in no bucket, so the bucket caches stay as they are.
    updateMissing();
    return 1;
  }
  update(*x);
  count(getHistoBucket(*x), 1.0);
  return kDone;
}

ReturnCode ZORSContinuousNumericDistribution::subMember(const ZORNumericField& field) {
  const auto x = field.getNumericValue();
  if (!x) {
    const ReturnCode code = updateRemoveMissing();
    return code < 0 ? code : 1;
  }
  // A failed removal returns before count, which leaves the caches untouched. The bucket is found
  // from the limits again, so these may not change between a member's joining and leaving.
  if (const ReturnCode code = updateRemove(*x); code < 0) return code;
  count(getHistoBucket(*x), -1.0);
  return kDone;
}

void ZORSContinuousNumericDistribution::mergeWith(const ZORSContinuousNumericDistribution& other) {
  ZORContinuousStatistics::mergeWith(other);
  // The merge in the base class knows nothing of the caches kept here, so the buckets are prepared
  // again afterwards.
  prepareBuckets();
}

// Distribution i of each group belongs to field i of the matching field list, and members are
// counted by that pairing. The continuous fields need their statistics before a segment is made,
// since the histograms are copied from them. The model must outlive the segment, which keeps a
// pointer to it.
ZORSSegment::ZORSSegment(const ZORSSegmentationModel& model) : model_(&model) {
  const long cats = std::ssize(model.activeCatFields());
  for (long i = 0; i < cats; ++i) ivCatDistributions.emplace_back(model, model.catValueWeight(i));
  ivCatCondorcet.assign(cats, 0.0);
  const NumericFieldList& discNum = model.activeDiscNumFields();
  for (long i = 0; i < std::ssize(discNum); ++i) {
    ivDiscNumDistributions.emplace_back(model, model.discNumValueWeight(i), *discNum[i],
                                        model.discNumDistUnits()[i]);
  }
  ivDiscNumCondorcet.assign(discNum.size(), 0.0);
  const NumericFieldList& cont = model.activeContFields();
  for (long i = 0; i < std::ssize(cont); ++i) {
    ivContDistributions.emplace_back(model, model.contValueWeight(i),
                                     cont[i]->continuousStatistics(), model.contDistUnits()[i],
                                     true);
  }
  ivContCondorcet.assign(cont.size(), 0.0);
  for (std::size_t i = 0; i < model.suppCatFields().size(); ++i) {
    // Supplementary fields get no weight, and the numeric ones below a distance unit of -1.
    ivSuppCatDistributions.emplace_back(model, nullptr);
  }
  for (const ZORNumericField* field : model.suppDiscNumFields()) {
    ivSuppDiscNumDistributions.emplace_back(model, nullptr, *field, -1.0);
  }
  for (const ZORNumericField* field : model.suppContFields()) {
    ivSuppContDistributions.emplace_back(model, nullptr, field->continuousStatistics(), -1.0, true);
  }
}

ReturnCode ZORSSegment::addMember(const ZORSSegmentationModel& model) {
  // The record is whatever the model's fields hold at the moment. The returned code is that of the
  // last distribution counted, and since none of their addMember methods gives a negative one, it
  // tells of a missing value at most.
  ++ivNumberOfMembers;
  ReturnCode code = kDone;
  const auto each = [&](auto& distributions, const auto& fields) {
    for (std::size_t i = 0; i < distributions.size(); ++i) {
      code = distributions[i].addMember(*fields[i]);
    }
  };
  each(ivCatDistributions, model.activeCatFields());
  each(ivDiscNumDistributions, model.activeDiscNumFields());
  each(ivContDistributions, model.activeContFields());
  each(ivSuppCatDistributions, model.suppCatFields());
  each(ivSuppDiscNumDistributions, model.suppDiscNumFields());
  each(ivSuppContDistributions, model.suppContFields());
  return code;
}

ReturnCode ZORSSegment::subMember(const ZORSSegmentationModel& model) {
  --ivNumberOfMembers;
  // The first failure ends the walk through all six groups, because they share this variable. The
  // 1 of a missing value is not taken for a failure.
  ReturnCode failed = kDone;
  const auto each = [&](auto& distributions, const auto& fields) {
    for (std::size_t i = 0; i < distributions.size() && failed >= 0; ++i) {
      if (const ReturnCode code = distributions[i].subMember(*fields[i]); code < 0) failed = code;
    }
  };
  each(ivCatDistributions, model.activeCatFields());
  each(ivDiscNumDistributions, model.activeDiscNumFields());
  each(ivContDistributions, model.activeContFields());
  each(ivSuppCatDistributions, model.suppCatFields());
  each(ivSuppDiscNumDistributions, model.suppDiscNumFields());
  each(ivSuppContDistributions, model.suppContFields());
  return failed;
}

ReturnCode ZORSSegment::resetCounts() {
  // The members and their distributions stay; only the Condorcet sums start again from zero, and
  // the present size is kept as the previous one.
  ivPreviousNumberOfMembers = ivNumberOfMembers;
  ivRecordCondorcet = ivRecordSimilarity = ivInternalSimilarity = ivInternalTotal = ivCondorcet =
      0.0;
  return kDone;
}

void ZORSSegment::mergeSegments(const ZORSSegment& other) {
  // Both segments must be shaped after the same field lists, since distributions are merged by
  // position. The Condorcet sums of this segment are not changed by the merge.
  ivNumberOfMembers += other.ivNumberOfMembers;
  ivPreviousNumberOfMembers += other.ivPreviousNumberOfMembers;
  const auto each = [](auto& mine, const auto& theirs) {
    for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) mine[i].mergeWith(theirs[i]);
  };
  each(ivCatDistributions, other.ivCatDistributions);
  each(ivSuppCatDistributions, other.ivSuppCatDistributions);
  each(ivDiscNumDistributions, other.ivDiscNumDistributions);
  each(ivSuppDiscNumDistributions, other.ivSuppDiscNumDistributions);
  each(ivContDistributions, other.ivContDistributions);
  each(ivSuppContDistributions, other.ivSuppContDistributions);
}

}  // namespace zor
