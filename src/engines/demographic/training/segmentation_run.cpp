// The mining run of the demographic clustering: its settings, the statistics of its data, and the
// moving of records between segments from pass to pass.
#include <algorithm>
#include <cmath>

#include "anabase/statistic_model.h"
#include "anacore/messages/message_service.h"
#include "engines/demographic/messages.h"
#include "engines/demographic/training/demographic_run.h"
#include "engines/demographic/weighting.h"

namespace zor {
namespace {

namespace dmsg = demographic::msg;

// Later unusable records are still counted, but no longer reported one by one.
constexpr long kReportedUnusableRecords = 10;

template <typename List>
bool holds(const List& fields, const std::string& name) {
  return std::ranges::any_of(fields, [&](const auto* field) { return field->getName() == name; });
}

// Removes the entries of `list` at the positions that `keep` does not keep.
template <typename T>
void keepOnly(std::vector<T>& list, const std::vector<bool>& keep) {
  std::vector<T> kept;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // An entry beyond the end of `keep` stays. A list shorter than `keep` is fine too, so settings
    // given for only some of the fields can be passed: with keep = {yes, no, yes}, a list of two
    // entries keeps its first. Moving the entries lets this work for lists of unique_ptr as well.
    if (i >= keep.size() || keep[i]) kept.push_back(std::move(list[i]));
  }
  list = std::move(kept);
}

// The name of the active field that the settings' entry k is given for.
std::string settingField(const ZORDemoClusteringParameters& parameters, std::size_t k) {
  // An entry beyond the active fields has no name and is called by its position counted from 1, so
  // k = 7 becomes "8".
  return k < parameters.pcvActiveFields.size() ? parameters.pcvActiveFields[k]
                                               : std::to_string(k + 1);
}

// The settings that a run cannot be made with: a negative maximum, or a weight, weighting type or
// width unit outside the values that the votes can carry.
ReturnCode checkSettings(const ZORDemoClusteringParameters& parameters) {
  // Zero is allowed for both maximums, as it stands for the default. These checks must come before
  // takeMiningSettings, which casts the types and width units to their enums without looking at
  // them.
  if (parameters.cvMaxNumberOfClusters < 0) {
    return miningError(dmsg::kNegativeMaximum, parameters.cvMaxNumberOfClusters, "clusters");
  }
  if (parameters.cvMaxNumberOfPasses < 0) {
    return miningError(dmsg::kNegativeMaximum, parameters.cvMaxNumberOfPasses, "passes");
  }
  for (std::size_t k = 0; k < parameters.pcvFieldWeights.size(); ++k) {
    if (const double w = parameters.pcvFieldWeights[k]; !isUsableFieldWeight(w)) {
      return miningError(dmsg::kBadFieldWeight, w, settingField(parameters, k));
    }
  }
  for (std::size_t k = 0; k < parameters.pcvWeightingFlags.size(); ++k) {
    // The test takes the whole span from the first to the last enumerator, so an enumerator added
    // outside these two needs a change here.
    if (const long type = parameters.pcvWeightingFlags[k];
        type < static_cast<long>(ZOR_WeightingType::kNone) ||
        type > static_cast<long>(ZOR_WeightingType::kSingleWeightByValues)) {
      return miningError(dmsg::kBadWeightingType, type, settingField(parameters, k));
    }
  }
  for (std::size_t k = 0; k < parameters.pcvWidthUnits.size(); ++k) {
    if (const long unit = parameters.pcvWidthUnits[k];
        unit < static_cast<long>(ZOR_WidthUnit::kAbsolute) ||
        unit > static_cast<long>(ZOR_WidthUnit::kRanges)) {
      return miningError(dmsg::kBadWidthUnit, unit, settingField(parameters, k));
    }
  }
  return kDone;
}

// The statistics of a continuous field whose values add up, or spread, beyond the doubles have no
// mean, spread or histogram, and the result would hold no number for them.
ReturnCode checkSumsAndRanges(const NumericFieldList& fields) {
  for (const ZORNumericField* field : fields) {
    const ZORContinuousStatistics& stats = field->continuousStatistics();
    // Without values there is no lowest or highest to judge.
    if (stats.getNumberOfValues() == 0) continue;
    const double lowest = stats.getLowestValue(), highest = stats.getHighestValue();
    // Two finite limits can still have an infinite range: -1.5e308 and 1.5e308 are 3e308 apart,
    // which is more than a double holds.
    if (!std::isfinite(stats.getMean()) || !std::isfinite(highest - lowest)) {
      return miningError(dmsg::kValuesBeyondNumbers, field->getName(), lowest, highest);
    }
  }
  return kDone;
}

// The lowest and highest value of a numeric field: of its range when it is discrete.
std::pair<double, double> valueLimits(const ZORNumericField& field, bool discrete) {
  if (!discrete) {
    return {field.continuousStatistics().getLowestValue(),
            field.continuousStatistics().getHighestValue()};
  }
  const auto& values = field.getNumericRange();
  // An empty range gives the limits 0 and 0, and so a range of 0, for which
  // buildDistanceUnitArrays turns to the standard deviation.
  if (values.empty()) return {0.0, 0.0};
  const auto [lowest, highest] = std::ranges::minmax_element(values);
  return {*lowest, *highest};
}

// A unit of the user's own, counted in the field's standard deviations or ranges, is named as it
// was given, with what one of those is.
ReturnCode givenUnitOutOfRange(const std::string& field, double given, const char* counts,
                               double spread, double unit) {
  // A unit that is finite, but still unusable, is shown as a number; an infinite or undefined one
  // has no figure to show and is put in words.
  if (std::isfinite(unit)) {
    return miningError(dmsg::kGivenUnitOutOfRange, field, given, counts, spread, unit);
  }
  return miningError(dmsg::kGivenUnitOutOfRange, field, given, counts, spread,
                     "more than a number holds");
}

}  // namespace

ZORSSegmentationModel::ZORSSegmentationModel(const ZORDemoClusteringParameters& parameters,
                                             ReturnCode& rc)
    : ivUseMode(parameters.cvUseMode) {
  // The steps build on each other: settings, data chain, statistics, similarity matrices, weights,
  // global segment. A negative rc means that construction stopped at that point, so the caller
  // must look at rc before using the model. Warnings are merged into rc and the work goes on.
  rc = kDone;
  mining_ = {new MiningState, &MiningState::release};
  MiningState& m = *mining_;
  reportPhase(dmsg::kPhaseStarting, 1);
  ZORMsg::updateStatusQuality(dmsg::kQualityCondorcet, 0.0);

  if (rc = checkSettings(parameters); rc < 0) return;
  takeMiningSettings(parameters);
  ivSimilarityThreshold = parameters.cvSimilarityThreshold;
  // Written as a negated range test so that a NaN is refused along with 0, 1 and all values
  // outside them.
  if (!(ivSimilarityThreshold > 0.0 && ivSimilarityThreshold < 1.0)) {
    rc = miningWarning(dmsg::kBadSimilarityThreshold, ivSimilarityThreshold);
    ivSimilarityThreshold = 0.5;
  }
  if (ivUseMode == ZOR_UseMode::kApplication && !m.suppNames.empty()) {
    m.suppNames.clear();
    rc = mergeCodes(rc, miningWarning(dmsg::kNoSupplementaryInApply));
  }
  rc = mergeCodes(rc, eliminateDuplicateFields());
  // Built after the duplicates are gone, so that the statistics meet each field once.
  m.allNames = m.activeNames;
  m.allNames.insert(m.allNames.end(), m.suppNames.begin(), m.suppNames.end());

  // Application runs, and training runs with this option, make do with one pass. For the others
  // the working directory decides whether records can be moved between segments or the segments
  // are filled anew.
  if (ivUseMode != ZOR_UseMode::kTraining || m.options == "VERSION_1_SCORING") {
    ivRunKind = kOnePass;
  } else {
    ivRunKind = m.workingDirectory.empty() ? kRecordsCountedAnew : kRecordsKeepSegments;
  }
  // Zero stands for 10000 passes in training and, below, for 100 clusters. Outside training there
  // is one pass whatever the setting says.
  ivMaxPasses = ivUseMode == ZOR_UseMode::kTraining
                    ? (parameters.cvMaxNumberOfPasses == 0 ? 10000 : parameters.cvMaxNumberOfPasses)
                    : 1;
  ivMaxClusters = parameters.cvMaxNumberOfClusters == 0 ? 100 : parameters.cvMaxNumberOfClusters;
  // From percent to a fraction: 2.5 becomes 0.025, and 0 becomes 0.01. isAccurateEnough compares
  // the relative gain of a pass with it.
  ivAccuracy = (parameters.cvAccuracy == 0.0 ? 1.0 : parameters.cvAccuracy) * 0.01;
  // Has to follow eliminateDuplicateFields, so that the weight of a dropped copy does not switch
  // weighting on.
  chooseWeighting();
  if (m.dataSource == nullptr) {
    rc = kError;
    return;
  }
  if (const ReturnCode code = initOutputFields(parameters, *m.dataSource); code < 0) {
    rc = code;
    return;
  }
  // The maximum may be very large, so no more than 100 places are set aside; the list still grows
  // beyond that.
  ivSegments.reserve(std::min(ivMaxClusters, 100L));
  calculateScoreBuckets();
  // The buffer needs the list of fields before the statistics are read, hence the early
  // retrieveFields. It must also exist before the filter is added, because the filter wraps
  // whatever input is current: the filter then reads the buffer, and the buffer the data source.
  if (ivRunKind == kRecordsKeepSegments) {
    retrieveFields();
    if (const ReturnCode code = initLookAsideBuffer(); code < 0) {
      rc = code;
      return;
    }
  }
  addInStatisticFilter();
  // The statistics come either from the data or from an earlier result, and all that follows needs
  // them.
  if (const ReturnCode code = parameters.pcvInputResultFile.empty()
                                  ? runStatistics()
                                  : readInputResult(parameters.pcvInputResultFile);
      code < 0) {
    rc = code;
    return;
  } else {
    rc = mergeCodes(rc, code);
  }
  if (ivUseMode == ZOR_UseMode::kTraining) {
    // For an application run with an input result, readInputResult has set these things up
    // already. In training the order matters: the mappings overwrite entries of the calculated
    // matrices, and the value weights need the weighting types that buildWeightingArrays fills in.
    ivCatMatrixFlags.assign(ivActiveCatFields.size(), 0);
    calculateSimilarityMatrices();
    if (const ReturnCode code = doValueMapping(); code < 0) {
      rc = code;
      return;
    }
    if (rc = mergeCodes(rc, buildWeightingArrays()); rc < 0) return;
    if (ivValueWeighting) calculateValueWeights();
  }
  constructGlobalSegment();
  double S = 0.0, T = 0.0;
  ivGlobalSegment->calculateCondorcet(S, T);
  if (ivRunKind == kRecordsKeepSegments) {
    // The one buffer column that the run itself writes: the number of the record's segment, or -2
    // for none. assignRecord reads it in the next pass to learn which segment the record has to
    // leave.
    m.bufferField = std::make_unique<ZORNumericField>("");
    rc = mergeCodes(rc, m.buffer->setUpdatableBufferFields({m.bufferField.get()}));
  }
}

void ZORSSegmentationModel::takeMiningSettings(const ZORDemoClusteringParameters& parameters) {
  MiningState& m = *mining_;
  m.dataSource = parameters.pcvDataSourceInput;
  // The input starts as the plain data source; the buffer and the statistics filter are put in
  // front of it later, if they are used.
  m.dataInput = m.dataSource;
  m.outputCursor = parameters.pcvOutputCursor;
  m.options = parameters.pcvOptions;
  m.workingDirectory = parameters.pcvWorkingDirectory;
  m.settingsName = parameters.pcvSettingsName;
  m.miningSettings = parameters.pcvMiningSettings;
  m.activeNames = parameters.pcvActiveFields;
  m.suppNames = parameters.pcvSupplementaryFields;
  m.outputNames = parameters.pcvOutputFields;
  m.fieldWeights = parameters.pcvFieldWeights;
  for (long flag : parameters.pcvWeightingFlags) {
    // checkSettings has made sure that the flag is one of the enumerators.
    m.weightingTypes.push_back(static_cast<ZOR_WeightingType>(flag));
  }
  for (long unit : parameters.pcvWidthUnits) {
    m.widthUnits.push_back(static_cast<ZOR_WidthUnit>(unit));
  }
  m.distanceUnits = parameters.pcvDistanceUnits;
  m.mappings = parameters.pcvSimMatrixVmps;
  // Both this and the version are replaced when an input result is read.
  ivOutlierTreatment = parameters.cvOutlierTreatment;
  ivVersion = ZORDBasicDescrStatsResult::kCurrentVersion;
}

void ZORSSegmentationModel::chooseWeighting() {
  const MiningState& m = *mining_;
  if (ivUseMode == ZOR_UseMode::kTraining) {
    // Weights that are all 1.0 change nothing, so they count as no weighting, just as an empty
    // list does.
    ivFieldWeighting = !m.fieldWeights.empty() &&
                       !std::ranges::all_of(m.fieldWeights, [](double w) { return w == 1.0; });
    ivValueWeighting = !m.weightingTypes.empty() &&
                       !std::ranges::all_of(m.weightingTypes,
                                            [](auto t) { return t == ZOR_WeightingType::kNone; });
    if (std::ranges::any_of(m.weightingTypes, [](auto t) {
          return t == ZOR_WeightingType::kTwoWeightsByValues ||
                 t == ZOR_WeightingType::kSingleWeightByValues;
        })) {
      // The two types by values need the field weights too. With weights {1, 1} and one such type,
      // field weighting is on although the first test left it off, and each field then carries an
      // explicit weight of 1.
      ivFieldWeighting = true;
    }
  }
}

// Later copies of a name go, and with them whatever the settings give in their place.
ReturnCode ZORSSegmentationModel::eliminateDuplicateFields() {
  MiningState& m = *mining_;
  ReturnCode code = kDone;
  // One entry for each active name as given, which lines it up with the per-field settings. Names
  // a, b, a with weights 1, 2, 3 become a, b with weights 1, 2.
  std::vector<bool> keep;
  NameList active;
  for (const std::string& name : m.activeNames) {
    const bool repeated = std::ranges::find(active, name) != active.end();
    if (repeated) code = miningWarning(dmsg::kDuplicateField, name);
    keep.push_back(!repeated);
    if (!repeated) active.push_back(name);
  }
  m.activeNames = std::move(active);
  // These lists are read by position in activeNames, so they must lose the same positions as the
  // names did.
  keepOnly(m.fieldWeights, keep);
  keepOnly(m.weightingTypes, keep);
  keepOnly(m.distanceUnits, keep);
  keepOnly(m.widthUnits, keep);
  keepOnly(m.mappings, keep);
  NameList supp;
  for (const std::string& name : m.suppNames) {
    // An active field wins over a supplementary one of the same name, with a warning; a name
    // repeated among the supplementary fields is dropped without one.
    if (std::ranges::find(m.activeNames, name) != m.activeNames.end()) {
      code = miningWarning(dmsg::kDuplicateField, name);
    } else if (std::ranges::find(supp, name) == supp.end()) {
      supp.push_back(name);
    }
  }
  m.suppNames = std::move(supp);
  return code;
}

void ZORSSegmentationModel::retrieveFields() {
  const MiningState& m = *mining_;
  const ZORDataInput& input = *m.dataSource;
  // The active names are split by kind into three lists, so a field's place in its list is not its
  // place in activeNames. Settings given by active field therefore have to be found through the
  // name or by walking the names in order.
  ivActiveDiscNumFields = input.getDiscreteNumericFields(m.activeNames);
  ivActiveCatFields = input.getDiscreteNonNumericFields(m.activeNames);
  ivActiveContFields = input.getContinuousFields(m.activeNames);
  ivSuppDiscNumFields = input.getDiscreteNumericFields(m.suppNames);
  ivSuppCatFields = input.getDiscreteNonNumericFields(m.suppNames);
  ivSuppContFields = input.getContinuousFields(m.suppNames);
}

ReturnCode ZORSSegmentationModel::initLookAsideBuffer() {
  MiningState& m = *mining_;
  m.buffer = std::make_unique<ZORLookasideBuffer>(*m.dataSource, m.workingDirectory);
  // Set at once, because the output names below are looked up in the buffer and no longer in the
  // source.
  m.dataInput = m.buffer.get();
  FieldList kept = concatFields(ivActiveCatFields, ivSuppCatFields, ivActiveDiscNumFields,
                                ivSuppDiscNumFields, ivActiveContFields, ivSuppContFields);
  // The output columns go through the buffer too, categorical ones as well. A name that is no
  // field of the data, or a field that goes through already, is passed over, and the scan goes on
  // to the names after it.
  for (const std::string& name : m.outputNames) {
    ZORField* field = m.dataInput->getField(name);
    // The search in `kept` makes sure that each field goes through the buffer once, even if it is
    // both an active and an output field.
    if (field == nullptr || std::ranges::find(kept, field) != kept.end()) continue;
    kept.push_back(field);
  }
  return m.buffer->setInputBufferFields(std::move(kept));
}

void ZORSSegmentationModel::addInStatisticFilter() {
  MiningState& m = *mining_;
  m.statisticsFilter = std::make_unique<ZORInStatisticsFilter>(*m.dataInput);
  // The filter is told the active and supplementary names only; output columns are not among them
  // unless they are also one of these.
  m.statisticsFilter->setWithStatistics(m.allNames);
  m.dataInput = m.statisticsFilter.get();
}

ZORDataInput* ZORSSegmentationModel::miningInput() const {
  return mining_ ? mining_->dataInput : nullptr;
}

// The statistics of every field, then the distance units; under the increasing-buckets
// treatment the outer buckets grow before the histograms are filled.
ReturnCode ZORSSegmentationModel::runStatistics() {
  MiningState& m = *mining_;
  reportPhase(dmsg::kPhaseStatistics, 1);
  // The record count comes from the original source, while the records are read through the whole
  // chain of inputs.
  ZORBStatisticModel statistics(m.dataSource->getInputSize(), *m.dataInput, *m.statisticsFilter,
                                m.allNames, false);
  if (const ReturnCode code = statistics.runPass(1); code < 0) return code;
  retrieveFields();
  // Checked before the distance units are built, because those are made from the same ranges and
  // standard deviations.
  for (const NumericFieldList* fields : {&ivActiveContFields, &ivSuppContFields}) {
    if (const ReturnCode code = checkSumsAndRanges(*fields); code < 0) return code;
  }
  // The code is held back until the second pass is done and then returned, so a warning about a
  // unit is not lost.
  const ReturnCode units = buildDistanceUnitArrays();
  // A second pass is made only when the first one was not enough. The outer buckets have to be
  // added between the two, since the limits must stand before values are counted into them.
  if (!statistics.isLastPass()) {
    if (ivOutlierTreatment == ZOR_OutlierTreatment::kIncreasingBuckets) {
      addIncreasingBuckets(ivActiveContFields);
      addIncreasingBuckets(ivSuppContFields);
    }
    reportPhase(dmsg::kPhaseStatistics, 2);
    if (const ReturnCode code = statistics.runPass(2); code < 0) return code;
  }
  return units;
}

// The statistics come from an earlier run's result instead of a pass over the data. An application
// run also takes the result's units, weights and similarities, and its clusters as segments.
ReturnCode ZORSSegmentationModel::readInputResult(const std::string& path) {
  MiningState& m = *mining_;
  reportPhase(dmsg::kPhaseReadingModel, 1);
  auto result =
      std::make_unique<ZORDClusteringResult>(ZORV6ResultKind::kDemographicClustering, "", "");
  if (result->load(path) < 0) return resultNotRead();
  // The result must fit the present fields before anything is taken from it.
  if (const ReturnCode code = result->checkFieldsForStatistic(m.dataSource->getFields(m.allNames));
      code < 0) {
    return code;
  }
  ivVersion = result->getVersion();
  if (ivVersion <= 6.1) {
    ivOutlierTreatment = ZOR_OutlierTreatment::kMissingValues;
    miningWarning(dmsg::kOldVersion);
    // The warning is shown, but its code is not kept and nothing stays pending, so an old version
    // alone does not change what this method returns.
    ZORMsg::getInstance().clearPending();
  } else {
    ivOutlierTreatment = result->getOutlierTreatment();
  }
  // The constructor did this with the outlier treatment of the settings; the result may have
  // brought another one.
  calculateScoreBuckets();
  // There is no statistics pass here, so the filter is left out and records come straight from the
  // buffer or the source.
  m.dataInput = m.buffer ? static_cast<ZORDataInput*>(m.buffer.get()) : m.dataSource;
  retrieveFields();
  ReturnCode code = kDone;
  if (ivUseMode == ZOR_UseMode::kApplication) {
    // Units and weights come first, then the similarity matrices, the mapped similarities that
    // change them, and the value weights. The segments are built last, since their distributions
    // take up the weights and units when they are made.
    code = readUnitsAndWeights(*result, true);
    ivCatMatrixFlags.assign(ivActiveCatFields.size(), 0);
    calculateSimilarityMatrices();
    if (const ReturnCode checked = readValueMapping(*result); checked < 0) return checked;
    if (ivValueWeighting) calculateValueWeights();
    if (const ReturnCode built = buildSegments(*result); built < 0) return built;
    // With the maximum equal to the number of segments, processOneRecord never finds room for a
    // new one, so an application run cannot add clusters.
    ivMaxClusters = std::ssize(ivSegments);
  } else {
    // A training run takes only the statistics from the result and works out its units from its
    // own settings.
    code = buildDistanceUnitArrays();
  }
  m.inputResult = std::move(result);
  return code;
}

ReturnCode ZORSSegmentationModel::buildDistanceUnitArrays() {
  const MiningState& m = *mining_;
  ReturnCode code = kDone;
  ivDiscNumDistUnits.clear();
  ivContDistUnits.clear();
  // Units are added in the order of activeNames, while segments read unit i for field i of the
  // discrete or continuous list. Those lists must therefore keep the order of the names.
  for (std::size_t k = 0; k < m.activeNames.size(); ++k) {
    const ZORField* field = m.dataSource->getField(m.activeNames[k]);
    if (field == nullptr) continue;
    // -1 is the mark for "not given", and a setting list that is too short counts the same. The
    // next test therefore lets -1 through and warns only of other values that are not positive.
    double u = k < m.distanceUnits.size() ? m.distanceUnits[k] : -1.0;
    ZOR_WidthUnit t =
        k < m.widthUnits.size() ? m.widthUnits[k] : ZOR_WidthUnit::kStandardDeviations;
    if (u <= 0.0 && u != -1.0) {
      code = miningWarning(dmsg::kBadDistanceUnit, field->getName());
      u = -1.0;
    }
    if (field->isCategorical()) {
      if (u != -1.0) code = miningWarning(dmsg::kCategoricalUnit, field->getName());
      // A categorical field has no distances, so it adds no unit and one that was given is
      // ignored.
      continue;
    }
    const ZORNumericField& numeric = *field->asNumeric();
    const bool discrete = field->getFieldType() == ZOR_FieldType::kDiscreteNumeric;
    if (!discrete && !field->isContinuous()) continue;
    const bool given = u != -1.0;
    if (!given) {
      // The default is half a standard deviation. A width unit set without a distance unit has no
      // effect.
      t = ZOR_WidthUnit::kStandardDeviations;
      u = 0.5;
    }
    double unit = -1.0;
    // What a given unit counts in, and how much one of those is, when it is not absolute.
    const char* counts = nullptr;
    double spread = 0.0;
    if (t == ZOR_WidthUnit::kRanges) {
      // Values from 10 to 50 have a range of 40, so a given 0.25 makes a unit of 10. A range of 0
      // leaves `unit` at -1, and the standard deviation is used further down instead.
      const auto [low, high] = valueLimits(numeric, discrete);
      const double range = high - low;
      if (!std::isfinite(range)) {
        return miningError(dmsg::kValuesBeyondNumbers, field->getName(), low, high);
      }
      if (u > 0.0 && range > 0.0) {
        unit = u * range;
        counts = "value ranges";
        spread = range;
      }
    } else if (t != ZOR_WidthUnit::kStandardDeviations &&
               (t != ZOR_WidthUnit::kAbsolute || u > 0.0)) {
      unit = u;
    }
    // Still negative means that nothing above has set it: the unit counts in standard deviations,
    // or the range was 0.
    if (unit < 0.0) {
      if (u <= 0.0) {
        code = miningWarning(dmsg::kBadDistanceUnit, field->getName());
        u = 0.5;
      }
      spread = standardDeviationOf(numeric);
      // With a standard deviation of 4, the default 0.5 gives a unit of 2.
      unit = u * spread;
      counts = "standard deviations";
      // A field whose values are all the same has no spread, whatever factor is given. It gets a
      // small positive unit, so that the distance unit is not zero.
      if (unit == 0.0) {
        code = miningWarning(dmsg::kZeroDistanceUnit, field->getName());
        unit = 0.001;
      }
    }
    // The Gauss table matters for continuous fields only; for discrete ones it is enough that the
    // unit is finite.
    if (!std::isfinite(unit) || (!discrete && !hasFiniteGaussTable(unit))) {
      // The message in the user's own terms needs a unit that was given and then multiplied by a
      // spread. An absolute or a default unit is reported as the plain number.
      return given && counts != nullptr
                 ? givenUnitOutOfRange(field->getName(), u, counts, spread, unit)
                 : miningError(dmsg::kUnitOutOfRange, field->getName(), unit);
    }
    (discrete ? ivDiscNumDistUnits : ivContDistUnits).push_back(unit);
  }
  return code;
}

// Outer buckets of doubling width until the values seen outside the valid limits are covered.
void ZORSSegmentationModel::addIncreasingBuckets(const NumericFieldList& fields) {
  for (ZORNumericField* field : fields) {
    ZORContinuousStatistics& stats = field->continuousStatistics();
    if (!stats.hasLimits()) continue;
    const double lowest = stats.getLowestValue(), highest = stats.getHighestValue();
    const auto inner = stats.getLimits();
    // Nothing lies outside the limits, so the histogram stays as it is.
    if (!(lowest < inner.front() || highest > inner.back())) continue;
    std::vector<double> limits(inner.begin(), inner.end());
    // A single limit has no bucket to take a width from, and 1 is used.
    const double firstWidth = limits.size() > 1 ? limits[1] - limits[0] : 1.0;
    const double lastWidth = limits.size() > 1 ? limits.back() - limits[limits.size() - 2] : 1.0;
    std::vector<double> below;
    // Limits 0, 10, 20 and a lowest value of -50 give steps of 20 and 40: the edges are -20 and
    // -60, and the last is pulled in to -50. The test for a positive width ends the loop when the
    // limits coincide, as doubling zero would never get there.
    for (double width = 2.0 * firstWidth, edge = limits.front(); lowest < edge && width > 0.0;
         width *= 2.0) {
      edge -= width;
      below.push_back(std::max(edge, lowest));
    }
    // The edges were collected from the inside out, while the limits have to ascend.
    std::ranges::reverse(below);
    limits.insert(limits.begin(), below.begin(), below.end());
    // The same towards the top: from a last limit of 20 with width 10 and a highest value of 100,
    // the new limits are 40, 80 and 100.
    for (double width = 2.0 * lastWidth, edge = limits.back(); highest > edge && width > 0.0;
         width *= 2.0) {
      edge += width;
      limits.push_back(std::min(edge, highest));
    }
    stats.updateBucketLimits(std::move(limits));
  }
}

// Every active field gets an effective weight and a type; a field for which the settings give
// none has the weight 1.0 and type 0.
ReturnCode ZORSSegmentationModel::buildWeightingArrays() {
  const MiningState& m = *mining_;
  const auto weightOf = [&](const std::string& name) {
    const auto at = std::ranges::find(m.activeNames, name) - m.activeNames.begin();
    return std::pair(
        at < std::ssize(m.fieldWeights) ? m.fieldWeights[at] : 1.0,
        at < std::ssize(m.weightingTypes) ? m.weightingTypes[at] : ZOR_WeightingType::kNone);
  };
  const auto fill = [&](const auto& fields, std::optional<std::vector<double>>& weights,
                        std::vector<double>& effective, std::vector<ZOR_WeightingType>& types) {
    // The optional list exists only when field weights are in use, while the effective weights and
    // the types get one entry for every field either way, so they can be read by index without a
    // test.
    weights.reset();
    if (ivFieldWeighting) weights.emplace();
    effective.clear();
    types.clear();
    for (const auto* field : fields) {
      const auto [w, t] = weightOf(field->getName());
      if (weights) weights->push_back(w);
      effective.push_back(ivFieldWeighting ? w : 1.0);
      types.push_back(ivValueWeighting ? t : ZOR_WeightingType::kNone);
    }
  };
  fill(ivActiveCatFields, ivCatFieldWeights, catWeights_, ivCatWeightingTypes);
  fill(ivActiveDiscNumFields, ivDiscNumFieldWeights, discNumWeights_, ivDiscNumWeightingTypes);
  fill(ivActiveContFields, ivContFieldWeights, contWeights_, ivContWeightingTypes);
  return checkSomeFieldCounts();
}

// A mapping whose field is no active discrete field is passed over, and the others still apply.
ReturnCode ZORSSegmentationModel::doValueMapping() {
  MiningState& m = *mining_;
  ivCatMatrixFlags.assign(ivActiveCatFields.size(), 0);
  ivCatSimMatrices.clear();
  ivCatSimMatrices.resize(ivActiveCatFields.size());
  m.discNumMapped.assign(ivActiveDiscNumFields.size(), false);
  // Mapping k belongs to active name k, so mappings beyond the names are ignored.
  for (std::size_t k = 0; k < m.mappings.size() && k < m.activeNames.size(); ++k) {
    ZORDValueMapping* mapping = m.mappings[k];
    if (mapping == nullptr) continue;
    const std::string& name = m.activeNames[k];
    ZORField* field = nullptr;
    ZORTriangularMatrix* matrix = nullptr;
    const auto cat = std::ranges::find(ivActiveCatFields, name, &ZORField::getName);
    const auto num = std::ranges::find(ivActiveDiscNumFields, name, &ZORField::getName);
    if (cat != ivActiveCatFields.end()) {
      const auto c = cat - ivActiveCatFields.begin();
      field = *cat;
      const long n = field->numberOfValues();
      ivCatMatrixFlags[c] = 1;
      ivCatSimMatrices[c] = std::make_unique<ZORTriangularMatrix>(n);
      // Each value starts out fully similar to itself; the rows of the mapping can still change
      // that.
      for (long i = 0; i < n; ++i) ivCatSimMatrices[c]->setElement(i, i, 1.0);
      matrix = ivCatSimMatrices[c].get();
    } else if (num != ivActiveDiscNumFields.end()) {
      const auto d = num - ivActiveDiscNumFields.begin();
      field = *num;
      // The matrix calculated from the distances is the starting point, so pairs that the mapping
      // does not list keep their calculated similarity. It has to exist by now, which is why
      // calculateSimilarityMatrices runs first.
      matrix = ivDiscNumSimMatrices[d].get();
      m.discNumMapped[d] = true;
    } else {
      miningWarning(dmsg::kUnknownMappedField, name);
      continue;
    }
    if (const ReturnCode code = mapping->open(); code < 0) return code;
    while (const auto row = mapping->getNextRecord()) {
      const auto indexOf = [&](const ZORField& value) -> long {
        if (field->isCategorical()) {
          return value.hasValue() ? field->asCategorical()->indexOf(value.getValueText())
                                  : kMissingIndex;
        }
        const auto number = value.getNumericValue();
        if (!number) return kMissingIndex;
        const auto& range = field->asNumeric()->getNumericRange();
        // Numbers are matched by exact equality with a value that the field has taken in the data.
        const auto at = std::ranges::find(range, *number);
        return at != range.end() ? at - range.begin() : kMissingIndex;
      };
      const long a = indexOf(*row->first), b = indexOf(*row->second);
      // A row with a value that the data does not have cannot matter to any record and is skipped
      // without a message.
      if (a < 0 || b < 0) continue;
      if (!isValueSimilarity(row->similarity)) {
        mapping->close();
        return miningError(dmsg::kBadValueSimilarity, row->first->getValueText(),
                           row->second->getValueText(), row->similarity, name);
      }
      // Only the lower triangle is stored, so the larger index is the row: the pairs (2, 5) and
      // (5, 2) both set element (5, 2), and the later row wins.
      matrix->setElement(std::max(a, b), std::min(a, b), row->similarity);
    }
    // The loop ends in the same way at the last row and at a read error, so the mapping is asked
    // which it was, before it is closed.
    const bool failed = mapping->failed();
    mapping->close();
    if (failed) return kError;
  }
  return kDone;
}

// M(j, k), k <= j, takes the single weight of value k. A field without single weights (no weight
// object, or one of two weights by value) keeps its matrix: scaling by absent weights would make
// every value unlike every other, itself included.
void ZORSSegmentationModel::addWeightsToSimilarityMatrices() {
  const auto scale = [](ZORTriangularMatrix* matrix, const ZORSWeightingBaseClass* weight, long n) {
    if (matrix == nullptr || weight == nullptr || !isSingleWeightType(weight->ivWeightingType)) {
      return;
    }
    // Values beyond the size of the matrix have no element to scale.
    n = std::min(n, matrix->size());
    for (long j = 0; j < n; ++j) {
      for (long k = 0; k <= j; ++k) {
        // The product is written back into the matrix, so each call scales it once more; one set
        // of matrices may go through here only once.
        matrix->setElement(j, k, matrix->getElement(j, k) * weight->ivSingleWeights.get(k));
      }
    }
  };
  for (long i = 0; i < std::ssize(ivActiveCatFields); ++i) {
    // Categorical fields without a mapping have no matrix of their own.
    if (ivCatMatrixFlags[i] != 0) {
      scale(ivCatSimMatrices[i].get(), catValueWeight(i), ivActiveCatFields[i]->numberOfValues());
    }
  }
  for (long i = 0; i < std::ssize(ivActiveDiscNumFields); ++i) {
    scale(ivDiscNumSimMatrices[i].get(), discNumValueWeight(i),
          ivActiveDiscNumFields[i]->numberOfValues());
  }
}

bool ZORSSegmentationModel::discNumMatrixFromMapping(long i) const {
  // Also false when there is no mining state or doValueMapping has not run, as the list is shorter
  // than the index then.
  return mining_ && i < std::ssize(mining_->discNumMapped) && mining_->discNumMapped[i];
}

ReturnCode ZORSSegmentationModel::beginPass() {
  // The number goes up before anything else, so that all tests for pass 1 or pass 2 speak of the
  // pass that is now beginning.
  ++ivPassNumber;
  reportPhase(dmsg::kPhaseClustering, ivPassNumber);
  if (ivRunKind == kRecordsCountedAnew && ivPassNumber >= 2 &&
      ivUseMode == ZOR_UseMode::kTraining) {
    startPassFromLastOne();
  }
  ZORDataInput& input = *mining_->dataInput;
  return input.rewind();
}

// The segments of the pass that ended are kept to compare with; the model's own start empty, and
// so do their best records, which every record of the new pass is offered to again.
void ZORSSegmentationModel::startPassFromLastOne() {
  MiningState& m = *mining_;
  // Old and new segments keep the same index: segment i of the model is filled while records are
  // compared with lastPass[i].
  m.lastPass = std::move(ivSegments);
  // Indexes from here upwards belong to segments opened during the new pass; assignRecord tells
  // them apart by this number.
  m.lastPassSize = std::ssize(m.lastPass);
  // A vector that was moved from is only sure to be valid, so it is emptied before it is filled
  // again.
  ivSegments.clear();
  for (std::size_t i = 0; i < m.lastPass.size(); ++i) {
    ivSegments.push_back(std::make_unique<ZORSSegment>(*this));
  }
  m.bestRecords.assign(m.lastPass.size(), ZORSBestRecords());
}

ReturnCode ZORSSegmentationModel::buildFirstSegment() {
  MiningState& m = *mining_;
  ZORDataInput& input = *m.dataInput;
  if (!input.getNextRecord()) {
    // No first record can mean empty data, a read error or an input that is not open, and each
    // gets its own message.
    switch (input.getState()) {
      case ZORDataInput::State::kEndOfData:
        return miningError(dmsg::kNoRecord);
      case ZORDataInput::State::kReadError:
        return miningError(dmsg::kRecordNotRead);
      default:
        return miningError(dmsg::kInputClosed);
    }
  }
  ivSegments.clear();
  m.bestRecords.clear();
  m.lastPass.clear();
  // This empty segment serves as a probe: scoreFor is called for its count of usable fields, and
  // the two scores are dropped.
  auto first = std::make_unique<ZORSSegment>(*this);
  // A record without a usable value begins no segment; it is passed over as processOneRecord
  // passes over such records, and the next one is tried.
  for (;;) {
    double C = 0.0, S = 0.0;
    int usable = 0;
    first->scoreFor(ivActiveContFields, ivActiveDiscNumFields, ivActiveCatFields, C, S, usable);
    if (usable != 0) break;
    if (ivPassNumber <= 1 && ++m.unusableRecords <= kReportedUnusableRecords) {
      miningWarning(dmsg::kNoUsableField);
    }
    if (ivRunKind == kRecordsKeepSegments) {
      // The buffer has to take in every record, skipped ones too, or the later passes would not
      // see them.
      if (const ReturnCode put = m.buffer->putRecord(); put < 0) return put;
    }
    if (!input.getNextRecord()) {
      // Running out of data here means that no record had a usable value, which is treated like
      // data without records.
      return input.getState() == ZORDataInput::State::kReadError ? miningError(dmsg::kRecordNotRead)
                                                                 : miningError(dmsg::kNoRecord);
    }
  }
  ivSegments.push_back(std::move(first));
  m.bestRecords.emplace_back();
  // The first record is counted as assigned here, because it does not pass through
  // processOneRecord's counting.
  m.assigned.assign(1, 1);
  m.removed.assign(1, 0);
  const ReturnCode code = ivSegments[0]->addMember(*this);
  if (ivRunKind == kRecordsKeepSegments) {
    // Notes segment 0 as the place of this record, so that a later pass can take it out again.
    m.bufferField->setValue(0.0);
    if (const ReturnCode put = m.buffer->putRecord(); put < 0) return put;
  }
  // The 1 that stands for a missing value is no matter to the caller, so only errors are handed
  // on.
  return code < 0 ? code : kDone;
}

ReturnCode ZORSSegmentationModel::processOneRecord(long mode, int& newSegment) {
  MiningState& m = *mining_;
  // Returns 1 for a record without a usable field. newSegment becomes 1 when the record needs a
  // segment of its own that the mode does not allow to be opened; it is then neither assigned nor
  // counted. Modes 1 and 4 may open segments, and mode 4 leaves the buffer alone.
  newSegment = 0;
  // In this mode the first pass goes only through the records still without a segment; a stored
  // number of 0 or more means that the record has one.
  if (ivRunKind == kRecordsKeepSegments && ivPassNumber == 1 && mode == 2) {
    if (const auto buffered = m.bufferField->getNumericValue(); buffered && *buffered >= 0.0) {
      return kDone;
    }
  }
  // Half the number of active fields, worked out once: 5 fields give 2.5. It is done here and not
  // in the constructor, and the negative start value marks it as open.
  if (m.newSegmentStart < 0.0) {
    m.newSegmentStart =
        0.5 * static_cast<double>(ivActiveCatFields.size() + ivActiveDiscNumFields.size() +
                                  ivActiveContFields.size());
  }
  ivBestCondorcet = ivBestSimilarity = 0.0;
  const bool training = ivUseMode == ZOR_UseMode::kTraining;
  if (!compareSegments(training && ivRunKind != kOnePass, m.lastPass)) {
    if (ivPassNumber == 1 && ++m.unusableRecords <= kReportedUnusableRecords) {
      miningWarning(dmsg::kNoUsableField);
    }
    if (ivRunKind == kRecordsKeepSegments && mode != 4) {
      if (const ReturnCode put = m.buffer->putRecord(); put < 0) return put;
    }
    return 1;
  }
  // No segment gives the record a positive value, so it should have its own. Once the maximum is
  // reached, it joins the best segment there is, however poor the fit.
  if (ivBestCondorcet <= 0.0 && std::ssize(ivSegments) < ivMaxClusters) {
    if (mode == 1 || mode == 4) {
      openSegment();
    } else {
      newSegment = 1;
    }
  }
  if (ivRunKind == kRecordsCountedAnew && ivBestSegment >= 0) {
    int usable = 0;
    // Scores the record again with the segment it was compared with, which is the last pass's one
    // if there is one. This must happen before assignRecord, as a segment opened in this pass
    // would otherwise already count the record. It also replaces the start values that openSegment
    // sets.
    ZORSSegment& chosen = ivBestSegment < std::ssize(m.lastPass) ? *m.lastPass[ivBestSegment]
                                                                 : *ivSegments[ivBestSegment];
    chosen.scoreFor(ivActiveContFields, ivActiveDiscNumFields, ivActiveCatFields, ivBestCondorcet,
                    ivBestSimilarity, usable);
  }
  // An application run stops at the scores; its segments do not change.
  if (training && ivBestSegment >= 0 && newSegment == 0) {
    if (const ReturnCode code = assignRecord(mode); code < 0) return code;
  }
  if (ivRunKind == kRecordsKeepSegments && mode != 4) {
    if (ivBestSegment >= 0) ++m.assigned[ivBestSegment];
    // Only now may the stored number be overwritten, because assignRecord has just read the old
    // one from the same field. The negative -2 says that the record has no segment.
    m.bufferField->setValue(
        newSegment != 0 || ivBestSegment < 0 ? -2.0 : static_cast<double>(ivBestSegment));
    if (const ReturnCode put = m.buffer->putRecord(); put < 0) return put;
  }
  return kDone;
}

// A new segment at the end, for the record to join.
void ZORSSegmentationModel::openSegment() {
  MiningState& m = *mining_;
  ivSegments.push_back(std::make_unique<ZORSSegment>(*this));
  // Later records of the pass are compared with it as it fills.
  if (!m.lastPass.empty()) m.lastPass.push_back(std::make_unique<ZORSSegment>(*this));
  // Best records and counters are kept by segment index, so each list grows along with the
  // segments.
  m.bestRecords.emplace_back();
  m.assigned.push_back(0);
  m.removed.push_back(0);
  ivBestSegment = std::ssize(ivSegments) - 1;
  // The new segment is still empty, so the record gets the start value for both. With equal values
  // the score in the output is 1.
  ivBestCondorcet = ivBestSimilarity = m.newSegmentStart;
}

// The record joins the best segment, leaving the one that the buffer says it had in the last pass,
// and is offered to the best segment's best records. A record that stays where it was is left.
ReturnCode ZORSSegmentationModel::assignRecord(long mode) {
  MiningState& m = *mining_;
  if (ivRunKind == kRecordsKeepSegments && ivPassNumber >= 2 && mode != 4) {
    const auto buffered = m.bufferField->getNumericValue();
    // A buffer field without a number is read as -2, the same as a record that had no segment.
    const long previous = buffered ? static_cast<long>(*buffered) : -2;
    // Counting it again would double it, so a record that stays is not added, and its segment's
    // best records are not offered it a second time.
    if (previous == ivBestSegment) return kDone;
    if (previous >= 0 && previous < std::ssize(ivSegments)) {
      // Leaves before it joins; if leaving fails, it is not added to the new segment either.
      if (const ReturnCode left = ivSegments[previous]->subMember(*this); left < 0) return left;
      ++m.removed[previous];
    }
  }
  if (const ReturnCode joined = ivSegments[ivBestSegment]->addMember(*this); joined < 0) {
    return joined;
  }
  // A segment new in this pass is also the one that later records are compared with.
  if (ivBestSegment < std::ssize(m.lastPass) && ivBestSegment >= m.lastPassSize) {
    // If the last pass made 8 segments, index 8 was opened in this pass, and both copies take the
    // record. Segments 0 to 7 of the last pass stay as they were, so every record of this pass is
    // compared with the same state of them.
    if (const ReturnCode added = m.lastPass[ivBestSegment]->addMember(*this); added < 0) {
      return added;
    }
  }
  // Offered with the Condorcet value of this moment, which is not brought up to date as the
  // segment changes later.
  m.bestRecords[ivBestSegment].addRecord(ivBestCondorcet, ivActiveCatFields, ivActiveDiscNumFields,
                                         ivActiveContFields);
  return kDone;
}

// The whole population as a segment in front of the others, with the population's record count as
// its members, as the model's global segment has.
ReturnCode ZORSSegmentationModel::buildGlobalSegment() {
  MiningState& m = *mining_;
  const ZORSSegment::Statistics stats = populationStatistics();
  auto segment = std::make_unique<ZORSSegment>(*this, stats);
  const long count = stats.recordCount();
  segment->ivNumberOfMembers = count;
  // All other segments move up by one, and the lists kept by segment get a front entry to match. A
  // segment number taken before this call no longer fits after it.
  ivSegments.insert(ivSegments.begin(), std::move(segment));
  m.bestRecords.emplace(m.bestRecords.begin());
  m.assigned.insert(m.assigned.begin(), 0);
  m.removed.insert(m.removed.begin(), 0);
  return kDone;
}

int ZORSSegmentationModel::isAccurateEnough() {
  MiningState& m = *mining_;
  // The first pass has nothing to be compared with, so it only leaves its value for the next.
  // calculateCondorcetOfModel must have run for the pass before this is called.
  if (ivPassNumber <= 1) {
    m.previousModelCondorcet = ivModelCondorcet;
    return 0;
  }
  // The gain as a part of the new value. With an accuracy of 0.01, going from 1000 to 1005 gives
  // about 0.005 and ends the run, while 1000 to 1100 gives about 0.09 and goes on. For a positive
  // value, a loss also counts as accurate enough.
  const double r = (ivModelCondorcet - m.previousModelCondorcet) / ivModelCondorcet;
  m.previousModelCondorcet = ivModelCondorcet;
  return r < ivAccuracy ? 1 : 0;
}

// Segments that lost all their members go, with their best records.
void ZORSSegmentationModel::dropEmptySegments() {
  MiningState& m = *mining_;
  std::vector<bool> keep;
  // Decided once, before any list is cut, and then used for all lists kept by segment, so that
  // their indexes go on matching.
  for (const auto& segment : ivSegments) keep.push_back(segment->ivNumberOfMembers > 0);
  // The segments of the last pass would no longer line up with the shortened list.
  m.lastPass.clear();
  keepOnly(ivSegments, keep);
  keepOnly(m.bestRecords, keep);
  keepOnly(m.assigned, keep);
  keepOnly(m.removed, keep);
}

}  // namespace zor
