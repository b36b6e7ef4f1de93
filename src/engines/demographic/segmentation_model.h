// The demographic clustering model: one segment per cluster, and what comparing a record with a
// segment needs (distance units, field and value weights, value similarity matrices, Gaussian
// tables), all built once when the model is loaded from a clustering result.
//
// A record is scored by comparing it with every segment: the segment with the highest Condorcet
// value is the best cluster (a tie goes to the later one), the next highest the second. A
// cluster's score is S / (S + D), and the confidence 0.5 + score1 − score2.
//
// The model borrows the result's fields, so the result must outlive it. Scoring writes into the
// model: one record at a time. The members of a mining run and of old result files live in
// training/ and legacy/.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "anacore/data/mining_parameters.h"
#include "anacore/results/clustering_result.h"
#include "engines/demographic/messages.h"
#include "engines/demographic/segment.h"
#include "engines/demographic/similarity_matrix.h"
#include "engines/demographic/value_similarity.h"
#include "framework/result_records.h"

namespace zor {

struct ZORDemoClusteringParameters;
struct MiningState;

// The position in a list of fields of the field of that name, or -1.
template <typename List>
long positionOf(const List& fields, const std::string& name) {
  for (long i = 0; i < std::ssize(fields); ++i) {
    if (fields[i]->getName() == name) return i;
  }
  return -1;
}

// The sample standard deviation of a numeric field's values, as its statistics hold them. It is
// what the root of the variance gives, but stays in range where the variance would overflow or
// vanish: 0 without two different values.
double standardDeviationOf(const ZORNumericField& field);

// The code of a clustering result that cannot be read. A statement reports the last message
// raised, so where the reader named the element and what it holds, that stays the last one, and
// message 3112 says only what nothing did.
ReturnCode resultNotRead();

class ZORSSegmentationModel {
 public:
  explicit ZORSSegmentationModel(ZOR_UseMode useMode = ZOR_UseMode::kApplication);
  // A mining run (training/): reads the settings and gathers the statistics of the data.
  ZORSSegmentationModel(const ZORDemoClusteringParameters& parameters, ReturnCode& rc);
  ZORSSegmentationModel(const ZORSSegmentationModel&) = delete;
  ZORSSegmentationModel& operator=(const ZORSSegmentationModel&) = delete;
  ~ZORSSegmentationModel();

  // Loads from a model's PMML text; the result that holds the fields goes to the caller, who
  // keeps it for as long as the model lives.
  ReturnCode loadModelXML(const ZORDMemData& text, const ZORLangContext* context,
                          std::unique_ptr<ZORDClusteringResult>& result);
  ReturnCode loadModelFromResult(ZORDClusteringResult& result);

  // Scores the record that the active fields hold.
  ReturnCode scoreCurrentRecord(ZORModelAssignedCluster& out);
  ReturnCode processOneRecord(int& newSegment);
  // Whether the record scored last joins its best segment, which its votes must have reached: a
  // best segment that no vote reached (the fields with a value weigh 0, or its members hold no
  // values of them) has no score, and the record joins no cluster.
  bool joinsBestSegment() const;
  // A mining run's: mode 1 may make a segment for the record, mode 2 only says that it would, mode
  // 4 is mode 1 without the look-aside bookkeeping. 1 when no field was usable.
  ReturnCode processOneRecord(long mode, int& newSegment);

  // The mining run (training/). The pass loop is the caller's.
  ReturnCode buildFirstSegment();
  ReturnCode buildGlobalSegment();
  int isAccurateEnough();
  ReturnCode beginPass();
  void dropEmptySegments();
  // The result of the run, filled from the segments; then the run's own output.
  ReturnCode initResult();
  ReturnCode copySegmentsInResult();
  ReturnCode copyRestInResult();
  // The output of a run or of a batch application: the data's output columns, then the clusters
  // and scores of the current record.
  ReturnCode prepareOutput(const ZORClusteringParameters& parameters, const ZORDataInput& data);
  ReturnCode writeOutputFields();
  // Before the result is filled: the run's name, file and passes.
  void finishRun(const std::string& resultFile);
  ReturnCode writeBestRecords(const std::string& sampleFile);
  void printMissingValueStatistic();
  ZORDataInput* miningInput() const;
  long passNumber() const { return ivPassNumber; }
  long maxPasses() const { return ivMaxPasses; }
  // The kinds of run: scoring, and training asked for "VERSION_1_SCORING", pass once; training with
  // a working directory keeps each record's segment between passes; training without one counts
  // the records of each pass anew.
  static constexpr long kOnePass = 1;
  static constexpr long kRecordsKeepSegments = 2;
  static constexpr long kRecordsCountedAnew = 3;
  long runKind() const { return ivRunKind; }
  bool catMatrixFromMapping(long i) const { return catSimMatrix(i) != nullptr; }
  bool discNumMatrixFromMapping(long i) const;
  // Old result files (legacy/).
  ReturnCode loadModelV6(const std::string& v6File, std::unique_ptr<ZORDClusteringResult>& result,
                         bool complete);
  ReturnCode completeModel(const ZORDClusteringResult& result);
  ReturnCode saveModelXML(const std::string& xmlFile);

  // Model quality (conversion and mining).
  double calculateSegmentSimilarity(const ZORSSegment& a, const ZORSSegment& b, double& S,
                                    double& D) const;
  void calculateSegmentSimilarityMatrix();
  void calculateCondorcetOfModel(double& S, double& T, double& condorcet);
  // A Condorcet value straight from statistics given by active field: each pair of members counts
  // with the product of their frequencies, and agrees as far as their values are similar.
  void calculateCondorcetOfSegment(const std::vector<const ZORDiscreteStatistics*>& cat,
                                   const std::vector<const ZORDiscreteStatistics*>& discNum,
                                   const std::vector<const ZORContinuousStatistics*>& cont,
                                   double& numerator, double& denominator, double& condorcet) const;
  // A trace entry for every segment and active field with the field's Condorcet value in it.
  void writeFieldCondorcetValues() const;
  // Training: scales the value similarity matrices by the single value weights.
  void addWeightsToSimilarityMatrices();

  double getDistUnit(ZOR_FieldType type, long index) const;
  // Scoring: lets the segments share the integrals of each continuous field's buckets. Only for a
  // model that is scored and no longer trained.
  void shareBucketIntegrals();

  // What the segments and distributions read.
  double similarityThreshold() const { return ivSimilarityThreshold; }
  ZOR_OutlierTreatment outlierTreatment() const { return ivOutlierTreatment; }
  long firstScoreBucket() const { return ivFirstScoreBucket; }
  long lastScoreBucketOffset() const { return ivLastScoreBucketOffset; }
  const GaussIntegralTable& gaussTable(long i) const { return ivGaussTables[i]; }
  const ZORTriangularMatrix* catSimMatrix(long i) const {
    return ivCatMatrixFlags[i] != 0 ? ivCatSimMatrices[i].get() : nullptr;
  }
  const ZORTriangularMatrix* discNumSimMatrix(long i) const {
    return ivDiscNumSimMatrices[i].get();
  }
  // 1.0 for every field when the model has no field weights of that kind.
  const std::vector<double>& catWeights() const { return catWeights_; }
  const std::vector<double>& discNumWeights() const { return discNumWeights_; }
  const std::vector<double>& contWeights() const { return contWeights_; }
  const ZORSWeightingBaseClass* catValueWeight(long i) const;
  const ZORSWeightingBaseClass* discNumValueWeight(long i) const;
  const ZORSWeightingBaseClass* contValueWeight(long i) const;

  const std::vector<std::unique_ptr<ZORSSegment>>& segments() const { return ivSegments; }
  const ZORSSegment* globalSegment() const { return ivGlobalSegment.get(); }
  const ZORTriangularMatrix* segmentSimilarities() const { return ivSegmentSimilarities.get(); }
  double modelCondorcet() const { return ivModelCondorcet; }
  const std::vector<double>& contDistUnits() const { return ivContDistUnits; }
  const std::vector<double>& discNumDistUnits() const { return ivDiscNumDistUnits; }
  const CategoricalFieldList& activeCatFields() const { return ivActiveCatFields; }
  const NumericFieldList& activeDiscNumFields() const { return ivActiveDiscNumFields; }
  const NumericFieldList& activeContFields() const { return ivActiveContFields; }
  const CategoricalFieldList& suppCatFields() const { return ivSuppCatFields; }
  const NumericFieldList& suppDiscNumFields() const { return ivSuppDiscNumFields; }
  const NumericFieldList& suppContFields() const { return ivSuppContFields; }
  ZORDClusteringResult* outputResult() const { return outputResult_.get(); }

 private:
  ReturnCode readResultStatistics(ZORDClusteringResult& result, bool fromFile);
  ReturnCode loadAllFieldsFromResult(const ZORDClusteringResult& result);
  ReturnCode readUnitsAndWeights(const ZORDClusteringResult& result, bool fromFile);
  void calculateScoreBuckets();
  void calculateSimilarityMatrices();
  void calculateDiscreteNumDistanceMatrices();
  void calculateActiveContIntegralTables();
  // kDone, or the error of a stored similarity that is no number from 0 to 1.
  ReturnCode readValueMapping(const ZORDClusteringResult& result);
  // kDone, or the error that no active field counts: every effective field weight is 0.
  ReturnCode checkSomeFieldCounts() const;
  void calculateValueWeights();
  ReturnCode buildSegments(const ZORDClusteringResult& result);
  void constructGlobalSegment();
  ZORSSegment::Statistics populationStatistics() const;

  // Old result files.
  ReturnCode readSimilaritySection(std::istream& in, const std::string& path);
  std::vector<ZORDNormalizedField> calculateCenterFields() const;
  std::vector<double> calculateCenterVector(const ZORSSegment& segment) const;

  NumericFieldList ivActiveContFields, ivActiveDiscNumFields;
  CategoricalFieldList ivActiveCatFields;
  NumericFieldList ivSuppContFields, ivSuppDiscNumFields;
  CategoricalFieldList ivSuppCatFields;

  std::vector<int> ivCatMatrixFlags;
  std::vector<std::unique_ptr<ZORTriangularMatrix>> ivCatSimMatrices;
  std::vector<std::unique_ptr<ZORTriangularMatrix>> ivDiscNumSimMatrices;
  std::vector<GaussIntegralTable> ivGaussTables;
  std::vector<BucketIntegrals> contIntegrals_;  // Shared by the segments while scoring.
  std::unique_ptr<ZORTriangularMatrix> ivSegmentCondorcets;
  std::unique_ptr<ZORTriangularMatrix> ivSegmentSimilarities;

  ZOR_OutlierTreatment ivOutlierTreatment = ZOR_OutlierTreatment::kValidValues;
  double ivSimilarityThreshold = 0.5;
  long ivMaxClusters = 0;
  ZOR_UseMode ivUseMode;
  long ivRunKind = kOnePass;
  long ivMaxPasses = 1;
  double ivAccuracy = 0.0;
  long ivPassNumber = 0;
  long ivFirstScoreBucket = 0;
  long ivLastScoreBucketOffset = 1;

  std::vector<std::unique_ptr<ZORSSegment>> ivSegments;
  std::unique_ptr<ZORSSegment> ivGlobalSegment;

  std::optional<std::vector<double>> ivCatFieldWeights, ivDiscNumFieldWeights, ivContFieldWeights;
  std::vector<double> catWeights_, discNumWeights_, contWeights_;
  std::vector<std::optional<ZORSDiscreteNonNumericWeight>> ivCatValueWeights;
  std::vector<std::optional<ZORSDiscreteNumericWeight>> ivDiscNumValueWeights;
  std::vector<std::optional<ZORSContinuousNumericWeight>> ivContValueWeights;
  std::vector<ZOR_WeightingType> ivCatWeightingTypes, ivDiscNumWeightingTypes, ivContWeightingTypes;
  std::vector<double> ivContDistUnits, ivDiscNumDistUnits;

  double ivVersion = 0.0;
  bool ivFieldWeighting = false;
  bool ivValueWeighting = false;
  double ivModelInternalSimilarity = 0.0;
  double ivModelInternalTotal = 0.0;
  double ivModelCondorcet = 0.0;
  long ivGlobalRecordCount = 0;

  // The status that the model last reported, as a scored model starts with it; messages that come
  // with a status record repeat it.
  long ivStatusPhase = demographic::msg::kPhaseStarting, ivStatusStep = 1;
  double ivStatusValue = 0.0;
  long ivStatusQualityName = demographic::msg::kQualityCondorcet;
  double ivStatusQuality = 0.0;
  long ivLastMessage = 0;
  void reportPhase(long phase, long step);

  double ivBestCondorcet = 0.0, ivBestSimilarity = 0.0;
  long ivBestSegment = -1;
  double ivSecondCondorcet = 0.0, ivSecondSimilarity = 0.0;
  long ivSecondSegment = -1;

  // Old result files: the value similarity matrices of the file's own section, by active
  // categorical and active discrete numeric field, and the result being written.
  std::string v6File_;
  std::vector<std::unique_ptr<ZORSimilarityMatrix>> v6CatMatrices_, v6DiscNumMatrices_;
  std::string oldName_;
  std::string xmlFile_;
  std::unique_ptr<ZORDClusteringResult> outputResult_;
  bool anySegmentSkipped_ = false;

  // The mining run's own: training/ makes and releases it.
  std::unique_ptr<MiningState, void (*)(MiningState*)> mining_{nullptr, nullptr};
  void takeMiningSettings(const ZORDemoClusteringParameters& parameters);
  void chooseWeighting();
  ReturnCode eliminateDuplicateFields();
  void retrieveFields();
  ReturnCode initOutputFields(const ZORClusteringParameters& parameters, const ZORDataInput& data);
  ReturnCode buildDistanceUnitArrays();
  void addIncreasingBuckets(const NumericFieldList& fields);
  // kDone, or the error that no field would count (every weight 0).
  ReturnCode buildWeightingArrays();
  ReturnCode initLookAsideBuffer();
  void addInStatisticFilter();
  ReturnCode doValueMapping();
  ReturnCode runStatistics();
  ReturnCode readInputResult(const std::string& path);
  // Best and second segment of the current record; false when no field was usable. Segment i is
  // compared as `compared[i]` where that exists, else as the model's own.
  bool compareSegments(bool skipEmpty, std::span<const std::unique_ptr<ZORSSegment>> compared = {});
  void startPassFromLastOne();
  // Steps of processOneRecord.
  void openSegment();
  ReturnCode assignRecord(long mode);
  friend struct MiningState;
};

}  // namespace zor
