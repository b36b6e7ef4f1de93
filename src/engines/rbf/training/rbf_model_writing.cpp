// The end of a run: the trained (or tested) model written into its result file, and the gains
// chart of a test run.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "anacore/messages/message_service.h"
#include "anacore/results/data_sample.h"
#include "engines/rbf/rbf_control.h"
#include "engines/rbf/training/messages.h"
#include "engines/rbf/training/rbf_run_state.h"
#include "engines/rbf/training/region_statistics.h"

namespace zor {

ReturnCode ZORRBFControl::writeModel() {
  const ZORRBFRunState& run = model_->run();
  const ZORValuePredictionParameters& p = *run.parameters;
  const ZORRegion& root = *regionModel_->currentRegion();
  const ZORRErrorAdministrator& errors = errorsOf(root);
  model_->errorField().continuousStatistics() = errors.errorHistogram;

  // Usage indicators are vector positions: a categorical field's is the start of its block.
  NumericFieldList continuous;
  std::vector<long> continuousUsage;
  FieldList discrete;
  std::vector<long> discreteUsage;
  long position = 0;
  for (ZORNumericField* field : model_->continuousFields()) {
    continuous.push_back(field);
    continuousUsage.push_back(position++);
  }
  for (ZORNumericField* field : run.supplementaryContinuous) {
    continuous.push_back(field);
    continuousUsage.push_back(usage::kSupplementary);
  }
  if (run.predicted->isContinuous()) {
    continuous.push_back(run.predicted->asNumeric());
    continuousUsage.push_back(usage::kPredicted);
  }
  continuous.push_back(&model_->errorField());
  continuousUsage.push_back(usage::kErrorField);
  for (ZORNumericField* field : model_->discreteNumericFields()) {
    discrete.push_back(field);
    discreteUsage.push_back(position++);
  }
  for (std::size_t f = 0; f < model_->categoricalFields().size(); ++f) {
    discrete.push_back(model_->categoricalFields()[f]);
    discreteUsage.push_back(model_->categoryBlockStarts()[f]);
  }
  for (ZORField* field :
       concatFields(run.supplementaryDiscreteNumeric, run.supplementaryCategorical)) {
    discrete.push_back(field);
    discreteUsage.push_back(usage::kSupplementary);
  }
  if (!run.predicted->isContinuous()) {
    discrete.push_back(run.predicted);
    discreteUsage.push_back(usage::kPredicted);
  }

  ZORDPredictionResult result(p.pcvSettingsName, p.pcvResultFile);
  if (const ReturnCode code =
          result.initialize(continuous, discrete, continuousUsage, discreteUsage);
      code < 0) {
    return code;
  }
  result.setMiningSettings(p.pcvMiningSettings);
  ZORDPredictionResult::RunFigures figures;
  figures.passes = run.passCounter;
  figures.useMode = static_cast<long>(p.cvUseMode);
  const ZORContinuousStatistics& outErrors = errors.errorField.continuousStatistics();
  if (errors.outOfSampleCount > 0) {
    const auto n = static_cast<double>(errors.outOfSampleCount);
    figures.rootMeanSquaredError = std::sqrt(outErrors.getSumOfSquares() / n);
    figures.meanAbsoluteError = errors.outOfSampleAbsoluteErrorSum / n;
    figures.largestError = outErrors.getHighestValue();
    figures.normalisedError =
        100.0 * figures.rootMeanSquaredError / (4.0 * std::sqrt(root.targetVariance()));
  }
  result.setRunFigures(figures);
  if (model_->computesQuantiles()) {
    result.setQuantileLabels(regionModel_->quantileLabels());
    result.setOriginalQuantiles(regionModel_->originalQuantiles());
    result.setQuantiles(regionModel_->quantiles());
  }
  result.setPredictedValues(model_->predictedValues_, model_->numberOfPredictedValues());
  result.setOffset(model_->offset());
  result.setOutlierTreatment(model_->outlierTreatment());
  if (const ReturnCode code = regionModel_->printRegions(result); code < 0) return code;
  return result.save();
}

ReturnCode ZORRBFControl::printResults() {
  const ReturnCode code = writeModel();
  if (code == kDone && outputWanted()) return createOutputTable();
  return code;
}

ReturnCode ZORRBFControl::saveResultsAndCloseDataSamples() { return writeModel(); }

// The chart ranks the test records from the highest prediction down. Its row k holds the first
// k percent of them (the rank rounded up, as the quantiles of a training run are taken), as
// "% records", and their share of the target, as "% of true": of the true records of a 0/1 target,
// and of any other target the share of its sum above the smallest value, so that both columns
// reach 100 with the last row whatever the scale of the target.
ReturnCode ZORRBFControl::writeGainsChart() {
  const ZORValuePredictionParameters& p = *model_->run().parameters;
  std::vector<ChartRecord> ranked = chartRecords_;
  std::ranges::stable_sort(ranked, std::ranges::greater(), &ChartRecord::prediction);
  const long n = std::ssize(ranked);
  double smallest = 0.0;
  if (n > 0) smallest = std::ranges::min(ranked, std::ranges::less(), &ChartRecord::target).target;
  double total = 0.0;
  for (const ChartRecord& record : ranked) total += record.target - smallest;
  ZORNumericField records("% records", ZOR_FieldType::kContinuous);
  ZORNumericField ofTrue("% of true", ZOR_FieldType::kContinuous);
  ZORDDataSample sample(p.pcvSettingsName, p.pcvResultFile);
  sample.setChartingInformation(ZOR_ChartingType::kGains);
  if (const ReturnCode code = sample.initialize({&records, &ofTrue}); code != kDone) return code;
  long b = 0;
  double a = 0.0;
  for (long k = 1; k <= 100 && n > 0; ++k) {
    for (const long end = (k * n + 99) / 100; b < end; ++b) a += ranked[b].target - smallest;
    // Whole percentages, as the chart has always shown them.
    ofTrue.setValue(total > 0.0 ? std::floor(100.0 * a / total) : 0.0);
    const long percentRecords = 100 * b / n;
    records.setValue(static_cast<double>(percentRecords));
    if (sample.putRecord() != kDone) return miningError(rbf::msg::kRecordNotWritten);
  }
  if (const ReturnCode code = sample.close(); code < 0) {
    miningError(rbf::msg::kOutputNotClosed);
    return code;
  }
  return kDone;
}

}  // namespace zor
