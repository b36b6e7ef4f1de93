/*
 * Turns a loaded model document into the geometry of the input vector and each record into the
 * numbers, category indexes and missing flags that the regions read. ORX_initialize comes first,
 * then ORX_readResultStatistics sorts the fields into three lists, and computeVectorSize derives
 * positions and buffer sizes from those lists. After that setEffectiveDimensions can run once per
 * record and overwrites the same buffers. The remaining methods keep the progress status of a run.
 */
#include "engines/rbf/rbf_model.h"

#include <cmath>

#include "anacore/messages/message_service.h"
#include "engines/rbf/messages.h"
#include "engines/rbf/radial_function.h"

namespace zor {

ZORRBFModel::ZORRBFModel() = default;

// The result owns every field that the lists point to.
ZORRBFModel::~ZORRBFModel() = default;

// Setting kApplication here matters for the load that follows: it makes ORX_readResultStatistics
// take the outlier treatment from the document.
ReturnCode ZORRBFModel::ORX_initialize() {
  offset_ = 0.0;
  errorField_ = std::make_unique<ZORNumericField>("<Error>", ZOR_FieldType::kContinuous);
  traceThreshold_ = 10;
  useMode_ = RBFUseMode::kApplication;
  ZORHRTrace(1, ZOR_Component::kMining, rbf::msg::kPreparingModel, traceThreshold_);
  return kDone;
}

ReturnCode ZORRBFModel::ORX_readResultStatistics(const ZORDMemData& modelText,
                                                 const ZORLangContext* lc) {
  startPhase(rbf::msg::kPhaseReadingModel);
  auto result = std::make_unique<ZORDPredictionResult>();
  const ReturnCode code = result->loadResultXML(modelText, lc);
  // A statement reports the last message raised: where the reader said which element holds what,
  // that stays the last one, and 3226 says only what nothing did.
  if (code < 0) {
    if (ZORMsg::getInstance().pending().severity <= kError) return code;
    return miningError(rbf::msg::kModelNotRead, rbf::msg::kModelElement);
  }

  // The new lists will point into the new result, so entries from an earlier load must not remain.
  continuous_.clear();
  discreteNumeric_.clear();
  categorical_.clear();
  const FieldList& discrete = result->getDiscreteFields();
  for (std::size_t i = 0; i < discrete.size(); ++i) {
    // A negative usage keeps a field out of the lists, and so out of the input vector.
    if (result->getDiscreteUsage()[i] < 0) continue;
    const ZOR_FieldType type = discrete[i]->getFieldType();
    // The document's discrete fields split in two: these become one-hot blocks, while those with a
    // numeric type take a single dimension each. A field of another type is left out.
    if (type == ZOR_FieldType::kCategorical || type == ZOR_FieldType::kDiscrete) {
      categorical_.push_back(discrete[i]->asCategorical());
    } else if (type == ZOR_FieldType::kContinuous || type == ZOR_FieldType::kDiscreteNumeric ||
               type == ZOR_FieldType::kNumeric) {
      discreteNumeric_.push_back(discrete[i]->asNumeric());
    }
  }
  const NumericFieldList& continuous = result->getContinuousFields();
  for (std::size_t i = 0; i < continuous.size(); ++i) {
    if (result->getContinuousUsage()[i] >= 0) continuous_.push_back(continuous[i]);
  }

  offset_ = result->getOffset();
  if (!result->getPredictedValues().empty()) {
    predictedValues_ = result->getPredictedValues();
    numberOfPredictedValues_ = result->getNumberOfPredictedValues();
  } else {
    numberOfPredictedValues_ = 0;
  }
  // A treatment given for the run wins over the one in the document, except when the model is
  // applied.
  if (!outlierTreatmentGiven_ || useMode_ == RBFUseMode::kApplication) {
    outlierTreatment_ = result->getOutlierTreatment();
  }
  // Moving the pointer leaves the result where it is, so the field pointers collected above stay
  // valid.
  loadedResult_ = std::move(result);
  return code;
}

// Numeric fields take the first dimensions and each categorical field a block after them. With 2
// continuous fields, 1 discrete numeric field and categorical fields of 3 and 4 values, the blocks
// start at 3 and 6 and the vector size is 10.
void ZORRBFModel::computeVectorSize() {
  numberOfCategorical_ = std::ssize(categorical_);
  numberOfDiscreteNumeric_ = std::ssize(discreteNumeric_);
  numberOfContinuous_ = std::ssize(continuous_);
  vectorSize_ = numberOfContinuous_ + numberOfDiscreteNumeric_;
  categoryCounts_.clear();
  blockStarts_.clear();
  for (const ZORCategoricalField* field : categorical_) {
    blockStarts_.push_back(vectorSize_);
    categoryCounts_.push_back(field->numberOfValues());
    vectorSize_ += field->numberOfValues();
  }
  cyclePeriods_.clear();
  for (const ZORNumericField* field : discreteNumeric_) {
    // Fractions are cut off, so 7.9 becomes 7, while 0.5 becomes 0 and the field counts as not
    // cyclic.
    const double period = std::trunc(field->getCyclePeriod());
    cyclePeriods_.push_back(period > 0.0 ? period : 0.0);
  }
  // These buffers have one entry per field, not per dimension: 5, 3 and 2 entries in the example
  // above. setEffectiveDimensions writes into them without resizing, so this method must run again
  // whenever the field lists change.
  missingFlags_.assign(numberOfContinuous_ + numberOfDiscreteNumeric_ + numberOfCategorical_, 0);
  numbers_.assign(numberOfContinuous_ + numberOfDiscreteNumeric_, 0.0);
  categories_.assign(numberOfCategorical_, -1);
}

// Starts from the full vector size and takes off what is missing: 1 for a numeric field, the whole
// block for a categorical one. Of 10 dimensions, a missing field of 4 categories leaves 6.
void ZORRBFModel::setEffectiveDimensions() {
  effectiveDimensions_ = vectorSize_;
  std::size_t flag = 0;
  for (const ZORNumericField* field : continuous_) {
    double value = 0.0;
    const bool present = checkOutlierTreatment(*field, value);
    // An outlier treated as missing still leaves its raw number here, so readers must look at the
    // missing flag first.
    numbers_[flag] = value;
    missingFlags_[flag++] = present ? 0 : 1;
    if (!present) --effectiveDimensions_;
  }
  // The outlier treatment is not applied to these fields.
  for (const ZORNumericField* field : discreteNumeric_) {
    const std::optional<double> value = field->getNumericValue();
    numbers_[flag] = value.value_or(0.0);
    missingFlags_[flag++] = value ? 0 : 1;
    if (!value) --effectiveDimensions_;
  }
  for (std::size_t f = 0; f < categorical_.size(); ++f, ++flag) {
    const std::optional<long> index = categorical_[f]->getValueIndex();
    categories_[f] = index.value_or(-1);
    missingFlags_[flag] = index ? 0 : 1;
    if (!index) effectiveDimensions_ -= categoryCounts_[f];
  }
}

// Leaves `value` untouched when the field has no number. Otherwise it is set before the limits are
// looked at, even if the result is then false.
bool ZORRBFModel::checkOutlierTreatment(const ZORNumericField& field, double& value) const {
  const std::optional<double> number = field.getNumericValue();
  if (!number) return false;
  value = *number;
  if (!field.isContinuous() || outlierTreatment_ == ZOR_OutlierTreatment::kValidValues ||
      !hasValidRange(field.continuousStatistics())) {
    return true;
  }
  const double lower = field.continuousStatistics().getLowerValidLimit();
  const double upper = field.continuousStatistics().getUpperValidLimit();
  if (outlierTreatment_ == ZOR_OutlierTreatment::kMissingValues) {
    // The upper limit itself is outside the range here: with limits 0 and 10, the value 10 counts
    // as missing, whereas kMinMax below keeps it as 10.
    return !(value < lower || value >= upper);
  }
  if (outlierTreatment_ == ZOR_OutlierTreatment::kMinMax) {
    if (value < lower) {
      value = lower;
    } else if (value > upper) {
      value = upper;
    }
  }
  return true;
}

void ZORRBFModel::writeProgressIndicator() const {
  ZORMsg::writeStatus(phaseMessage_, phaseIndex_, progress_, qualityMessage_, quality_,
                      statusMessage_);
}

void ZORRBFModel::checkProgressIndicator() {
  // Avoids a division by zero. An unknown total of -1 passes, but gives a progress of zero or
  // less, which never reaches the threshold.
  if (recordsTotal_ == 0) return;
  const double progress = static_cast<double>(recordsDone_) / static_cast<double>(recordsTotal_);
  // Reports only steps of more than one percent, to limit the updates: with 1000 records the first
  // one goes out at record 11.
  if (progress > progress_ + 0.01) {
    progress_ = progress;
    ZORMsg::updateStatusProgress(progress_);
  }
}

// The counters are reset before the status is written, so the new phase does not show the progress
// of the last one.
void ZORRBFModel::startPhase(long phaseMessage) {
  phaseMessage_ = phaseMessage;
  phaseIndex_ = 1;
  progress_ = 0.0;
  recordsDone_ = 0;
  recordsTotal_ = -1;
  writeProgressIndicator();
}

}  // namespace zor
