// The final pass of a Kohonen-map run: every record assigned to its winning unit, whose cluster
// gathers the statistics of its records field by field, the optional output table, and the result
// file with the agent's saved stream after it.

#include <cstdio>

#include "anacore/text/zor_string.h"
#include "engines/neural/import_object.h"
#include "engines/neural/training/kohonen_run.h"
#include "engines/neural/training/messages.h"

namespace zor {

namespace tmsg = neural::training::msg;

namespace {

void trace(long level, const std::string& text) {
  ZORMsg::trace(ZOR_Component::kMining, level, tmsg::kClusterTrace, text);
}

}  // namespace

// The columns of the output table that the settings name.
struct KohonenOutputFields {
  // A null pointer means that the settings name no such column. The struct owns the fields while
  // the output record holds plain pointers to them, so it must live until the cursor is closed.
  std::unique_ptr<ZORCategoricalField> cluster, secondCluster;
  std::unique_ptr<ZORNumericField> score, secondScore, confidence;

  explicit KohonenOutputFields(const ZORClusteringParameters& p) {
    const auto categorical = [](const std::string& name) {
      return name.empty() ? nullptr : std::make_unique<ZORCategoricalField>(name);
    };
    const auto numeric = [](const std::string& name) {
      return name.empty() ? nullptr : std::make_unique<ZORNumericField>(name);
    };
    cluster = categorical(p.pcvClusterOutputField);
    score = numeric(p.pcvScoreField);
    secondCluster = categorical(p.pcvSecondClusterField);
    secondScore = numeric(p.pcvSecondScoreField);
    confidence = numeric(p.pcvConfidenceField);
  }
  // Appends in a fixed order and skips the columns not named: with only the cluster and the
  // confidence named, the record grows by two fields.
  void appendTo(FieldList& fields) const {
    for (ZORField* field :
         std::initializer_list<ZORField*>{cluster.get(), score.get(), secondCluster.get(),
                                          secondScore.get(), confidence.get()}) {
      if (field != nullptr) fields.push_back(field);
    }
  }
};

// Runs after train or application, which leave the model and the input in the agent. Returns 0, a
// negative error, 1 when the result cannot be set up or the mode is test, 2 when the output table
// cannot be opened, 4 when the result cannot be saved.
ReturnCode ZORRClusterRun::finalPass() {
  ZORRCluModel* model = agent_.myModel();
  if (model == nullptr || model->map == nullptr) return miningError(tmsg::kNoModel);
  KohonenMapNetwork& map = *model->map;
  // With a normalization filter the records must be read through it, so that the map measures the
  // scaled values.
  agent_.top =
      agent_.normalizationFilter() != nullptr ? agent_.normalizationFilter() : agent_.baseInput;
  ZORMsg::writeStatus(tmsg::kPhaseFinalPass, 0, 0.0, tmsg::kQualityMap, 0.0, tmsg::kPhaseFinalPass);
  ZORDNeuralClusteringResult result(p_.pcvSettingsName, p_.pcvResultFile);
  if (ZORRAgent::initializeStatsResult(result, model->activeContinuous, model->activeDiscrete,
                                       supplementary_, nullptr, usage::kPredicted) < 0) {
    return 1;
  }
  if (p_.cvUseMode == ZOR_UseMode::kTest) return 1;

  const KohonenOutputFields out(p_);
  ZOROutputCursor* cursor = nullptr;
  // A table needs both a field list and a cursor. Otherwise the cursor stays null, which the later
  // steps take as no table.
  if (!p_.pcvOutputFields.empty() && p_.pcvOutputCursor != nullptr) {
    FieldList record = agent_.baseInput->getFields(p_.pcvOutputFields);
    out.appendTo(record);
    if (p_.pcvOutputCursor->open(record) < 0) return 2;
    cursor = p_.pcvOutputCursor;
  }
  trace(1, " Writing results - ");

  // One cluster per unit lets the winner's number serve directly as the cluster index during the
  // pass, so empty clusters can go only afterwards.
  result.createClusters(map.numberOfUnits());
  if (const ReturnCode code = assignRecords(out, cursor, result); code < 0) {
    if (cursor != nullptr) cursor->close();
    return code;
  }
  if (cursor != nullptr && cursor->close() < 0) return kError;

  // A unit that no record won is no cluster. The others keep their unit's number as their name.
  result.removeEmptyClusters();
  result.setAccuracy(map.quantizationError());
  result.setNbOfPasses(maxPasses_);
  result.setMiningSettings(p_.pcvMiningSettings);
  result.setOutlierTreatment(model->outlierTreatment);
  // An application that keeps no result writes none: the statistics of the rows that it scores
  // may hold what no result can, and that is no reason to fail their scoring.
  if (p_.cvUseMode == ZOR_UseMode::kApplication && p_.pcvResultFile.empty()) return kDone;

  trace(1, " -- Writing result to " + p_.pcvResultFile);
  // The save comes first because the agent's stream is appended to the same file, behind the
  // result.
  if (result.save() < 0) return 4;
  trace(1, " -- Results written ");
  if (const ReturnCode code = agent_.appendToFile(p_.pcvResultFile); code < 0) return code;
  trace(1, " -- PYX model appended to " + p_.pcvResultFile);
  char quality[32];
  std::snprintf(quality, sizeof quality, "%.4g", map.quantizationError());
  ZORMsg::writeStatus(tmsg::kPhaseFinalPass, 0, 1.0, tmsg::kQualityMap, 0.0,
                      tmsg::kRemarkQuantisation, makeTokens(std::string(quality)));
  return kDone;
}

// Makes one pass over the open input, filling the clusters of the result and, with a cursor, the
// table.
ReturnCode ZORRClusterRun::assignRecords(const KohonenOutputFields& out, ZOROutputCursor* cursor,
                                         ZORDNeuralClusteringResult& result) {
  ZORRCluModel& model = *agent_.myModel();
  KohonenMapNetwork& map = *model.map;
  ZORRImport& import = *model.import;
  const long units = map.numberOfUnits();
  // Training left the map in mode 0, in which records still change the weights.
  map.setRunMode(1);
  ZORDataInput& top = *agent_.top;
  // The training passes have read the input to its end. An application has just opened it and
  // starts at the first record.
  if (p_.cvUseMode == ZOR_UseMode::kTraining && top.rewind() < 0) return kError;
  import.beginEpoch();
  map.beginEpoch();
  const long count = agent_.recordCount;
  // Reports progress about every tenth of the records: 250 give a step of 25. Fewer than 10 give
  // 0, which the loop tests before the modulo to avoid dividing by zero; then each record reports.
  const long step = count / 10;
  agent_.startAssigning();
  long done = 0;
  MapAssignment a;
  while (top.getNextRecord()) {
    if (agent_.assign(a) < 0) return kError;
    ++done;
    if (step == 0 || done % step == 0) {
      ZORMsg::updateStatusIteration(0, static_cast<float>(done) / static_cast<float>(count));
    }
    // The record is assigned by its normalized values, then reverted, so that the statistics and
    // the table get the source's own values. Reverting before the assignment would feed the map
    // raw values.
    if (ZORRNormalizeDataFilter* filter = agent_.normalizationFilter()) {
      filter->revertAllFieldValues();
    }
    // With 9 units only winners 0 to 8 are counted; a winner of -1 enters no cluster, though its
    // row is still written.
    if (a.winner >= 0 && a.winner < units) result.updateStatistics(a.winner);
    if (out.cluster) out.cluster->setValue(std::to_string(a.winner));
    if (out.score) out.score->setValue(a.winnerScore);
    if (out.secondCluster) out.secondCluster->setValue(std::to_string(a.runnerUp));
    if (out.secondScore) out.secondScore->setValue(a.runnerUpScore);
    if (out.confidence) out.confidence->setValue(a.confidence);
    // The level is tested here so that the text is not built for every record at lower levels.
    if (ZORMsg::cvTraceLevel() >= 5) {
      trace(5, std::to_string(done) + " 1) " + std::to_string(a.winner) + " score= " +
                   ZORString::fromRealC(a.winnerScore) + " 2) " + std::to_string(a.runnerUp) +
                   "  score2=" + ZORString::fromRealC(a.runnerUpScore) +
                   "  conf= " + ZORString::fromRealC(a.confidence));
    }
    // Comes last because the cursor takes the row from the fields given to it at opening, which
    // must hold this record's values by now.
    if (cursor != nullptr && cursor->putRecord() < 0) return kError;
  }
  // The loop also ends when a read fails, so this check keeps a partial pass from counting as
  // complete.
  if (top.failed()) return kError;
  import.endEpoch();
  map.endEpoch();
  result.completeStatistics();
  top.close();
  return kDone;
}

}  // namespace zor
