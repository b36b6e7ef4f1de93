// A segment: one cluster of a demographic model, held as the distribution of its members' values
// for every field.
//
// For a record, each field's distribution gives two votes: s, the (weighted) number of members
// whose value resembles the record's, and d, the number of those whose value does not. The
// segment sums them into the similarity S = Σ w·s and the Condorcet value C = 2·Σ w·(s − α(s + d)),
// which with α = 0.5 is S − D. Discrete values are compared through a value similarity matrix
// where the model has one; continuous values by the Gaussian similarity integrated over each
// histogram bucket, the bucket's members taken as spread evenly over it.
//
// Everything that a vote needs beyond one pass over a field's values or buckets (weighted
// totals, bucket widths and densities) is computed when the segment is built. A segment borrows
// its model, which owns it; it writes the last record's votes into itself, so one record at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "anacore/fields/field.h"
#include "engines/demographic/value_similarity.h"
#include "engines/demographic/weighting.h"

namespace zor {

class ZORSSegmentationModel;
class ZORTriangularMatrix;

// What the weights of a distribution contribute to the votes.
struct DistributionWeights {
  const ZORSWeightingBaseClass* ivWeight = nullptr;  // Null: unweighted.
  double ivSingleWeightTotal = 0.0;
  double ivDissimilarityWeightTotal = 0.0;
};

class ZORSDiscreteNonNumericDistribution : public ZORDiscreteStatistics {
 public:
  ZORSDiscreteNonNumericDistribution(const ZORSSegmentationModel& model,
                                     const ZORSWeightingBaseClass* weight,
                                     const ZORDiscreteStatistics& stats);
  // 1 and no votes when the field has no value.
  ReturnCode score(const ZORCategoricalField& field, double& s, double& d, long fieldIndex) const;
  void calcScoreValue(long v, long m, double& s, double& d, long fieldIndex) const;
  long numberOfEntries() const { return std::ssize(counts_); }

  // Training: an empty distribution, and one member more or less.
  ZORSDiscreteNonNumericDistribution(const ZORSSegmentationModel& model,
                                     const ZORSWeightingBaseClass* weight);
  ReturnCode addMember(const ZORCategoricalField& field);
  ReturnCode subMember(const ZORCategoricalField& field);
  void mergeWith(const ZORSDiscreteNonNumericDistribution& other);

 private:
  friend class ZORSSegment;
  void count(long v, long n);

  const ZORSSegmentationModel* model_;
  DistributionWeights weights_;
  std::vector<double> counts_;  // The frequencies, as the votes multiply them.
};

class ZORSDiscreteNumericDistribution : public ZORDiscreteStatistics {
 public:
  ZORSDiscreteNumericDistribution(const ZORSSegmentationModel& model,
                                  const ZORSWeightingBaseClass* weight,
                                  const ZORDiscreteStatistics& stats, const ZORNumericField& field,
                                  double distanceUnit);
  ReturnCode score(const ZORNumericField& field, double& s, double& d,
                   const ZORTriangularMatrix* matrix) const;
  void calcScoreValue(long v, double& s, double& d, const ZORTriangularMatrix* matrix) const;
  long numberOfEntries() const { return std::ssize(counts_); }

  ZORSDiscreteNumericDistribution(const ZORSSegmentationModel& model,
                                  const ZORSWeightingBaseClass* weight,
                                  const ZORNumericField& field, double distanceUnit);
  ReturnCode addMember(const ZORNumericField& field);
  ReturnCode subMember(const ZORNumericField& field);
  void mergeWith(const ZORSDiscreteNumericDistribution& other);

 private:
  void count(long v, long n);

  DistributionWeights weights_;
  [[maybe_unused]] double ivDistanceUnit;  // For the mining run.
  double ivCyclePeriod;
  std::vector<double> counts_;
};

// The similarity integrals of a continuous field's scored buckets at the value of the record last
// scored. A field's buckets have the same limits in every segment of a model, so the integrals are
// worked out once a record rather than once a segment. Kept by the model while it scores.
class BucketIntegrals {
 public:
  BucketIntegrals(std::vector<ZORContinuousStatistics::Interval> limits,
                  const GaussIntegralTable& table);
  bool fits(const std::vector<ZORContinuousStatistics::Interval>& limits) const;
  // The integral of each bucket at x, as calcSimIntFast gives it.
  const std::vector<double>& at(double x);

 private:
  std::vector<ZORContinuousStatistics::Interval> limits_;
  const GaussIntegralTable* table_;
  std::vector<double> values_;
  std::uint64_t x_ = 0;  // The bits of the value that values_ hold the integrals for.
  bool valid_ = false;
};

class ZORSContinuousNumericDistribution : public ZORContinuousStatistics {
 public:
  ZORSContinuousNumericDistribution(const ZORSSegmentationModel& model,
                                    const ZORSWeightingBaseClass* weight,
                                    const ZORContinuousStatistics& stats, double distanceUnit);
  ReturnCode score(const ZORNumericField& field, double& s, double& d, long fieldIndex) const;
  void calcScoreValue(double x, double& s, double& d, long fieldIndex) const;

  // Training: an empty histogram with the population's buckets.
  ZORSContinuousNumericDistribution(const ZORSSegmentationModel& model,
                                    const ZORSWeightingBaseClass* weight,
                                    const ZORContinuousStatistics& population, double distanceUnit,
                                    bool empty);
  ReturnCode addMember(const ZORNumericField& field);
  ReturnCode subMember(const ZORNumericField& field);
  void mergeWith(const ZORSContinuousNumericDistribution& other);

  // Scoring: the limits of the scored buckets, and integrals to share with the other segments
  // where their buckets have the same limits.
  std::vector<Interval> scoredLimits() const;
  void shareIntegrals(BucketIntegrals& integrals);

 private:
  void prepareBuckets();
  void count(long bucket, double sign);
  // The votes s and d, from the integral of each scored bucket at the record's value.
  template <class Integral>
  void votes(const Integral& integral, double& s, double& d) const;

  // One scored bucket; those without members are passed over.
  struct ScoreBucket {
    double low;
    double high;
    long frequency;
    double density;
    double singleWeight;
    double similarityWeight;
    double dissimilarityWeight;
  };

  const ZORSSegmentationModel* model_;
  DistributionWeights weights_;
  [[maybe_unused]] double ivDistanceUnit;  // For the mining run.
  std::vector<double> ivBucketWidths;
  std::vector<double> ivInverseBucketWidths;
  std::vector<double> ivBucketDensities;
  std::vector<ScoreBucket> scored_;
  BucketIntegrals* shared_ = nullptr;  // Null: each vote works out its own integrals.
  double total_ = 0.0;  // N, less the outer buckets where outliers count as missing: what d is of.
};

class ZORSSegment {
 public:
  // Statistics are given by field, in the order of the model's field lists of each kind.
  struct Statistics {
    std::vector<const ZORContinuousStatistics*> activeCont, suppCont;
    std::vector<const ZORDiscreteStatistics*> activeDiscNum, activeCat, suppDiscNum, suppCat;

    // The records counted by the first active field, categorical before discrete numeric before
    // continuous; 0 without active fields.
    long recordCount() const {
      if (!activeCat.empty()) return activeCat.front()->getNumberOfRecords();
      if (!activeDiscNum.empty()) return activeDiscNum.front()->getNumberOfRecords();
      if (!activeCont.empty()) return activeCont.front()->getNumberOfRecords();
      return 0;
    }
  };

  ZORSSegment(const ZORSSegmentationModel& model, const Statistics& stats);
  // Training: an empty segment shaped after the model's fields.
  explicit ZORSSegment(const ZORSSegmentationModel& model);

  // Training: the record that the model's fields hold joins or leaves the segment.
  ReturnCode addMember(const ZORSSegmentationModel& model);
  ReturnCode subMember(const ZORSSegmentationModel& model);
  ReturnCode resetCounts();
  void mergeSegments(const ZORSSegment& other);
  // Scoring: the integrals of each active continuous field, shared with the other segments.
  void shareIntegrals(std::vector<BucketIntegrals>& integrals);

  // The record's votes, from the values its fields hold. 1 when no field had a usable value.
  int scoreFor(const NumericFieldList& contFields, const NumericFieldList& discNumFields,
               const CategoricalFieldList& catFields, double& C, double& S, int& anyUsable);
  // The within-segment Condorcet value: the segment's own members scored against it.
  double calculateCondorcet(double& S, double& T);
  // Copies of the statistics for a result: continuous (active, then supplementary) and discrete
  // (active discrete numeric, active categorical, supplementary of both).
  void printDistributions(std::vector<ZORContinuousStatistics>& cont,
                          std::vector<ZORDiscreteStatistics>& discrete) const;

  long ivNumberOfMembers = 0;
  long ivPreviousNumberOfMembers = 0;
  double ivRecordCondorcet = 0.0;
  double ivRecordSimilarity = 0.0;
  double ivInternalSimilarity = 0.0;
  double ivInternalTotal = 0.0;
  double ivCondorcet = 0.0;

  std::vector<ZORSDiscreteNumericDistribution> ivDiscNumDistributions;
  std::vector<ZORSDiscreteNonNumericDistribution> ivCatDistributions;
  std::vector<ZORSContinuousNumericDistribution> ivContDistributions;
  std::vector<ZORSDiscreteNumericDistribution> ivSuppDiscNumDistributions;
  std::vector<ZORSDiscreteNonNumericDistribution> ivSuppCatDistributions;
  std::vector<ZORSContinuousNumericDistribution> ivSuppContDistributions;
  std::vector<double> ivCatCondorcet, ivDiscNumCondorcet, ivContCondorcet;

 private:
  const ZORSSegmentationModel* model_;
};

}  // namespace zor
