// What the training runs of the neural engines do with their agents: the training pipeline, the
// outlier option, the statistics result, the statistics pass, and the saved stream appended to a
// result file.

#include "engines/neural/agent.h"

#include <cmath>
#include <ctime>
#include <fstream>

#include "anacore/data/statistics_filter.h"
#include "anacore/messages/messages.h"
#include "engines/neural/neural_model.h"
#include "engines/neural/normalize_filter.h"
#include "engines/neural/training/messages.h"

namespace zor {

namespace tmsg = neural::training::msg;

namespace {

// The normalisation divides by the distances of the lowest and highest value from the middle.
// Below the smallest normal double the quotient overflows, and every value of the field would
// reach the network as the same infinite or undefined number. Values whose sum, and so their mean,
// or whose distance from the mean leaves the doubles are too far apart for it; without
// normalisation their mean and spread could not be written into the result either.
ReturnCode checkNormalization(const ZORRModel& model) {
  using Fit = ZORRNormalizeDataFilter::Fit;
  // Stops at the first field that cannot be used, so the error names one field even when several
  // are affected.
  for (ZORField* field : model.inputFields) {
    if (field->isCategorical()) continue;
    ZORRNormalizedFieldParams params;
    params.field = field->asNumeric();
    ZORRNormalizeDataFilter::computeLimits(model.outlierTreatment, params);
    // Without normalisation nothing is divided, so only a middle that is not finite counts against
    // the field; values lying close together are then accepted.
    const Fit fit = model.normalize == 0
                        ? (std::isfinite(params.mid) ? Fit::kFinite : Fit::kTooFarApart)
                        : ZORRNormalizeDataFilter::fitOf(params);
    if (fit == Fit::kTooFarApart) {
      return miningError(tmsg::kTooFarApart, field->getName(), params.low, params.high);
    }
    if (fit == Fit::kTooClose) {
      return miningError(tmsg::kNotNormalizable, field->getName(), params.low, params.high,
                         params.mid);
    }
  }
  return kDone;
}

}  // namespace

// Builds the input chain of a training run and opens it. Each stage reads from the current top and
// then becomes the top itself, so the order of the blocks is the order of the chain:
// normalisation, buffer, sampling. The agent owns the stages, which refer to one another.
ReturnCode ZORRAgent::openTrainingInput(ZORField* target) {
  // The check comes before any stage is added, so a field that cannot be normalised is reported
  // before the chain changes.
  if (const ReturnCode code = checkNormalization(*myModel()); code < 0) return code;
  if (addNormalization() < 0) return kError;
  const ZORRModel& model = *myModel();
  if (!workingDirectory.empty()) {
    lookaside = std::make_unique<ZORLookasideBuffer>(*top, workingDirectory);
    if (setLABInputFields(*lookaside, model.inputFields, target) < 0) return kError;
    // The sampling filter is put on top of the buffer, so the buffer sits below the split and
    // serves both the training and the test share.
    top = lookaside.get();
  }
  // With an outFraction of 0 no filter is made, and sampleFilter stays as it was; users of it test
  // the pointer.
  if (outFraction > 0) {
    sampleFilter = std::make_unique<ZORInSampleFilter>(*top);
    if (sampleFilter->setSampleAlternate(inFraction, outFraction) < 0) return kError;
    top = sampleFilter.get();
  }
  return top->open();
}

void ZORRAgent::optionalOutlierTreatment(std::string_view optionText) {
  const std::string_view text = optionText;
  const std::size_t at = text.find("-outliers");
  if (at == std::string_view::npos) return;
  std::string_view value = text.substr(at + std::string_view("-outliers").size());
  // When only blanks follow the option, find_first_not_of gives npos; the minimum limits the cut
  // to the length and leaves an empty value, which then matches no word.
  value.remove_prefix(std::min(value.find_first_not_of(" \t\r\n"), value.size()));
  const std::pair<std::string_view, ZOR_OutlierTreatment> choices[] = {
      {"MissingValues", ZOR_OutlierTreatment::kMissingValues},
      {"MinMax", ZOR_OutlierTreatment::kMinMax},
      {"ValidValues", ZOR_OutlierTreatment::kValidValues},
  };
  for (const auto& [word, treatment] : choices) {
    // Only the start is compared, because the value still holds the rest of the option text:
    // "-outliers MinMax -allPasses" leaves "MinMax -allPasses" here.
    if (value.starts_with(word)) {
      myModel()->outlierTreatment = treatment;
      return;
    }
  }
  // An unknown or absent word is only a warning; the treatment the model already has stays in
  // force.
  miningWarning(tmsg::kBadOutlierTreatment, text.substr(at));
}

// Sorts the fields into a numeric and a categorical list for the result. Each list has a list of
// usages matched to it by position, so a field and its usage must always be added together.
ReturnCode ZORRAgent::initializeStatsResult(ZORDBasicDescrStatsResult& result,
                                            const NumericFieldList& continuous,
                                            const FieldList& discrete,
                                            const FieldList& supplementary, ZORField* target,
                                            long targetUsage) {
  NumericFieldList numeric(continuous.begin(), continuous.end());
  std::vector<long> numericUsage(numeric.size(), usage::kActive);
  FieldList categorical(discrete.begin(), discrete.end());
  std::vector<long> categoricalUsage(categorical.size(), usage::kActive);
  const auto add = [&](ZORField* field, long indicator) {
    // The field type decides, not whether the field holds numbers: a numeric field of any type but
    // continuous goes to the categorical list.
    if (field->getFieldType() == ZOR_FieldType::kContinuous) {
      numeric.push_back(field->asNumeric());
      numericUsage.push_back(indicator);
    } else {
      categorical.push_back(field);
      categoricalUsage.push_back(indicator);
    }
  };
  for (ZORField* field : supplementary) add(field, usage::kSupplementary);
  if (target != nullptr) add(target, targetUsage);
  return result.initialize(std::move(numeric), std::move(categorical), std::move(numericUsage),
                           std::move(categoricalUsage));
}

FieldList ZORRAgent::concatContDiscr(const NumericFieldList& continuous,
                                     const FieldList& discrete) {
  FieldList fields(continuous.begin(), continuous.end());
  fields.insert(fields.end(), discrete.begin(), discrete.end());
  return fields;
}

ReturnCode ZORRAgent::setLABInputFields(ZORLookasideBuffer& buffer, const FieldList& fields,
                                        ZORField* outField) {
  // The target is added to a copy, so the model's own list keeps only the inputs.
  FieldList kept = fields;
  if (outField != nullptr) kept.push_back(outField);
  return buffer.setInputBufferFields(std::move(kept));
}

ReturnCode ZORRAgent::appendToFile(const std::string& path) const {
  // Append mode leaves the result section already in the file untouched, and binary mode keeps
  // line ends from being translated.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  const bool saved = out && save(out) == 1;
  // Closing before the test matters: buffered bytes are written only now, and a failed write, as
  // on a full disk, shows in the stream state afterwards.
  out.close();
  if (saved && out) return kDone;
  return miningError(tmsg::kAgentNotAppended, path);
}

void ZORRAgent::pause(int seconds) {
  // With 0 seconds the end is already reached and the loop does not run.
  const std::time_t end = std::time(nullptr) + seconds;
  while (std::time(nullptr) < end) {
  }
}

// Returns the number of records, or -1 on failure. On success the input is rewound, ready for the
// next reader.
long ZORRAgent::computeStatistics(ZORDataInput& input, const NameList& statisticsFields) {
  ZORMsg::trace(ZOR_Component::kMining, 1, neural::msg::kTrace, "Import - computeStatistics()");
  ZORInStatisticsFilter statistics(input);
  statistics.setWithStatistics(statisticsFields);
  if (statistics.open() < 0) return -1;
  long count = 0;
  while (statistics.getNextRecord()) ++count;
  // getNextRecord ends the loop both at the end of the data and on an error; failed() tells the
  // two apart.
  if (statistics.failed() || statistics.rewind() < 0) return -1;
  // A second pass runs only when the statistics ask for it. The count from the first pass serves
  // as the total for its progress.
  if (!statistics.isComplete()) {
    // For 250 records progress is reported every 25; for fewer than 10 the quotient is 0 and is
    // raised to 1, since a modulo by 0 is undefined.
    const long step = std::max(count / 10, 1L);
    for (long read = 1; statistics.getNextRecord(); ++read) {
      if (read % step == 0) {
        ZORMsg::updateStatusProgress(static_cast<double>(read) / static_cast<double>(count));
      }
    }
    if (statistics.failed() || statistics.rewind() < 0) return -1;
  }
  return count;
}

}  // namespace zor
