// The demographic clustering kind: trains a model by moving records between clusters pass after
// pass, and applies one to a table as the SQL functions do.
//
// The result file of a training run is a version-6 demographic result: the result's own section,
// then the value similarity section that the import reads back (see the conversion of old files),
// then the best records of each cluster.
#include <cmath>
#include <fstream>
#include <sstream>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/files.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "engines/demographic/demographic_engine.h"
#include "engines/demographic/messages.h"
#include "engines/demographic/training/demographic_run.h"
#include "zormine/messages.h"
#include "zormine/run_kinds.h"
#include "zormine/table_input.h"

namespace zor::tool {
namespace {

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The value similarity section: each active discrete field whose similarities came from a value
// mapping, with the lower triangle of its matrix over the field's whole range.
void writeSimilaritySection(std::ostream& out, const ZORSSegmentationModel& model) {
  std::vector<std::pair<const ZORField*, const ZORTriangularMatrix*>> entries;
  for (long i = 0; i < std::ssize(model.activeCatFields()); ++i) {
    if (model.catMatrixFromMapping(i)) {
      entries.emplace_back(model.activeCatFields()[i], model.catSimMatrix(i));
    }
  }
  for (long i = 0; i < std::ssize(model.activeDiscNumFields()); ++i) {
    if (model.discNumMatrixFromMapping(i)) {
      entries.emplace_back(model.activeDiscNumFields()[i], model.discNumSimMatrix(i));
    }
  }
  out << entries.size() << '\n';
  for (const auto& [field, matrix] : entries) {
    const long n = field->numberOfValues();
    out << field->getName() << '\n' << n << '\n';
    for (long i = 0; i < n; ++i) {
      for (long j = 0; j <= i; ++j) out << (j > 0 ? " " : "") << number(matrix->getElement(i, j));
      out << '\n';
    }
  }
}

// The value of a row's column as a record text would carry it; missing without such a column, and
// missing when it is no finite number, as a text such as "nan" reads.
void copyValue(ZORField& mine, const ZORField* theirs) {
  std::optional<double> value;
  if (theirs != nullptr && theirs->hasValue() && mine.isCategorical()) {
    mine.asCategorical()->setValue(theirs->getValueText());
    return;
  }
  if (theirs != nullptr && theirs->hasValue()) {
    value = theirs->isCategorical() ? zorStringToRealC(theirs->getValueText())
                                    : theirs->getNumericValue();
  }
  if (value && std::isfinite(*value)) {
    mine.asNumeric()->setValue(*value);
  } else {
    mine.setMissing();
  }
}

class DemographicRun final : public MiningRun {
 public:
  ZORMiningParameters& parameters() override { return parameters_; }

  void addSettings(Settings& settings) override {
    addClusteringSettings(settings, parameters_);
    settings.add("Accuracy", parameters_.cvAccuracy,
                 "the passes stop when one improves the model by less than this percentage; 0 "
                 "gives 1",
                 Range<double>{0.0, 100.0});
    settings.add("SimilarityThreshold", parameters_.cvSimilarityThreshold,
                 "how much of a field's votes must agree, between 0 and 1");
    settings.add("FieldWeights", parameters_.pcvFieldWeights,
                 "a weight for each input field: 0, or from 1e-100 to 1e100, and not 0 for all");
    settings.add("WeightingTypes", parameters_.pcvWeightingFlags,
                 "for each input field: 0 none, 1 to 4 value weights by rarity");
    settings.add("WidthUnits", parameters_.pcvWidthUnits,
                 "for each input field: 0 absolute, 1 standard deviations, 2 ranges");
    settings.add("DistanceUnits", parameters_.pcvDistanceUnits,
                 "for each numeric input field, in its width unit; -1 leaves it to the run");
    settings.add("ValueMappings", valueMappings_,
                 "FIELD:TABLE pairs; a table's rows are two values and their similarity, from 0 "
                 "to 1");
  }

  NameList supplementaryFields() const override { return parameters_.pcvSupplementaryFields; }
  // The model drops a repeated name with the weights and units given in its place, and keeps a
  // name that is also supplementary as an input.
  bool dropsRepeatedNames() const override { return true; }

  ReturnCode execute(const RunContext& context) override {
    return parameters_.cvUseMode == ZOR_UseMode::kTraining ? train(context) : apply(context);
  }

 private:
  ReturnCode openMappings(const RunContext& context);
  ReturnCode passes(ZORSSegmentationModel& model);
  ReturnCode train(const RunContext& context);
  ReturnCode apply(const RunContext& context);

  ZORDemoClusteringParameters parameters_;
  NameList valueMappings_;
  std::vector<std::unique_ptr<ZORDValueMapping>> mappings_;
};

ReturnCode DemographicRun::openMappings(const RunContext& context) {
  NameList& active = parameters_.pcvActiveFields;
  parameters_.pcvSimMatrixVmps.assign(active.size(), nullptr);
  for (const std::string& entry : valueMappings_) {
    const auto pieces = split(entry, ':');
    const auto at = pieces.size() == 2 ? std::ranges::find(active, pieces[0]) : active.end();
    if (at == active.end())
      return miningError(msg::kBadSetting, "ValueMappings", entry, "FIELD:TABLE of an input field");
    ZORDataInput* table = context.openTable(std::string(pieces[1]));
    if (table == nullptr) return kError;
    parameters_.pcvSimMatrixVmps[at - active.begin()] =
        mappings_.emplace_back(std::make_unique<ZORDValueMapping>(*table)).get();
  }
  return kDone;
}

// The first record begins the first cluster; then every record of each pass finds its cluster,
// until a pass improves the model too little or the passes run out.
ReturnCode DemographicRun::passes(ZORSSegmentationModel& model) {
  ZORDataInput& input = *model.miningInput();
  if (const ReturnCode code = model.beginPass(); code < 0) return code;
  if (const ReturnCode code = model.buildFirstSegment(); code < 0) return code;
  for (;;) {
    int newSegment = 0;
    while (input.getNextRecord()) {
      if (const ReturnCode code = model.processOneRecord(1, newSegment); code < 0) return code;
    }
    if (input.getState() != ZORDataInput::State::kEndOfData) return kError;
    double S = 0.0, T = 0.0, condorcet = 0.0;
    model.calculateCondorcetOfModel(S, T, condorcet);
    ZORMsg::updateStatusQuality(demographic::msg::kQualityCondorcet, condorcet);
    if (model.isAccurateEnough() != 0 || model.passNumber() >= model.maxPasses()) return kDone;
    if (const ReturnCode code = model.beginPass(); code < 0) return code;
  }
}

ReturnCode DemographicRun::train(const RunContext& context) {
  parameters_.pcvActiveFields = context.fields;
  if (const ReturnCode code = openMappings(context); code < 0) return code;
  ReturnCode code = kDone;
  ZORSSegmentationModel model(parameters_, code);
  if (code < 0) return code;
  if (code = passes(model); code < 0) return code;
  model.finishRun(parameters_.pcvResultFile);
  for (const auto step :
       {&ZORSSegmentationModel::initResult, &ZORSSegmentationModel::copySegmentsInResult,
        &ZORSSegmentationModel::copyRestInResult}) {
    if (code = (model.*step)(); code < 0) return code;
  }
  ZORDClusteringResult& result = *model.outputResult();
  result.setMiningSettings(parameters_.pcvMiningSettings);
  {
    std::ofstream out(parameters_.pcvResultFile, std::ios::binary | std::ios::trunc);
    if (code = result.save(out); code < 0) return code;
    writeSimilaritySection(out, model);
    if (!out.flush())
      return fileError(zor::msg::kFileNotWritten, parameters_.pcvResultFile, systemReason());
  }
  model.printMissingValueStatistic();
  return model.writeBestRecords(parameters_.pcvResultFile);
}

// Scores as the SQL functions do: the model is the one that the import makes of the result file,
// and each row reaches its fields by name, with the values that a record text would carry.
ReturnCode DemographicRun::apply(const RunContext& /*context*/) {
  const auto converted = ZORUFile::newTempFileName("ZOR");
  if (!converted) {
    return miningError(msg::kNoTemporaryFile, ZORUFile::getTempDirectory(), systemReason());
  }
  ReturnCode code = zorDemogrClusterConvertV6XML(parameters_.pcvInputResultFile.c_str(),
                                                 converted->path().c_str());
  if (code < 0) return code;
  std::ifstream in(converted->path(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string document = text.str();
  ZORSSegmentationModel model(ZOR_UseMode::kApplication);
  std::unique_ptr<ZORDClusteringResult> result;
  const ZORLangContext context;
  code = model.loadModelXML({document.data(), document.size(), 0}, &context, result);
  if (code < 0) return code;
  ZORDataInput& data = *parameters_.pcvDataSourceInput;
  const FieldList modelFields =
      concatFields(model.activeCatFields(), model.activeDiscNumFields(), model.activeContFields());
  if (auto* table = dynamic_cast<ZORDataSourceInput*>(&data)) {
    for (const ZORField* field : modelFields) table->takeDataTypeOf(*field);
  }
  std::vector<std::pair<ZORField*, const ZORField*>> bound;
  for (ZORField* field : modelFields) {
    field->allValuesAreValid(false);
    bound.emplace_back(field, data.getField(field->getName()));
  }
  if (code = model.prepareOutput(parameters_, data); code < 0) return code;
  if (code = data.open(); code < 0) return code;
  long rows = 0, withoutCluster = 0;
  while (data.getNextRecord()) {
    for (auto& [mine, theirs] : bound) copyValue(*mine, theirs);
    int newSegment = 0;
    model.processOneRecord(newSegment);
    ++rows;
    if (!model.joinsBestSegment()) ++withoutCluster;
    if (code = model.writeOutputFields(); code < 0) return code;
  }
  if (data.getState() != ZORDataInput::State::kEndOfData) return kError;
  // SQL warns of each such row; the run says it once.
  return withoutCluster > 0 ? miningWarning(msg::kRowsWithoutCluster, withoutCluster, rows) : kDone;
}

}  // namespace

RunKind demographicKind() {
  return {
      "demographic",
      "demographic clustering: clusters of records that agree on most fields",
      {{ZOR_UseMode::kTraining, Need::kNever, Need::kNever, Need::kRequired, Need::kNever},
       {ZOR_UseMode::kApplication, Need::kNever, Need::kRequired, Need::kNever, Need::kRequired}},
      ZOR_FieldType::kDiscreteNumeric,
      ZOR_FieldType::kDiscreteNumeric,
      [] { return std::make_unique<DemographicRun>(); }};
}

}  // namespace zor::tool
