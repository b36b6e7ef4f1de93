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
  if (code == kDone && outputWanted() && !model_->computesQuantiles()) return createOutputTable();
  return code;
}

ReturnCode ZORRBFControl::saveResultsAndCloseDataSamples() { return writeModel(); }

ReturnCode ZORRBFControl::writeGainsChart() {
  const ZORValuePredictionParameters& p = *model_->run().parameters;
  // "% records" is a share of all records counted, "% of true" a share of the true ones, so that
  // both reach 100 at the last percentile.
  const long trueRecords = std::accumulate(trueCounts_.begin(), trueCounts_.end(), 0L);
  const long n = trueRecords + std::accumulate(otherCounts_.begin(), otherCounts_.end(), 0L);
  ZORNumericField records("% records", ZOR_FieldType::kContinuous);
  ZORNumericField ofTrue("% of true", ZOR_FieldType::kContinuous);
  ZORDDataSample sample(p.pcvSettingsName, p.pcvResultFile);
  sample.setChartingInformation(ZOR_ChartingType::kGains);
  if (const ReturnCode code = sample.initialize({&records, &ofTrue}); code != kDone) return code;
  long a = 0;
  long b = 0;
  for (std::size_t i = 0; i < 100 && n > 0; ++i) {
    a += trueCounts_[i];
    b += trueCounts_[i] + otherCounts_[i];
    // Whole percentages, as the chart has always shown them.
    const long percentTrue = trueRecords > 0 ? 100 * a / trueRecords : 0;
    const long percentRecords = 100 * b / n;
    ofTrue.setValue(static_cast<double>(percentTrue));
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
