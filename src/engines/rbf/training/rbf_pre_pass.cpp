// The pre-pass of a training run, the field screening and training defaults, and the reading of a
// model for test and application runs.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "anacore/messages/message_service.h"
#include "engines/rbf/messages.h"
#include "engines/rbf/rbf_model.h"
#include "engines/rbf/training/messages.h"
#include "engines/rbf/training/rbf_run_state.h"

namespace zor {
namespace {

std::string decimals3(double value) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.3f", value);
  return text.data();
}

long positiveCategories(const ZORField& field) {
  long count = 0;
  for (long i = 0; i < field.numberOfValues(); ++i) {
    count += field.discreteStatistics().getFrequency(i) > 0 ? 1 : 0;
  }
  return count;
}

// Training sums the squares of its numbers and the products of two of them over the rows, and
// errors of up to twice the target's reach: squares that add up past this leave no room for
// those. Variances below the other limit, and the products of two deviations, would leave the
// normal numbers and lose their digits.
constexpr double kLargestSumOfSquares = DBL_MAX / 16.0;
constexpr double kSmallestVariance = 1e-300;

// The largest magnitude that `rows` numbers may reach, as a power of ten.
double largestMagnitude(double rows) {
  return std::pow(10.0, std::floor(std::log10(std::sqrt(kLargestSumOfSquares / rows))));
}

// Whether a numeric field's numbers, of which `rows` reach up to `largest` in magnitude and lie
// between `lowest` and `highest` with that variance, can be carried through training and into
// the result.
ReturnCode checkMagnitude(const ZORField& field, double rows, double largest, double lowest,
                          double highest, double variance) {
  rows = std::fmax(rows, 1.0);
  if (!(largest <= largestMagnitude(rows)) || !std::isfinite(variance)) {
    return miningError(rbf::msg::kNumbersTooLarge, field.getName(), largest, rows,
                       largestMagnitude(rows));
  }
  // A variance that underflows to 0 while the numbers differ is as small as any.
  if (lowest != highest && variance < kSmallestVariance) {
    return miningError(rbf::msg::kNumbersTooClose, field.getName(), lowest, highest);
  }
  return kDone;
}

// The same from the statistics that the pre-pass collected.
ReturnCode checkMagnitude(const ZORNumericField& field) {
  const ZORNumericField::NumericStats stats = field.numericStats();
  const double largest = std::fmax(std::fabs(stats.minimum), std::fabs(stats.maximum));
  const double rows = field.isContinuous()
                          ? static_cast<double>(field.continuousStatistics().getNumberOfValues())
                          : static_cast<double>(field.discreteStatistics().getSumOfFrequencies());
  return checkMagnitude(field, rows, largest, stats.minimum, stats.maximum, stats.variance);
}

// A cyclic field's numbers are moved by its period as they wrap around, and its means are kept
// between the start of its cycle and the end: those are numbers of the field too.
ReturnCode checkCycle(const ZORNumericField& field) {
  const double period = std::trunc(field.getCyclePeriod());
  if (!(period > 0.0)) return kDone;
  const double start = std::trunc(field.getCycleStart());
  const ZORNumericField::NumericStats stats = field.numericStats();
  const double largest = std::fmax(std::fabs(stats.minimum), std::fabs(stats.maximum));
  const double reach =
      std::fmax(std::fmax(std::fabs(start), std::fabs(start + period)), largest + period);
  const double rows =
      std::fmax(static_cast<double>(field.discreteStatistics().getSumOfFrequencies()), 1.0);
  if (reach <= largestMagnitude(rows)) return kDone;
  return miningError(rbf::msg::kCycleTooLarge, field.getName(), field.getCycleStart(),
                     field.getCyclePeriod(), reach, rows, largestMagnitude(rows));
}

}  // namespace

// Every numeric input, supplementary field and target of a training run, and the target of a test
// run: the target over every row the run reads, since the errors of the rows held out of the
// sample are summed too.
ReturnCode ZORRBFModel::checkMagnitudes() const {
  const ZORRBFRunState& run = *run_;
  if (run.isTraining()) {
    for (const NumericFieldList* fields :
         {&continuous_, &discreteNumeric_, &run.supplementaryContinuous,
          &run.supplementaryDiscreteNumeric}) {
      for (const ZORNumericField* field : *fields) {
        if (const ReturnCode code = checkMagnitude(*field); code < 0) return code;
        if (const ReturnCode code = checkCycle(*field); code < 0) return code;
      }
    }
  }
  const ZORNumericField* target = run.predicted->asNumeric();
  if (target == nullptr) return kDone;
  if (const ReturnCode code = checkMagnitude(*target); code < 0) return code;
  const double largest = run.trainingFilter->largestTargetMagnitude();
  return checkMagnitude(*target, static_cast<double>(recordsTotal_), largest, 0.0, 0.0, 1.0);
}

ReturnCode ZORRBFModel::doPrePass() {
  ZORRBFRunState& run = *run_;
  startCountedPhase(rbf::msg::kPhasePrePass, run.current->getInputSize());
  if (outlierTreatment_ == ZOR_OutlierTreatment::kMissingValues) extraPassForMissingOutliers();
  recordsDone_ = 0;
  while (run.current->getNextRecord()) checkProgressIndicator();
  const int condition = checkReadCondition();
  recordsTotal_ = recordsDone_;
  if (condition == 2) return 2;
  if (run.current->getRecordNumber() == 0 || recordsDone_ == 0) {
    return miningError(rbf::msg::kNoRecords);
  }
  if (const ReturnCode code = run.current->rewind(); code != kDone) {
    return miningError(rbf::msg::kRewindFailed, code);
  }
  retrieveFieldArrays();
  if (const ReturnCode code = deleteInvalidFields(); code < 0) return code;
  if (const ReturnCode code = checkMagnitudes(); code < 0) return code;
  for (ZORCategoricalField* field : categorical_) {
    std::vector<std::string> seen;
    for (long i = 0; i < field->numberOfValues(); ++i) {
      if (field->discreteStatistics().getFrequency(i) > 0)
        seen.push_back(field->getCategoryRange()[i]);
    }
    field->setValueRange(seen);
    field->allValuesAreValid(false);
  }
  for (ZORNumericField* field : discreteNumeric_) {
    std::vector<double> seen;
    for (long i = 0; i < field->numberOfValues(); ++i) {
      if (field->discreteStatistics().getFrequency(i) >= 1)
        seen.push_back(field->getNumericRange()[i]);
    }
    field->setValueRange(seen);
    field->allValuesAreValid(false);
  }
  if (computeDefaults() == kError) return kError;
  computeVectorSize();

  ZORField& target = *run.predicted;
  ZORContinuousStatistics& errors = errorField_->continuousStatistics();
  if (target.getFieldType() == ZOR_FieldType::kDiscreteNumeric) {
    const auto& range = target.asNumeric()->getNumericRange();
    const auto [low, high] = std::ranges::minmax_element(range);
    const double r = range.empty() ? 1.0 : *high - *low;
    errors = ZORContinuousStatistics(20, -0.5 * r, 0.5 * r);
    offset_ = target.asNumeric()->numericStats().mean;
  } else if (target.isContinuous()) {
    ZORContinuousStatistics& stats = target.continuousStatistics();
    stats.makeAbsoluteLimits();
    const double r = stats.getUpperValidLimit() - stats.getLowerValidLimit();
    errors = ZORContinuousStatistics(20, -0.5 * r, 0.5 * r);
    offset_ = stats.getMean();
  } else if (target.isCategorical()) {
    errors = ZORContinuousStatistics(20, -1.0, 1.0);
    offset_ = 0.0;
  }
  return kDone;
}

ReturnCode ZORRBFModel::extraPassForMissingOutliers() {
  // Outliers can only be marked missing once the valid ranges are known: a pass of its own, on
  // the data source and beside the training filter (which would mark values against ranges not
  // yet made), gives the continuous fields their ranges. Their counts are then cleared, so that
  // the pre-pass counts again with the ranges in place.
  ZORRBFRunState& run = *run_;
  NameList names;
  NumericFieldList fields = continuous_;
  fields.insert(fields.end(), run.supplementaryContinuous.begin(),
                run.supplementaryContinuous.end());
  if (run.predicted != nullptr && run.predicted->isContinuous()) {
    fields.push_back(run.predicted->asNumeric());
  }
  for (const ZORNumericField* field : fields) names.push_back(field->getName());
  ZORInSampleFilter sample(*run.dataSource);
  if (const ReturnCode code = sample.setSampleAlternate(run.inCount, run.outCount); code < 0) {
    return code;
  }
  ZORInStatisticsFilter statistics(sample);
  statistics.setWithStatistics(names);
  if (const ReturnCode code = statistics.open(); code != kDone) return code;
  long records = 0;
  while (statistics.getNextRecord()) ++records;
  if (checkReadCondition(&statistics) == 2) return 2;
  if (records == 0) return miningError(rbf::msg::kNoRecords);
  ReturnCode code = statistics.rewind();
  if (code == kDone) {
    statistics.getNextRecord();
    code = statistics.rewind();
  }
  if (code != kDone) return miningError(rbf::msg::kRewindFailed, code);
  for (ZORNumericField* field : fields) field->continuousStatistics().resetAll();
  return kDone;
}

ReturnCode ZORRBFModel::deleteInvalidFields() {
  std::erase_if(continuous_, [](const ZORNumericField* field) {
    const ZORContinuousStatistics& stats = field->continuousStatistics();
    const bool flat = stats.getLowestValue() == stats.getHighestValue();
    if (flat) miningWarning(rbf::msg::kFieldWithoutVariation, field->getName());
    return flat;
  });
  std::erase_if(discreteNumeric_, [](const ZORNumericField* field) {
    const bool flat = positiveCategories(*field) < 2;
    if (flat) miningWarning(rbf::msg::kFieldWithoutVariation, field->getName());
    return flat;
  });
  run_->inSample->getAll(false);
  const long sampleSize = run_->inSample->getInputSize();
  std::erase_if(categorical_, [sampleSize](const ZORCategoricalField* field) {
    const long values = positiveCategories(*field);
    if (values < 2) {
      miningWarning(rbf::msg::kFieldWithoutVariation, field->getName());
      return true;
    }
    if (values > sampleSize / 3) {
      miningWarning(rbf::msg::kTooManyCategories, field->getName());
      ZORMsg::updateStatusMessage(rbf::msg::kTooManyCategories, {field->getName()});
      return true;
    }
    return false;
  });
  const ZORField& target = *run_->predicted;
  if (target.isContinuous()) {
    const ZORContinuousStatistics& stats = target.continuousStatistics();
    if (stats.getNumberOfValues() == 0) {
      return miningError(rbf::msg::kTargetWithoutValues, target.getName());
    }
    if (stats.getLowestValue() == stats.getHighestValue()) {
      return miningError(rbf::msg::kTargetWithOneValue, target.getName(),
                         decimals3(stats.getLowestValue()));
    }
  } else {
    if (target.discreteStatistics().getSumOfFrequencies() == 0) {
      return miningError(rbf::msg::kTargetWithoutValues, target.getName());
    }
    if (positiveCategories(target) == 1) {
      long only = 0;
      while (target.discreteStatistics().getFrequency(only) == 0) ++only;
      return miningError(rbf::msg::kTargetWithOneValue, target.getName(),
                         target.newCategoryRange()[only]);
    }
  }
  // With every input dropped the regions have nothing to be split by, and the model written
  // would score no record at all.
  if (continuous_.empty() && discreteNumeric_.empty() && categorical_.empty()) {
    return miningError(rbf::msg::kNoInputLeft);
  }
  return kDone;
}

ReturnCode ZORRBFModel::computeDefaults() {
  ZORRBFRunState& run = *run_;
  // In 64 bits: the products pass 32 bits near ten million records.
  const std::int64_t n = run.dataSource->getInputSize();
  std::int64_t d = std::ssize(continuous_) + std::ssize(discreteNumeric_);
  for (const ZORCategoricalField* field : categorical_) d += field->numberOfValues();
  const std::int64_t in = run.inCount;
  const std::int64_t out = run.outCount;
  const std::int64_t nIn = n * in / (in + out);
  const std::int64_t needed = (10 * d) * (in + out) / in + 1;
  if (nIn < 2) return miningError(rbf::msg::kTooLittleData, n, needed);
  if (n < needed) miningWarning(rbf::msg::kTooLittleData, n, needed);

  const ZORValuePredictionParameters& p = *run.parameters;
  long m = run.minRegionSize;
  if (m == 0) m = 15;
  if (m < 2) m = 2;
  if (m > nIn) m = static_cast<long>(nIn);
  if (m != p.cvMinRegionSize) miningInformation(rbf::msg::kMinimumRegionSize, m);
  run.minRegionSize = m;

  const long l = std::max(
      2L, static_cast<long>(
              std::log10(static_cast<double>(n) / static_cast<double>(m)) / std::log10(2.0) + 1.0));
  const long h = std::max(2L, l / 2);
  const long t = std::max(2L, l / 3);
  if (run.minPasses == 0) {
    run.minPasses = t;
  } else if (run.minPasses < 2) {
    run.minPasses = 2;
    miningWarning(rbf::msg::kMinimumPassesRaised, "2");
  }
  long& passes = run.maxPasses;
  long& centres = run.maxCentres;
  if (passes == 0 && centres == 0) {
    const long chosen = run.accuracy == 0.0 ? h : l;
    passes = chosen;
    centres = static_cast<long>(std::pow(2.0, static_cast<double>(chosen)));
  } else if (passes == 0) {
    passes = l;
  } else if (centres == 0) {
    centres = static_cast<long>(std::pow(2.0, static_cast<double>(l)));
  }
  if (static_cast<double>(centres) < std::pow(2.0, static_cast<double>(run.minPasses - 1))) {
    run.minPasses = static_cast<long>(std::log10(static_cast<double>(centres)) / std::log10(2.0));
    miningWarning(rbf::msg::kMinimumPassesLowered,
                  static_cast<long>(std::pow(2.0, static_cast<double>(run.minPasses))),
                  run.minPasses);
  }
  if (passes < run.minPasses) {
    passes = run.minPasses;
    miningWarning(rbf::msg::kMaximumPassesRaised, passes);
  }
  return kDone;
}

ReturnCode ZORRBFModel::readResultStatistics() {
  ZORRBFRunState& run = *run_;
  startPhase(rbf::msg::kPhaseReadingModel);
  ReturnCode code = kDone;
  auto result = std::make_unique<ZORDPredictionResult>(code, run.parameters->pcvInputResultFile);
  // The run reports the reader's message, which names the file where the file itself fails and
  // the element and what it holds where the document does; 3226 names the file where nothing
  // said why.
  if (code < 0) {
    if (ZORMsg::getInstance().pending().severity <= kError) return code;
    return miningError(rbf::msg::kModelNotRead, run.parameters->pcvInputResultFile);
  }
  const FieldList fields = run.current->getFields(run.activeNames);
  if (run.isTest()) {
    if (code = result->checkPredictedField(*run.predicted); code < 0) return code;
  }
  FieldList discrete;
  NumericFieldList continuous;
  if (code = result->checkFieldsForApplication(fields, discrete, continuous); code < 0) {
    return code;
  }
  categorical_.clear();
  discreteNumeric_.clear();
  for (ZORField* field : discrete) {
    if (field->isCategorical()) {
      categorical_.push_back(field->asCategorical());
    } else {
      discreteNumeric_.push_back(field->asNumeric());
    }
  }
  continuous_ = continuous;
  if (run.isTest()) {
    ZORField& target = *run.predicted;
    ZORContinuousStatistics& errors = errorField_->continuousStatistics();
    if (target.isCategorical()) {
      errors = ZORContinuousStatistics(20, -1.0, 1.0);
      targetMinimum_ = 0.0;
      targetMaximum_ = 1.0;
      numberOfPredictedValues_ = result->getNumberOfPredictedValues();
    } else {
      // The errors are spread as in training: over the valid range of a continuous target, over
      // the values of a discrete one.
      const ZORNumericField::NumericStats stats = target.asNumeric()->numericStats();
      double r = stats.maximum - stats.minimum;
      if (target.isContinuous()) {
        ZORContinuousStatistics valid = target.continuousStatistics();
        valid.makeAbsoluteLimits();
        r = valid.getUpperValidLimit() - valid.getLowerValidLimit();
      }
      errors = ZORContinuousStatistics(20, -0.5 * r, 0.5 * r);
      targetMinimum_ = stats.minimum;
      targetMaximum_ = stats.maximum;
    }
  }
  offset_ = result->getOffset();
  if (!outlierTreatmentGiven_ || useMode_ == RBFUseMode::kApplication) {
    outlierTreatment_ = result->getOutlierTreatment();
  }
  predictedValues_ = result->getPredictedValues();
  loadedResult_ = std::move(result);
  return code;
}

}  // namespace zor
