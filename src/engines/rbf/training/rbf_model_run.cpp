// The mining-run half of the RBF model: set-up, pre-pass, field screening, training defaults and
// the reading of a model for test and application runs.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "engines/rbf/messages.h"
#include "engines/rbf/radial_function.h"
#include "engines/rbf/rbf_model.h"
#include "engines/rbf/region_model.h"
#include "engines/rbf/training/messages.h"
#include "engines/rbf/training/rbf_run_state.h"

namespace zor {
namespace {

// Keeps the first occurrence of each name, so the order of the fields holds, and warns for each
// name that it drops. A name found in both lists stays in `names`: "a, b, a" with others "b, c"
// become "a, b" and "c". `others` may be null.
void removeDuplicates(NameList& names, NameList* others) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size();) {
      if (names[j] == names[i]) {
        miningWarning(rbf::msg::kDuplicateName, names[j]);
        names.erase(names.begin() + static_cast<long>(j));
      } else {
        ++j;
      }
    }
    if (others == nullptr) continue;
    if (const auto found = std::ranges::find(*others, names[i]); found != others->end()) {
      miningWarning(rbf::msg::kDuplicateName, names[i]);
      others->erase(found);
    }
  }
}

// Removes the first match, which is enough once removeDuplicates has run over the list. The result
// tells the caller whether to warn.
bool removeName(NameList& names, const std::string& name) {
  const auto found = std::ranges::find(names, name);
  if (found == names.end()) return false;
  names.erase(found);
  return true;
}

}  // namespace

void ZORRBFModel::startCountedPhase(long phaseMessage, long total) {
  phaseMessage_ = phaseMessage;
  ++phaseIndex_;
  progress_ = 0.0;
  recordsDone_ = 0;
  recordsTotal_ = total;
  writeProgressIndicator();
}

// Fields are looked up at the end of the filter chain, so buildFilterChain must have run. The name
// lists must already be rid of the target, or it would be used as an input to its own prediction.
// Each list of names is split by the kind that the field has in the data.
void ZORRBFModel::retrieveFieldArrays() {
  const ZORDataInput& input = *run_->current;
  continuous_ = input.getContinuousFields(run_->activeNames);
  discreteNumeric_ = input.getDiscreteNumericFields(run_->activeNames);
  categorical_ = input.getDiscreteNonNumericFields(run_->activeNames);
  run_->supplementaryContinuous = input.getContinuousFields(run_->supplementaryNames);
  run_->supplementaryDiscreteNumeric = input.getDiscreteNumericFields(run_->supplementaryNames);
  run_->supplementaryCategorical = input.getDiscreteNonNumericFields(run_->supplementaryNames);
}

// The filters that the records pass through, in the order of the run's mode.
void ZORRBFModel::buildFilterChain(const ZORValuePredictionParameters& p) {
  ZORRBFRunState& run = *run_;
  // Each filter is built on the one before it, and run.current is the end of the chain. A training
  // run with a working directory gets the training filter, the look-aside buffer, the sample
  // filter and the statistics filter; a test run has the first and the last, an application run
  // the first alone.
  run.trainingFilter = std::make_unique<ZORRTrainingFilter>(*run.current);
  run.current = run.trainingFilter.get();
  if (useMode_ == RBFUseMode::kTraining) {
    if (!p.pcvWorkingDirectory.empty()) {
      run.lookaside = std::make_unique<ZORLookasideBuffer>(*run.current, p.pcvWorkingDirectory);
      run.current = run.lookaside.get();
    }
    run.inSample = std::make_unique<ZORInSampleFilter>(*run.current);
    run.current = run.inSample.get();
  }
  if (useMode_ != RBFUseMode::kApplication) {
    run.statistics = std::make_unique<ZORInStatisticsFilter>(*run.current);
    NameList described;
    if (useMode_ == RBFUseMode::kTraining) {
      described = run.activeNames;
      described.insert(described.end(), run.supplementaryNames.begin(),
                       run.supplementaryNames.end());
    }
    described.push_back(p.pcvPredictedField);
    run.statistics->setWithStatistics(described);
    run.current = run.statistics.get();
  }
  // These two stay outside the chain, as run.current does not move to them. The sort filter is
  // built on the field, so the field has to be made first.
  if (computeQuantiles_) {
    run.quantileField = std::make_unique<ZORNumericField>("<Quantile>");
    run.sortFilter = std::make_unique<ZOROutSortFilter>(*run.quantileField);
  }
}

namespace {

// The limits are counts of 32 bits. Below its range a count is raised or replaced as the defaults
// say, except the maximum number of centres: the fewest passes are derived from its logarithm.
ReturnCode checkQuantiles(const std::vector<double>& q, const char* setting) {
  // A NaN is refused because both range comparisons are false for it. Equal neighbours pass and a
  // fall does not: 5, 50, 50 is accepted, while 50, 5 reports the 5. An empty list passes.
  for (std::size_t i = 0; i < q.size(); ++i) {
    if (!(q[i] >= 0.0 && q[i] <= 100.0) || (i > 0 && q[i] < q[i - 1])) {
      return miningError(rbf::msg::kSettingOutOfRange, setting, q[i],
                         "percentages from 0 to 100 in ascending order");
    }
  }
  return kDone;
}

ReturnCode checkTrainingLimits(const ZORValuePredictionParameters& p,
                               const std::string& quantileOption) {
  constexpr long kLargest = 2147483647;
  // LONG_MIN as the lowest value means no lower limit. Zero and negative counts then pass here and
  // are dealt with later, as setTrainingLimits does for the two sample sizes.
  const struct {
    const char* name;
    long value;
    long lowest;
    const char* range;
  } limits[] = {
      {"MaxNumberOfCenters", p.cvMaxNumberOfCenters, 0,
       "0, to let the run choose, or a whole number up to 2147483647"},
      {"MaxNumberOfPasses", p.cvMaxNumberOfPasses, LONG_MIN, "a whole number up to 2147483647"},
      {"MinNumberOfPasses", p.cvMinNumberOfPasses, LONG_MIN, "a whole number up to 2147483647"},
      {"MinRegionSize", p.cvMinRegionSize, LONG_MIN, "a whole number up to 2147483647"},
      {"InSample", p.cvInFraction, LONG_MIN, "a whole number up to 2147483647"},
      {"OutOfSample", p.cvOutFraction, LONG_MIN, "a whole number up to 2147483647"},
  };
  for (const auto& limit : limits) {
    if (limit.value < limit.lowest || limit.value > kLargest) {
      return miningError(rbf::msg::kSettingOutOfRange, limit.name, limit.value, limit.range);
    }
  }
  if (!p.cvComputeQuantiles) return kDone;
  // Each quantile is a percentage, and each interval between two lies above the one before. The
  // option -quantiles gives them in place of the setting.
  if (!quantileOption.empty()) {
    return checkQuantiles(ZORRegionModel::quantileLabelsOf(quantileOption), "-quantiles");
  }
  return checkQuantiles(p.pcvQuantileLimits, "QuantileLimits");
}

}  // namespace

// The accuracy, limits and sample sizes of a training run.
ReturnCode ZORRBFModel::setTrainingLimits(const ZORValuePredictionParameters& p) {
  ZORRBFRunState& run = *run_;
  if (const ReturnCode code = checkTrainingLimits(p, quantileOption_); code < 0) return code;
  // This overwrites an accuracy that parseOptions may have stored, which makes the setting the one
  // that counts in training.
  run.accuracy = p.cvAccuracy;
  run.minRegionSize = p.cvMinRegionSize;
  run.maxPasses = p.cvMaxNumberOfPasses;
  run.minPasses = p.cvMinNumberOfPasses;
  run.maxCentres = p.cvMaxNumberOfCenters;
  const long in = p.cvInFraction;
  const long out = p.cvOutFraction;
  // Integer division cuts the ratio: 109 to 10 counts as 10 and is kept, while 110 to 10 gives 11
  // and falls back to 200 and 100. The tests for positive values come first and keep the divisors
  // from being 0.
  if (in > 0 && out > 0 && in / out <= 10 && out / in <= 10) {
    run.inCount = in;
    run.outCount = out;
  } else {
    run.inCount = 200;
    run.outCount = 100;
    if (in > 0 && out > 0) {
      miningWarning(in / out > 10 ? rbf::msg::kInSampleTooLarge : rbf::msg::kOutSampleTooLarge,
                    "200", "100");
    }
  }
  // The buffer chooses its columns from the field arrays and the target, so initialize fetches
  // those before it calls this method.
  if (run.lookaside != nullptr) {
    if (const ReturnCode code = initLookAsideBuffer(); code < 0) return code;
  }
  if (const ReturnCode code = run.inSample->setSampleAlternate(run.inCount, run.outCount);
      code < 0) {
    return code;
  }

  return kDone;
}

ReturnCode ZORRBFModel::initialize(const ZORValuePredictionParameters& p) {
  offset_ = 0.0;
  errorField_ = std::make_unique<ZORNumericField>("<Error>", ZOR_FieldType::kContinuous);
  run_ = std::make_shared<ZORRBFRunState>();
  ZORRBFRunState& run = *run_;
  // Only the address is kept, so the caller's parameters must live as long as the run reads them;
  // initLookAsideBuffer does so through this pointer.
  run.parameters = &p;
  traceThreshold_ = p.pcvTraceLevel;
  useMode_ = static_cast<RBFUseMode>(p.cvUseMode);
  run.activeNames = p.pcvActiveFields;
  run.supplementaryNames = p.pcvSupplementaryFields;
  if (useMode_ == RBFUseMode::kApplication && p.pcvOutputFields.empty()) {
    return miningError(rbf::msg::kNoOutputFields);
  }
  run.produceGainsChart = p.cvProduceGainChart;
  computeQuantiles_ = p.cvComputeQuantiles;
  if (computeQuantiles_) quantileLimits_ = p.pcvQuantileLimits;
  run.dataSource = run.current = p.pcvDataSourceInput;

  buildFilterChain(p);
  ZORHRTrace(1, ZOR_Component::kMining, rbf::msg::kPreparingModel, traceThreshold_);

  // The names have to be settled before retrieveFieldArrays turns them into fields. The active
  // list goes first, so a field named in both lists stays an input.
  removeDuplicates(run.activeNames, &run.supplementaryNames);
  removeDuplicates(run.supplementaryNames, nullptr);
  if (useMode_ != RBFUseMode::kApplication) {
    // The target is taken out of both lists, with a warning, so that the model does not learn from
    // the value it has to predict.
    if (removeName(run.activeNames, p.pcvPredictedField)) {
      miningWarning(rbf::msg::kTargetAmongActive, p.pcvPredictedField);
    }
    if (removeName(run.supplementaryNames, p.pcvPredictedField)) {
      miningWarning(rbf::msg::kTargetAmongSupplementary, p.pcvPredictedField);
    }
  }
  run.trainingFilter->initialize(this);
  retrieveFieldArrays();

  if (useMode_ != RBFUseMode::kApplication) {
    run.predicted = run.current->getField(p.pcvPredictedField);
    if (run.predicted == nullptr)
      return miningError(rbf::msg::kTargetWithoutValues, p.pcvPredictedField);
    // In training a categorical target counts as one predicted value unless the settings list
    // some; the listed values then become its range. With "yes" and "no" listed the count is 2.
    if (ZORCategoricalField* target = run.predicted->asCategorical();
        target != nullptr && useMode_ == RBFUseMode::kTraining) {
      numberOfPredictedValues_ = 1;
      if (!p.pcvPredictedValues.empty()) {
        numberOfPredictedValues_ = std::ssize(p.pcvPredictedValues);
        target->setValueRange(p.pcvPredictedValues);
        predictedValues_ = p.pcvPredictedValues;
      }
    }
    parseOptions(p.pcvOptions);
  } else if (!words(p.pcvOptions).empty()) {
    miningWarning(rbf::msg::kOptionNotUsed, trim(p.pcvOptions));
  }
  if (useMode_ == RBFUseMode::kTraining) {
    if (const ReturnCode code = setTrainingLimits(p); code < 0) return code;
  }
  // The list holds the continuous inputs, the continuous supplementary fields and the target when
  // it is continuous. Discrete fields do not enter it.
  run.outlierMarked = continuous_;
  run.outlierMarked.insert(run.outlierMarked.end(), run.supplementaryContinuous.begin(),
                           run.supplementaryContinuous.end());
  if (run.predicted != nullptr && run.predicted->isContinuous()) {
    run.outlierMarked.push_back(run.predicted->asNumeric());
  }
  return kDone;
}

// The options are found anywhere in the text, as the run has always read them. A word that none
// of them takes is reported, and so is NORMALIZED_ERROR=: a training run takes its accuracy from
// the setting Accuracy, and a test has no use for one. A test keeps the quantiles of its model.
void ZORRBFModel::parseOptions(const std::string& options) {
  if (words(options).empty()) return;
  const std::string_view text(options);
  std::string unused;
  const auto report = [&unused](std::string_view word) {
    unused += unused.empty() ? "" : " ";
    unused += word;
  };
  if (const auto at = options.find("NORMALIZED_ERROR="); at != std::string::npos) {
    const std::string_view rest = text.substr(at + 17);
    const auto end = rest.find_first_of(" \t");
    // When the value closes the text, `end` is npos and the rest is taken whole. A value that is
    // no number leaves the accuracy as it was.
    if (const auto value = zorStringToRealC(rest.substr(0, end))) run_->accuracy = *value;
  }
  const auto quantilesAt = options.find("-quantiles ");
  const std::string_view head = text.substr(0, quantilesAt);
  // The place of the keyword that decides the outlier treatment, if any.
  std::size_t keywordAt = std::string::npos;
  if (const auto at = options.find("-outliers"); at != std::string::npos) {
    const std::string_view rest = text.substr(at + 9);
    const std::pair<std::string_view, ZOR_OutlierTreatment> keywords[] = {
        {"MissingValues", ZOR_OutlierTreatment::kMissingValues},
        {"MinMax", ZOR_OutlierTreatment::kMinMax},
        {"ValidValues", ZOR_OutlierTreatment::kValidValues}};
    outlierTreatment_ = ZOR_OutlierTreatment::kValidValues;
    // The order of this table decides, not the order in the text: "-outliers MinMax MissingValues"
    // selects MissingValues. Without a keyword the treatment is kValidValues, but it is not marked
    // as given.
    for (const auto& [keyword, treatment] : keywords) {
      if (const auto found = rest.find(keyword); found != std::string_view::npos) {
        outlierTreatment_ = treatment;
        outlierTreatmentGiven_ = true;
        keywordAt = at + 9 + found;
        break;
      }
    }
  }
  for (const std::string_view word : words(head)) {
    // The words are views into the same text, so the pointer difference is the word's position. In
    // "-outliers MinMax -x" the keyword lies at 10, so the word that covers 10 to 15 is taken and
    // "-x" is reported. Without a keyword the position is npos, which falls in no word.
    const auto start = static_cast<std::size_t>(word.data() - text.data());
    const bool holdsKeyword = keywordAt >= start && keywordAt < start + word.size();
    if (word != "-outliers" && !holdsKeyword) report(word);
  }
  if (quantilesAt != std::string::npos) {
    // The option takes the whole rest of the text, which is why the word check above covers only
    // the part before it.
    quantileOption_ = options.substr(quantilesAt + 11);
    if (useMode_ == RBFUseMode::kTest) {
      miningWarning(rbf::msg::kQuantileOptionOfTest, trim(quantileOption_));
      quantileOption_.clear();
    }
  }
  if (!unused.empty()) miningWarning(rbf::msg::kOptionNotUsed, unused);
}

// The buffer keeps, kind by kind, the inputs, the supplementary fields, the target and the columns
// that the output copies: the passes after the first read no others.
ReturnCode ZORRBFModel::initLookAsideBuffer() {
  const ZORRBFRunState& run = *run_;
  const ZORDataInput& input = *run.current;
  const NameList& outputs = run.parameters->pcvOutputFields;
  // The target is added without a search because initialize has removed its name from the inputs
  // and supplementary fields. An output column is added only when no kept field has its name, so a
  // column that is both input and output is buffered once.
  const auto complete = [&run](FieldList kept, const auto& outputsOfKind, bool targetOfKind) {
    if (targetOfKind) kept.push_back(run.predicted);
    for (ZORField* field : outputsOfKind) {
      if (std::ranges::find(kept, field->getName(), &ZORField::getName) == kept.end()) {
        kept.push_back(field);
      }
    }
    return kept;
  };
  const ZORField* target = run.predicted;
  const bool continuousTarget = target != nullptr && target->isContinuous();
  const bool categoricalTarget = target != nullptr && target->isCategorical();
  const FieldList discreteNumeric =
      complete(concatFields(discreteNumeric_, run.supplementaryDiscreteNumeric),
               input.getDiscreteNumericFields(outputs),
               target != nullptr && !continuousTarget && !categoricalTarget);
  const FieldList continuous = complete(concatFields(continuous_, run.supplementaryContinuous),
                                        input.getContinuousFields(outputs), continuousTarget);
  const FieldList categorical =
      complete(concatFields(categorical_, run.supplementaryCategorical),
               input.getDiscreteNonNumericFields(outputs), categoricalTarget);
  return run_->lookaside->setInputBufferFields(
      concatFields(discreteNumeric, continuous, categorical));
}

ReturnCode ZORRBFModel::openDataCursor() {
  ZORRBFRunState& run = *run_;
  ReturnCode code = run.current->open();
  if (code != kDone || useMode_ != RBFUseMode::kTraining) return code;
  // The size is asked for while getAll is on, so that it covers the whole input and not just the
  // sample. The switch has to go back off before records are read for training.
  run.inSample->getAll(true);
  long size = run.current->getInputSize();
  run.inSample->getAll(false);
  if (size == 0) return miningError(rbf::msg::kNoRecords);
  recordsTotal_ = size;
  if (run.inCount + run.outCount <= size) return code;
  if (size == ZORDataInput::kUnknownSize) {
    miningInformation(rbf::msg::kSizeUnknown);
    size = 12;
  }
  // The proportion of the two parts is kept. With 200 and 100 wanted and 90 records, 200 * 90 /
  // 300 gives 60 and leaves 30; an unknown size counted as 12 gives 8 and 4. The in-sample part
  // gets at least one record, so a single record gives 1 and 0.
  const long in = run.inCount * size / (run.inCount + run.outCount);
  run.inCount = std::max(in, 1L);
  run.outCount = std::max(size - run.inCount, 0L);
  miningInformation(rbf::msg::kSampleShrunk, run.inCount, run.outCount);
  // The sample sizes change while the input is closed, and it is opened again so that reading
  // starts with the new ones.
  run.current->close();
  if (code = run.inSample->setSampleAlternate(run.inCount, run.outCount); code < 0) return code;
  return run.current->open();
}

// Gives 0 while reading can go on, 1 at the end of the data and 2 after a failure, for which the
// message is issued here. The end of the data is the normal way out of a read loop and has no
// message. A null input stands for the end of the run's filter chain.
int ZORRBFModel::checkReadCondition(const ZORDataInput* input) const {
  const ZORDataInput& from = input != nullptr ? *input : *run_->current;
  switch (from.getState()) {
    case ZORDataInput::State::kEndOfData:
      return 1;
    case ZORDataInput::State::kReadError:
      miningError(rbf::msg::kReadError);
      return 2;
    case ZORDataInput::State::kClosed:
      miningError(rbf::msg::kInputClosed);
      return 2;
    default:
      return 0;
  }
}

}  // namespace zor
