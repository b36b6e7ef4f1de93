// Drives an RBF model: owns its region model and, in a run, the output fields and chart data
// (added in training/). At scoring its one job is buildResultRegions, which matches the model's
// input fields to those of the loaded result by name and builds the region model from the result's
// regions. One thread at a time.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engines/rbf/prediction_result.h"
#include "engines/rbf/rbf_model.h"
#include "engines/rbf/region_model.h"

namespace zor {

class ZORRBFControl {
 public:
  explicit ZORRBFControl(ZORRBFModel* model) : model_(model) {}
  ZORRBFControl(const ZORRBFControl&) = delete;
  ZORRBFControl& operator=(const ZORRBFControl&) = delete;
  ~ZORRBFControl();

  // Builds the region model and gives the model its global variances. 0 or the region model's
  // warning on success; negative after a message. The region model is kept also when it failed.
  ReturnCode buildResultRegions(ZORDPredictionResult* result);

  // The place of the first field of that name; otherwise message 3226 naming it.
  static ReturnCode findContField(std::string_view name, const NumericFieldList& fields,
                                  long& index);
  static ReturnCode findDiscField(std::string_view name, const FieldList& fields, long& index);

  ZORRegionModel* regionModel() const { return regionModel_.get(); }

  // Mining runs. Training passes (training/rbf_training_passes.cpp): 0, negative, or 2 after a
  // read error.
  ReturnCode doInitialDecomposition();
  ReturnCode fit();
  ReturnCode computeWeights();
  ReturnCode prepareForStatistics(long pass);
  void incrementActStatistics(ZORRegion& region, double target);
  void incrementActStatistics(ZORRegion& region);
  void incrementSupplStatistics(ZORRegion& region);
  // The target of the current record as the regions model it: a number, or for a categorical
  // target 1.0 for its leading predicted values and 0.0 for the others.
  bool getPredictedFieldValue(const ZORField& field, double& value) const;

  // Scoring whole data sources (training/rbf_output_passes.cpp).
  ReturnCode initializeOutputTable();
  ReturnCode computeQuantileRegions();
  ReturnCode createOutputTable();
  ReturnCode writeOutputRows();
  ReturnCode doPassTestAndApplication();
  static double computeCorrelationCoefficient(long n, double sumX, double sumXX, double sumY,
                                              double sumYY, double sumXY);

  // Writing (training/rbf_model_writing.cpp).
  ReturnCode writeModel();
  ReturnCode printResults();
  ReturnCode saveResultsAndCloseDataSamples();
  ReturnCode writeGainsChart();

 private:
  // Pearson's sums over predicted (p) and actual (y) values.
  struct CorrelationSums {
    long n = 0;
    double y = 0.0, yy = 0.0, p = 0.0, pp = 0.0, yp = 0.0;
    void add(double actual, double predicted) {
      ++n;
      y += actual;
      yy += actual * actual;
      p += predicted;
      pp += predicted * predicted;
      yp += actual * predicted;
    }
  };

  bool outputWanted() const;
  // Refuses a model that the first passes left with fewer than two regions, naming the setting
  // that made it so.
  ReturnCode tooFewRegions() const;
  // Writes the output row of the current record; `quantile` is its interval, -1 for none.
  ReturnCode putOutputRecord(bool valid, double value, long quantile);
  void traceCorrelation() const;
  // What a record with a prediction and a usable target adds to a region: its errors; also its
  // target with the error histogram; also the statistics of its fields.
  enum class Bookkeeping { kErrors, kTarget, kStatistics };
  void recordOutcome(ZORRegion& region, double v, double y, bool inSample, Bookkeeping bookkeeping);
  // Keeps a scored test record for the gains chart.
  void countForGainsChart(double prediction, double y);
  // Warns of the first record of a run whose value no double holds (predict's `valid`), which,
  // like every such record, gets no value.
  void noteBeyondDouble(int valid, double v);

  ZORRBFModel* model_;  // Borrowed.
  std::unique_ptr<ZORRegionModel> regionModel_;
  // The prediction and target of each test record that the gains chart ranks.
  struct ChartRecord {
    double prediction;
    double target;
  };
  std::vector<ChartRecord> chartRecords_;
  std::unique_ptr<ZORNumericField> valueOutput_;
  std::unique_ptr<ZORNumericField> lowerOutput_;
  std::unique_ptr<ZORNumericField> upperOutput_;
  std::unique_ptr<ZORCategoricalField> regionOutput_;
  CorrelationSums sums_;
  bool warnedBeyondDouble_ = false;
  // The sample rows that the root held in the first pass, which decided whether it is split.
  long rootSampleOfFirstPass_ = 0;
};

}  // namespace zor
