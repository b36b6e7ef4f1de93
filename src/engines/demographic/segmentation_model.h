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
#include <string>
#include <vector>

#include "anacore/results/clustering_result.h"
#include "engines/demographic/segment.h"
#include "engines/demographic/similarity_matrix.h"
#include "engines/demographic/value_similarity.h"
#include "framework/result_records.h"

namespace zor {

enum class ZOR_UseMode { kMining = 0, kApply = 2 };

class ZORSSegmentationModel {
 public:
  explicit ZORSSegmentationModel(ZOR_UseMode useMode = ZOR_UseMode::kApply);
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

  double getDistUnit(ZOR_FieldType type, long index) const;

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
  ZORDClusteringResult* outputResult() const { return outputResult_.get(); }

 private:
  ReturnCode readResultStatistics(ZORDClusteringResult& result, bool fromFile);
  ReturnCode loadAllFieldsFromResult(const ZORDClusteringResult& result);
  ReturnCode readUnitsAndWeights(const ZORDClusteringResult& result, bool fromFile);
  void calculateScoreBuckets();
  void calculateSimilarityMatrices();
  void calculateDiscreteNumDistanceMatrices();
  void calculateActiveContIntegralTables();
  void readValueMapping(const ZORDClusteringResult& result);
  void calculateValueWeights();
  ReturnCode buildSegments(const ZORDClusteringResult& result);
  void constructGlobalSegment();
  ZORSSegment::Statistics populationStatistics() const;

  // Old result files.
  ReturnCode readSimilaritySection(std::istream& in, const std::string& path);
  ReturnCode initResult();
  ReturnCode copySegmentsInResult();
  ReturnCode copyRestInResult();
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
  std::unique_ptr<ZORTriangularMatrix> ivSegmentCondorcets;
  std::unique_ptr<ZORTriangularMatrix> ivSegmentSimilarities;

  ZOR_OutlierTreatment ivOutlierTreatment = ZOR_OutlierTreatment::kValidValues;
  double ivSimilarityThreshold = 0.5;
  long ivMaxClusters = 0;
  ZOR_UseMode ivUseMode;
  long ivAccuracyPasses = 0;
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
};

}  // namespace zor
