// Scoring whole data sources in a run: the quantile regions after training, the output table of a
// training run, and the passes of test and application runs.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "anacore/messages/message_service.h"
#include "engines/rbf/radial_function.h"
#include "engines/rbf/rbf_control.h"
#include "engines/rbf/training/messages.h"
#include "engines/rbf/training/rbf_run_state.h"
#include "engines/rbf/training/region_statistics.h"

namespace zor {

// Both parts are needed before any output method runs: initializeOutputTable and putOutputRecord
// dereference the cursor without testing it, so printResults and doPassTestAndApplication ask here
// first.
bool ZORRBFControl::outputWanted() const {
  const ZORRBFRunState& run = model_->run();
  return run.parameters->pcvOutputCursor != nullptr && !run.parameters->pcvOutputFields.empty();
}

// Works from running sums alone, so a pass needs to keep no records. For the pairs (1,2), (2,4),
// (3,6) the sums are 6, 14, 12, 56 and 28: d is (14 - 12) * (56 - 48) = 16, s is 4, and the result
// is (28 - 24) / 4 = 1.
double ZORRBFControl::computeCorrelationCoefficient(long n, double sumX, double sumXX, double sumY,
                                                    double sumYY, double sumXY) {
  if (n < 1) return 0.0;
  const auto count = static_cast<double>(n);
  const double d = (sumXX - sumX * sumX / count) * (sumYY - sumY * sumY / count);
  // Rounding can push the spread of a nearly constant column just below zero, where the root would
  // be NaN. A column without any spread gives s = 0 and would divide by zero. Both cases report no
  // correlation.
  if (d < 0.0) return 0.0;
  const double s = std::sqrt(d);
  if (s == 0.0) return 0.0;
  return (sumXY - sumX * sumY / count) / s;
}

// Lays out a row as the requested source fields, then the prediction, the region and the optional
// quantile bounds. The cursor is opened on pointers to fields that this object owns;
// putOutputRecord changes those same fields in place before each row, so they must outlive the
// writing.
ReturnCode ZORRBFControl::initializeOutputTable() {
  const ZORRBFRunState& run = model_->run();
  const ZORValuePredictionParameters& p = *run.parameters;
  FieldList fields = run.dataSource->getFields(p.pcvOutputFields);
  valueOutput_ = std::make_unique<ZORNumericField>(p.pcvValueField, ZOR_FieldType::kNumeric);
  regionOutput_ = std::make_unique<ZORCategoricalField>(p.pcvRegionNbField);
  valueOutput_->setMissing();
  regionOutput_->setMissing();
  fields.push_back(valueOutput_.get());
  fields.push_back(regionOutput_.get());
  // A bound whose column name is empty, or a model without quantiles, gets no field here;
  // putOutputRecord therefore tests both pointers before using them.
  if (model_->computesQuantiles()) {
    if (!p.pcvLowerQuantileField.empty()) {
      lowerOutput_ = std::make_unique<ZORNumericField>(p.pcvLowerQuantileField);
      fields.push_back(lowerOutput_.get());
    }
    if (!p.pcvUpperQuantileField.empty()) {
      upperOutput_ = std::make_unique<ZORNumericField>(p.pcvUpperQuantileField);
      fields.push_back(upperOutput_.get());
    }
  }
  return p.pcvOutputCursor->open(fields);
}

// The quantile counts from 0 and lies between labels[quantile - 1] and labels[quantile], with 0
// and 100 as the outer ends. With labels 25, 50 and 75, quantile 0 gives 0 and 25, quantile 1
// gives 25 and 50, and quantile 3 gives 75 and 100. The callers' initial -1 gives the whole span,
// 0 to 100.
ReturnCode ZORRBFControl::putOutputRecord(bool valid, double value, long quantile) {
  if (!valid) {
    for (ZORNumericField* field : {valueOutput_.get(), lowerOutput_.get(), upperOutput_.get()}) {
      if (field != nullptr) field->setMissing();
    }
    regionOutput_->setMissing();
  } else {
    valueOutput_->setValue(value);
    // determineOwner takes no record and goes by the current one, so the row has to be put before
    // the next record is read.
    regionOutput_->setValue(
        std::to_string(regionModel_->root()->determineOwner()->getRegionNumber()));
    const std::vector<double>& labels = regionModel_->quantileLabels();
    const long n = std::ssize(labels);
    if (lowerOutput_ != nullptr) {
      lowerOutput_->setValue(quantile <= 0 || quantile > n ? 0.0 : labels[quantile - 1]);
    }
    if (upperOutput_ != nullptr)
      upperOutput_->setValue(quantile >= n || quantile < 0 ? 100.0 : labels[quantile]);
  }
  if (model_->run().parameters->pcvOutputCursor->putRecord() < 0) {
    return miningError(rbf::msg::kRecordNotWritten);
  }
  return kDone;
}

// An application run may have no target, hence the null test. The sums come from the pass just
// finished: training passes add held-out records only, a test run adds each record with a usable
// target.
void ZORRBFControl::traceCorrelation() const {
  if (model_->run().predicted == nullptr || model_->run().predicted->isCategorical()) return;
  const double r =
      computeCorrelationCoefficient(sums_.n, sums_.y, sums_.yy, sums_.p, sums_.pp, sums_.yp);
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.3f", r);
  ZORHRTrace(1, ZOR_Component::kMining, rbf::msg::kCorrelation, model_->traceThreshold(),
             std::string(text.data()));
}

// The prediction v comes without the model's offset while y is the raw target, so y is shifted
// before the two are compared: with offset 50, y = 57 and v = 5, actual is 7 and the error is -2.
// The bookkeeping levels build on each other: kErrors stops after the error sums, kTarget adds the
// target's statistics and the error histogram, and kStatistics goes on to the other fields.
void ZORRBFControl::recordOutcome(ZORRegion& region, double v, double y, bool inSample,
                                  Bookkeeping bookkeeping) {
  const double actual = y - model_->offset();
  errorsOf(region).updateErrors(v, actual, inSample);
  if (bookkeeping == Bookkeeping::kErrors) return;
  ZORRStatisticsBearer& s = statisticsOf(region);
  const ZORField& target = *model_->run().predicted;
  if (target.isContinuous()) {
    s.targetContinuous.update(y);
  } else {
    // Takes the category from the target field itself, not from y, so the field must still hold
    // the record being scored.
    s.targetDiscrete.update(target.getValueIndexOrMissing());
  }
  s.targetSum += y;
  s.targetSquareSum += y * y;
  s.recordCount += 1.0;
  errorsOf(region).errorHistogram.update(v - actual);
  if (bookkeeping == Bookkeeping::kTarget) return;
  incrementActStatistics(region);
  incrementSupplStatistics(region);
}

// One warning is enough for a run that may meet many such predictions; the flag stays set across
// the passes.
void ZORRBFControl::noteBeyondDouble(int valid, double v) {
  if (valid != ZORRegionModel::kPredictionBeyondDouble || warnedBeyondDouble_) return;
  warnedBeyondDouble_ = true;
  regionModel_->warnBeyondDouble(v);
}

// The output is written after this pass, by createOutputTable: the quantile regions that stay
// empty are dropped at its end, and the rows are labelled with the quantiles that the model keeps
// and that its application labels them with.
ReturnCode ZORRBFControl::computeQuantileRegions() {
  ZORRBFRunState& run = model_->run();
  model_->startCountedPhase(rbf::msg::kPhaseQuantiles, model_->recordsTotal_);
  run.current = run.inSample.get();
  if (const ReturnCode code = run.current->rewind(); code < 0) return code;
  if (const ReturnCode code = regionModel_->initializeQuantiles(); code < 0) return code;
  regionModel_->prepareForScoring();
  while (run.current->getNextRecord()) {
    int valid = 0;
    double distance = 0.0;
    const double v = regionModel_->predict(valid, distance);
    long q = -1;
    double y = 0.0;
    noteBeyondDouble(valid, v);
    if (valid == 1) {
      ZORRegion* region = regionModel_->determineQuantile(v + model_->offset(), q);
      const bool inSample = run.inSampleRecord();
      if (region != nullptr && getPredictedFieldValue(*run.predicted, y)) {
        // Held-out records add to a quantile region's errors but not to its target or field
        // statistics, which thus describe the training sample alone.
        recordOutcome(*region, v, y, inSample,
                      inSample ? Bookkeeping::kStatistics : Bookkeeping::kErrors);
        if (!inSample && !run.predicted->isCategorical()) sums_.add(y, v + model_->offset());
      }
    }
  }
  // Leave before the elimination: after a pass cut short, a quantile region could look empty only
  // because its records were not reached.
  if (model_->checkReadCondition() == 2) return 2;
  regionModel_->eliminateEmptyQuantiles();
  traceCorrelation();
  return kDone;
}

ReturnCode ZORRBFControl::createOutputTable() {
  ZORRBFRunState& run = model_->run();
  if (const ReturnCode code = initializeOutputTable(); code < 0) return code;
  // The lookaside buffer plays back what the fields held, not the rows: a text in a numeric column
  // comes back missing and a number in a categorical one as a text. The output reads the rows
  // again, past the buffer, so that each row is copied as the data source holds it. The buffer
  // delivers the records that the training filter lets through, in their order, so the sample
  // divides them as before.
  if (run.lookaside == nullptr || run.inSample == nullptr) return writeOutputRows();
  auto rows = std::make_unique<ZORInSampleFilter>(*run.trainingFilter);
  if (const ReturnCode code = rows->setSampleAlternate(run.inCount, run.outCount); code < 0) {
    return code;
  }
  // After the swap run.inSample owns the temporary filter and rows holds the regular one. The
  // result is kept in a variable rather than returned at once, so that a failure also restores
  // both; otherwise run.current would point to a filter destroyed with this scope.
  ZORDataInput* const current = std::exchange(run.current, rows.get());
  std::swap(rows, run.inSample);
  const ReturnCode code = writeOutputRows();
  std::swap(rows, run.inSample);
  run.current = current;
  return code;
}

ReturnCode ZORRBFControl::writeOutputRows() {
  ZORRBFRunState& run = model_->run();
  if (const ReturnCode code = run.current->rewind(); code < 0) return code;
  model_->startCountedPhase(rbf::msg::kPhaseOutput, model_->recordsTotal_);
  // The sample filter has to deliver the held-out records as well, since the table gets a row for
  // each record; inSampleRecord still tells the two kinds apart.
  if (run.inSample != nullptr) run.inSample->getAll(true);
  regionModel_->prepareForScoring();
  // computeQuantileRegions may already have added the same held-out records; without the reset
  // they would count twice.
  sums_ = {};
  while (run.current->getNextRecord()) {
    int valid = 0;
    double distance = 0.0;
    const double v = regionModel_->predict(valid, distance);
    noteBeyondDouble(valid, v);
    double y = 0.0;
    if (valid == 1 && !run.inSampleRecord() && !run.predicted->isCategorical() &&
        getPredictedFieldValue(*run.predicted, y)) {
      sums_.add(y, v + model_->offset());
    }
    long q = -1;
    if (valid == 1 && model_->computesQuantiles()) {
      regionModel_->determineQuantile(v + model_->offset(), q);
    }
    // A record that cannot be scored is written too, with missing values in the added columns, so
    // the rows keep step with the source.
    if (const ReturnCode code = putOutputRecord(valid == 1, v + model_->offset(), q); code < 0) {
      return code;
    }
  }
  traceCorrelation();
  if (model_->checkReadCondition() == 2) return 2;
  if (run.parameters->pcvOutputCursor->close() < 0) return miningError(rbf::msg::kOutputNotClosed);
  return kDone;
}

// Records are kept in reading order, which the stable sort of writeGainsChart preserves among
// equal predictions.
void ZORRBFControl::countForGainsChart(double prediction, double y) {
  chartRecords_.push_back({prediction, y});
}

ReturnCode ZORRBFControl::doPassTestAndApplication() {
  ZORRBFRunState& run = model_->run();
  const bool test = run.isTest();
  model_->startCountedPhase(test ? rbf::msg::kPhaseTest : rbf::msg::kPhaseApplication, -1);
  const bool output = outputWanted();
  if (output) {
    if (const ReturnCode code = initializeOutputTable(); code < 0) return code;
  }
  chartRecords_.clear();
  if (const ReturnCode code = run.current->rewind(); code < 0) return code;
  ZORRegion& root = *regionModel_->currentRegion();
  const double offset = model_->offset();
  long records = 0;
  while (run.current->getNextRecord()) {
    ++records;
    int valid = 0;
    double distance = 0.0;
    const double v = regionModel_->predict(valid, distance);
    noteBeyondDouble(valid, v);
    double y = 0.0;
    long q = -1;
    if (valid == 1) {
      ZORRegion& leaf = *regionModel_->root()->determineOwner();
      // The test flag comes first because an application run may have no target to dereference.
      const bool usable = test && getPredictedFieldValue(*run.predicted, y);
      if (usable) {
        recordOutcome(leaf, v, y, false, Bookkeeping::kTarget);
        // The root collects the errors of all its leaves, and writeModel takes the run's figures
        // from it. When the tree is a single region the leaf is the root, and a second update
        // would count the record twice.
        if (&leaf != &root) {
          errorsOf(root).updateErrors(v, y - offset, false);
          errorsOf(root).errorHistogram.update(v - (y - offset));
        }
        sums_.add(y, v + offset);
        if (run.produceGainsChart) countForGainsChart(v + offset, y);
      }
      if (model_->computesQuantiles()) {
        ZORRegion* region = regionModel_->determineQuantile(v + offset, q);
        if (region != nullptr && usable) recordOutcome(*region, v, y, false, Bookkeeping::kTarget);
      }
    }
    if (output) {
      if (const ReturnCode code = putOutputRecord(valid == 1, v + offset, q); code < 0) {
        return code;
      }
    }
  }
  if (model_->checkReadCondition() == 2) return 2;
  // Checked after the read condition, so that an interrupted read is not reported as an empty
  // source.
  if (records == 0) return miningError(rbf::msg::kNoRecords);
  if (output && run.parameters->pcvOutputCursor->close() < 0) {
    return miningError(rbf::msg::kOutputNotClosed);
  }
  if (test) traceCorrelation();
  return kDone;
}

}  // namespace zor
