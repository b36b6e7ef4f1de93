// What a mining run or a batch application writes besides the result: a row for each record with
// its clusters and scores, the best records of each segment, and the counts of missing values.
#include <cstdio>

#include "anacore/messages/message_service.h"
#include "anacore/results/data_sample.h"
#include "engines/demographic/messages.h"
#include "engines/demographic/training/demographic_run.h"

namespace zor {
namespace {

namespace dmsg = demographic::msg;

}  // namespace

// The output cursor and fields live in the mining state, so a model that has none gets one here. A
// model that already has a state keeps it, and its other settings are left alone.
ReturnCode ZORSSegmentationModel::prepareOutput(const ZORClusteringParameters& parameters,
                                                const ZORDataInput& data) {
  if (!mining_) mining_ = {new MiningState, &MiningState::release};
  mining_->outputCursor = parameters.pcvOutputCursor;
  mining_->outputNames = parameters.pcvOutputFields;
  return initOutputFields(parameters, data);
}

ReturnCode ZORSSegmentationModel::initOutputFields(const ZORClusteringParameters& parameters,
                                                   const ZORDataInput& data) {
  MiningState& m = *mining_;
  // Only an application run needs output names: without them it ends in an error, while a training
  // run carries on without output columns.
  if (m.outputNames.empty()) {
    return ivUseMode == ZOR_UseMode::kApplication ? miningError(dmsg::kNoOutputFields) : kDone;
  }
  m.outputFields = data.getFields(m.outputNames);
  // ownOutputFields owns the new field, and outputFields holds a plain pointer to it. Moving the
  // unique_ptr does not move the field, so the pointer holds as long as the mining state does.
  const auto category = [&](const std::string& name) {
    auto field = std::make_unique<ZORCategoricalField>(name);
    auto* borrowed = field.get();
    m.outputFields.push_back(borrowed);
    m.ownOutputFields.push_back(std::move(field));
    return borrowed;
  };
  // An empty name means that the column is not wanted. The null that comes back is what
  // writeOutputFields tests before it sets a value.
  const auto number = [&](const std::string& name) -> ZORNumericField* {
    if (name.empty()) return nullptr;
    auto field = std::make_unique<ZORNumericField>(name, ZOR_FieldType::kNumeric);
    auto* borrowed = field.get();
    m.outputFields.push_back(borrowed);
    m.ownOutputFields.push_back(std::move(field));
    return borrowed;
  };
  // From here on the order of the calls is the order of the columns after the data's own fields:
  // cluster, score, second cluster, second score, confidence. The cluster column is made even when
  // its name is empty; the other four need a name.
  m.clusterField =
      category(parameters.pcvClusterOutputField.empty() ? std::string("cluster")
                                                        : parameters.pcvClusterOutputField);
  m.scoreField = number(parameters.pcvScoreField);
  m.secondClusterField = parameters.pcvSecondClusterField.empty()
                             ? nullptr
                             : category(parameters.pcvSecondClusterField);
  m.secondScoreField = number(parameters.pcvSecondScoreField);
  m.confidenceField = number(parameters.pcvConfidenceField);
  if (m.outputCursor == nullptr) return miningError(dmsg::kNoOutputCursor);
  // The next writeOutputFields call then opens the cursor with the field list built here.
  m.outputOpen = false;
  return kDone;
}

// The cursor is opened by the first record of this model, not of the process.
ReturnCode ZORSSegmentationModel::writeOutputFields() {
  MiningState& m = *mining_;
  if (m.outputCursor == nullptr) return kDone;
  if (!m.outputOpen) {
    if (const ReturnCode code = m.outputCursor->open(m.outputFields); code < 0) return code;
    m.outputOpen = true;
  }
  // The divisor of the scores. With a similarity of 6 and a Condorcet value of 4 it is 2 * 6 - 4 =
  // 8, and the score becomes 6 / 8 = 0.75; when the two are equal the score is 1.
  const double d1 = 2.0 * ivBestSimilarity - ivBestCondorcet;
  const double d2 = 2.0 * ivSecondSimilarity - ivSecondCondorcet;
  const bool first = joinsBestSegment();
  // The test for d2 > 0 also keeps the divisions by d2 below from meeting zero. A column without a
  // segment gets a blank as its cluster and -1 as its score.
  const bool second = ivSecondSegment >= 0 && d2 > 0.0;
  const auto text = [](bool present, long segment) {
    return present ? std::to_string(segment) : std::string(" ");
  };
  m.clusterField->setValue(text(first, ivBestSegment));
  if (m.secondClusterField != nullptr)
    m.secondClusterField->setValue(text(second, ivSecondSegment));
  if (m.scoreField != nullptr) m.scoreField->setValue(first ? ivBestSimilarity / d1 : -1.0);
  if (m.secondScoreField != nullptr) {
    m.secondScoreField->setValue(second ? ivSecondSimilarity / d2 : -1.0);
  }
  if (m.confidenceField != nullptr) {
    // Half of one plus the lead of the best segment over the second. Ratios of 4 / 8 and -2 / 8
    // give (0.5 + 0.25 + 1) * 0.5 = 0.875, and equal ratios give 0.5. Without both segments there
    // is nothing to compare, hence -1.
    m.confidenceField->setValue(
        first && second ? (ivBestCondorcet / d1 - ivSecondCondorcet / d2 + 1.0) * 0.5 : -1.0);
  }
  if (m.outputCursor->putRecord() < 0) return miningError(dmsg::kOutputNotWritten);
  return kDone;
}

void ZORSSegmentationModel::finishRun(const std::string& resultFile) {
  const MiningState& m = *mining_;
  // Empty segments go first, so that the similarity matrix and the Condorcet value are worked out
  // for the segments that stay, under their final positions.
  dropEmptySegments();
  calculateSegmentSimilarityMatrix();
  double S = 0.0, T = 0.0, condorcet = 0.0;
  calculateCondorcetOfModel(S, T, condorcet);
  if (ivGlobalSegment) ivGlobalSegment->calculateCondorcet(S, T);
  ++ivPassNumber;  // The result counts the passes made; filling it takes one off.
  oldName_ = m.settingsName;
  xmlFile_ = resultFile;
}

ReturnCode ZORSSegmentationModel::writeBestRecords(const std::string& sampleFile) {
  // The active fields themselves serve as the row: each held record is put back into them and the
  // sample writes what they hold. The values of the record read last are lost by this, so it
  // belongs after the passes.
  const MiningState& m = *mining_;
  ZORDDataSample sample(m.settingsName, sampleFile);
  if (const ReturnCode code = sample.initialize(
          concatFields(ivActiveCatFields, ivActiveDiscNumFields, ivActiveContFields));
      code < 0) {
    return code;
  }
  for (const ZORSBestRecords& best : m.bestRecords) {
    for (const ZORSRecordBuffer& record : best.records()) {
      // Held values are matched to fields by position, so the active field lists must be the ones
      // that the records were added with.
      for (std::size_t i = 0; i < ivActiveCatFields.size(); ++i) {
        const auto& value = record.catValues[i];
        value ? ivActiveCatFields[i]->setValue(*value) : ivActiveCatFields[i]->setMissing();
      }
      const auto numbers = [](const NumericFieldList& fields, const auto& values) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
          values[i] ? fields[i]->setValue(*values[i]) : fields[i]->setMissing();
        }
      };
      numbers(ivActiveDiscNumFields, record.discNumValues);
      numbers(ivActiveContFields, record.contValues);
      if (sample.putRecord() < 0) return miningError(dmsg::kOutputNotWritten);
    }
  }
  // The code of the close is handed on, so a failure at that point reaches the caller too.
  return sample.close();
}

void ZORSSegmentationModel::printMissingValueStatistic() {
  const long n = mining_->dataSource->getInputSize();
  for (const ZORField* field : concatFields(ivActiveCatFields, ivActiveDiscNumFields)) {
    miningInformation(dmsg::kMissingValues, field->getName(),
                      n - field->discreteStatistics().getSumOfFrequencies());
  }
  for (const ZORNumericField* field : ivActiveContFields) {
    // With 1000 records, 950 values and a frequency sum of 940, the message reports 50 missing
    // values and 10 values that the frequencies leave out.
    const ZORContinuousStatistics& stats = field->continuousStatistics();
    miningInformation(dmsg::kMissingContinuousValues, field->getName(),
                      n - stats.getNumberOfValues(),
                      stats.getNumberOfValues() - stats.getSumOfFrequencies());
  }
}

}  // namespace zor
