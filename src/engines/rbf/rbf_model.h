// The model object of the RBF engine: its input fields split by kind, the geometry of the input
// vector built from them, the values of the current record as the regions read them, the offset
// added to every prediction, the outlier treatment and the loaded result that owns the fields.
//
// The input vector holds one dimension per continuous field, then one per discrete numeric field,
// then a block of one dimension per category for each categorical field (one-hot). A record is read
// from the fields once (`setEffectiveDimensions`); the regions then compute their distances and
// sides from that reading, so that scoring a record parses nothing and allocates nothing.
//
// The members and operations of mining runs (inputs, filters, run parameters, training passes) are
// added in training/. One thread at a time; a model lives as long as one statement or one run.
#pragma once

#include <cfloat>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "anacore/fields/field.h"
#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "engines/rbf/prediction_result.h"

namespace zor {

class ZORDataInput;
struct ZORValuePredictionParameters;  // training/rbf_parameters.h
struct ZORRBFRunState;                // training/rbf_run_state.h

// Whether the statistics give a field a valid range: limits, or else the values they counted. The
// outlier treatment leaves the values of a field without one as they are.
inline bool hasValidRange(const ZORContinuousStatistics& stats) {
  return stats.hasLimits() || stats.getNumberOfValues() > 0;
}

// What a run does with the model.
enum class RBFUseMode : long { kTraining = 0, kTest = 1, kApplication = 2 };

class ZORRBFModel {
 public:
  ZORRBFModel();
  ZORRBFModel(const ZORRBFModel&) = delete;
  ZORRBFModel& operator=(const ZORRBFModel&) = delete;
  ~ZORRBFModel();

  // Scoring: prepares the model for an application; always 0.
  ReturnCode ORX_initialize();
  // Loads the model document and sorts its active fields by kind. 0 or the loader's warning; -2
  // after message 3226.
  ReturnCode ORX_readResultStatistics(const ZORDMemData& modelText, const ZORLangContext* lc);
  // The field counts, the vector size, the category counts and block starts.
  void computeVectorSize();

  // Reads the current record from the fields: which fields are present, their values after the
  // outlier treatment, the category indexes, the missing flags and the effective dimensions.
  void setEffectiveDimensions();
  // True when `value` holds a usable value of the field (clamped under treatment 3); false when it
  // has none or is an outlier treated as missing.
  bool checkOutlierTreatment(const ZORNumericField& field, double& value) const;

  // Status reports of a run; harmless outside one.
  void writeProgressIndicator() const;
  void checkProgressIndicator();
  // Starts a phase of one step whose size is not known yet, and writes the status.
  void startPhase(long phaseMessage);

  // Fields and geometry.
  const NumericFieldList& continuousFields() const { return continuous_; }
  const NumericFieldList& discreteNumericFields() const { return discreteNumeric_; }
  const CategoricalFieldList& categoricalFields() const { return categorical_; }
  long vectorSize() const { return vectorSize_; }
  const std::vector<long>& categoryCounts() const { return categoryCounts_; }
  const std::vector<long>& categoryBlockStarts() const { return blockStarts_; }

  // The current record, as read by setEffectiveDimensions. Numbers are those of the continuous and
  // then the discrete numeric fields; a category index is -1 for a field without usable value.
  long effectiveDimensions() const { return effectiveDimensions_; }
  std::span<const int> missingFlags() const { return missingFlags_; }
  std::span<const double> recordNumbers() const { return numbers_; }
  std::span<const long> recordCategories() const { return categories_; }
  // The whole-number cycle period of each discrete numeric field; 0 for a field that is not cyclic.
  std::span<const double> cyclePeriods() const { return cyclePeriods_; }

  double offset() const { return offset_; }
  void setOffset(double offset) { offset_ = offset; }
  ZOR_OutlierTreatment outlierTreatment() const { return outlierTreatment_; }
  RBFUseMode useMode() const { return useMode_; }
  long traceThreshold() const { return traceThreshold_; }
  bool computesQuantiles() const { return computeQuantiles_; }
  void stopComputingQuantiles() { computeQuantiles_ = false; }
  const std::string& quantileOption() const { return quantileOption_; }
  long numberOfPredictedValues() const { return numberOfPredictedValues_; }

  // The per-dimension variances of the root region, owned by the region model.
  std::span<const double> globalVariances() const { return globalVariances_; }
  void setGlobalVariances(std::span<const double> variances) { globalVariances_ = variances; }

  ZORDPredictionResult* loadedResult() const { return loadedResult_.get(); }

  // Mining runs (training/): their set-up, pre-pass and model reading. A run state exists only
  // once initialize has been called.
  ReturnCode initialize(const ZORValuePredictionParameters& parameters);
  ReturnCode openDataCursor();
  // 0 go on, 1 end of data, 2 read error (after its message). Null means the current input.
  int checkReadCondition(const ZORDataInput* input = nullptr) const;
  void retrieveFieldArrays();
  ReturnCode doPrePass();
  ReturnCode extraPassForMissingOutliers();
  ReturnCode deleteInvalidFields();
  // Refuses numeric fields whose numbers are too large or spread too little to be trained on.
  ReturnCode checkMagnitudes() const;
  ReturnCode computeDefaults();
  ReturnCode initLookAsideBuffer();
  // Test and application runs: loads the model of the input result file and matches it to the
  // data; the model keeps the result.
  ReturnCode readResultStatistics();
  // Reads the run options: NORMALIZED_ERROR=, -outliers and -quantiles.
  void parseOptions(const std::string& options);
  ZORRBFRunState& run() const { return *run_; }
  bool runStarted() const { return run_ != nullptr; }
  ZORNumericField& errorField() const { return *errorField_; }
  double targetMinimum() const { return targetMinimum_; }
  double targetMaximum() const { return targetMaximum_; }
  void countRecord() {
    ++recordsDone_;
    checkProgressIndicator();
  }
  // Starts a phase whose records are counted against `total` (-1: not known).
  void startCountedPhase(long phaseMessage, long total);
  void setStatusMessage(long message) { statusMessage_ = message; }
  long recordsDone() const { return recordsDone_; }

 private:
  // The steps of initialize.
  void buildFilterChain(const ZORValuePredictionParameters& p);
  ReturnCode setTrainingLimits(const ZORValuePredictionParameters& p);

  friend class ZORRBFControl;
  friend class ZORRegionModel;

  // Fields; the loaded result owns them.
  NumericFieldList continuous_;
  NumericFieldList discreteNumeric_;
  CategoricalFieldList categorical_;
  std::unique_ptr<ZORNumericField> errorField_;

  std::vector<std::string> predictedValues_;
  long numberOfPredictedValues_ = 1;
  bool computeQuantiles_ = false;
  std::string quantileOption_;

  std::unique_ptr<ZORDPredictionResult> loadedResult_;
  long traceThreshold_ = -1;
  RBFUseMode useMode_ = RBFUseMode::kTraining;
  ZOR_OutlierTreatment outlierTreatment_ = ZOR_OutlierTreatment::kValidValues;
  bool outlierTreatmentGiven_ = false;
  double offset_ = 0.0;
  double targetMinimum_ = DBL_MAX;
  double targetMaximum_ = DBL_MIN;
  // The quantile percentages that a run asks for.
  std::vector<double> quantileLimits_;
  std::shared_ptr<ZORRBFRunState> run_;

  // Geometry.
  long numberOfContinuous_ = -1;
  long numberOfDiscreteNumeric_ = -1;
  long numberOfCategorical_ = -1;
  long vectorSize_ = -1;
  std::vector<long> categoryCounts_;
  std::vector<long> blockStarts_;
  std::vector<double> cyclePeriods_;
  std::span<const double> globalVariances_;

  // The current record.
  long effectiveDimensions_ = -1;
  std::vector<int> missingFlags_;
  std::vector<double> numbers_;
  std::vector<long> categories_;

  // Run status.
  long phaseMessage_ = 0;
  long phaseIndex_ = 0;
  long qualityMessage_ = 0;
  long statusMessage_ = 0;
  long recordsDone_ = 0;
  long recordsTotal_ = 0;
  double progress_ = 0.0;
  double quality_ = 0.0;
};

}  // namespace zor
