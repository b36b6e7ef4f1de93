#include "engines/neural/training/kohonen_run.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "anacore/text/zor_string.h"
#include "engines/neural/agent.h"
#include "engines/neural/import_object.h"
#include "engines/neural/map_reach.h"
#include "engines/neural/training/messages.h"

namespace zor {

namespace tmsg = neural::training::msg;

namespace {

void trace(long level, const std::string& text) {
  ZORMsg::trace(ZOR_Component::kMining, level, tmsg::kClusterTrace, text);
}
std::string real(double value) { return ZORString::fromRealC(value); }
std::string whole(long value) { return ZORString::fromInt(value); }

double optionValue(std::string_view options, std::string_view name, bool& given) {
  const std::size_t at = options.find(name);
  given = at != std::string_view::npos;
  if (!given) return 0.0;
  const std::string rest(options.substr(at + name.size()));
  return std::strtod(rest.c_str(), nullptr);
}

// Without normalisation the map measures the raw values, and a value beyond the map's room would
// square to more than a double holds: the distances, and the weights that they pull, would no
// longer be finite numbers. At the other end, rows whose every input differs by less than the root
// of the smallest normal double have distances that round to 0 or lose their digits: every row
// would go to the first of the units that tie. A categorical input, 0 or 1 to the map, always
// tells its rows apart.
ReturnCode checkRawInputs(const FieldList& inputs, long encoded) {
  const double most = kohonen::room(encoded);
  bool categorical = false;
  const ZORField* widest = nullptr;
  ZORRNormalizedFieldParams widestLimits;
  for (ZORField* field : inputs) {
    if (field->isCategorical()) {
      categorical = true;
      continue;
    }
    ZORRNormalizedFieldParams params;
    params.field = field->asNumeric();
    ZORRNormalizeDataFilter::computeLimits(ZOR_OutlierTreatment::kValidValues, params);
    for (const double value : {params.low, params.high}) {
      if (!(std::abs(value) <= most)) {
        return miningError(tmsg::kBeyondMapRoom, field->getName(), value, most, encoded);
      }
    }
    if (widest == nullptr || params.high - params.low > widestLimits.high - widestLimits.low) {
      widest = field;
      widestLimits = params;
    }
  }
  const double spread = widestLimits.high - widestLimits.low;
  if (!categorical && widest != nullptr && spread > 0.0 && spread < std::sqrt(DBL_MIN)) {
    return miningError(tmsg::kTooCloseForMap, widest->getName(), widestLimits.low,
                       widestLimits.high, std::sqrt(DBL_MIN));
  }
  return kDone;
}

}  // namespace

ReturnCode ZORRClusterRun::initParameters() {
  agent_.workingDirectory = p_.pcvWorkingDirectory;
  agent_.options = p_.pcvOptions;
  maxClusters_ = p_.cvMaxNumberOfClusters <= 0 ? 9 : p_.cvMaxNumberOfClusters;
  maxPasses_ = p_.cvMaxNumberOfPasses <= 0 ? 10 : p_.cvMaxNumberOfPasses;
  rows_ = p_.cvNbOfNetworkRows;
  columns_ = p_.cvNbOfNetworkColumns;
  mapSizeFromClusters_ = rows_ == 0;
  bool given = false;
  sigma_ = optionValue(agent_.options, "-sigma", given);
  if (given) trace(1, "option sigma = " + real(sigma_));
  // A width that is no finite number leaves the neighbourhood of the winner undefined.
  if (!std::isfinite(sigma_)) {
    return miningError(tmsg::kBadMapOption, "-sigma",
                       "a finite width of the neighbourhood, or 0 for the map's own", real(sigma_));
  }
  winner_ = optionValue(agent_.options, "-winner", given);
  if (given) trace(1, "option winner = " + real(winner_));
  // A rate above 1 moves a unit past the record, and the map's units would swing ever farther out.
  if (!(winner_ <= 1.0)) {
    return miningError(tmsg::kBadMapOption, "-winner",
                       "a learning rate of at most 1, or 0 for the map's own", real(winner_));
  }
  trace(1, "Parms -- UseMode: " + whole(static_cast<long>(p_.cvUseMode)) +
               "  Max segs: " + whole(maxClusters_) + "  Max passes: " + whole(maxPasses_) +
               "  Normalize: " + whole(p_.cvNormalizeData) +
               "  ModelType: " + whole(p_.cvNetworkModel));
  agent_.baseInput = p_.pcvDataSourceInput;
  if (agent_.baseInput == nullptr) return miningError(tmsg::kNoModel);
  supplementary_ = agent_.baseInput->getFields(p_.pcvSupplementaryFields);
  return kDone;
}

ReturnCode ZORRClusterRun::train() {
  ZORDataInput& base = *agent_.baseInput;
  auto owned = std::make_unique<ZORRCluModel>(std::make_unique<ZORDNeuralClusteringResult>());
  ZORRCluModel& model = *owned;
  agent_.setModel(std::move(owned));
  model.agent = &agent_;
  // The outlier treatment of the settings reaches the model here, once the model exists.
  model.outlierTreatment = p_.cvOutlierTreatment;
  agent_.setNormalizeData(p_.cvNormalizeData != 0 ? 1 : 0);
  import_ = std::make_unique<ZORRImport>("Import");
  map_ = std::make_unique<KohonenMapNetwork>("KMapNetwork");
  model.import = static_cast<ZORRImport*>(import_.get());
  model.map = static_cast<KohonenMapNetwork*>(map_.get());
  if (!agent_.workingDirectory.empty()) {
    trace(1, " Use LookasideBuffer in work directory: " + agent_.workingDirectory);
  }
  // The map's own widths are kept unless -sigma gives the first; -winner gives the learning rate
  // of the winning unit in the first pass, and 0 leaves the map's own.
  const double finalSigma = model.map->findParameter("FinalSigma")->getFloat();
  const double finalRate = model.map->findParameter("FinalRate")->getFloat();
  if (sigma_ > 0.0) model.map->setSigma(sigma_, finalSigma);
  if (winner_ > 0.0) model.map->setLearningRate(winner_, finalRate);
  ZORMsg::writeStatus(tmsg::kPhaseStatistics, 0, 0.0, tmsg::kQualityMap, -1.0,
                      tmsg::kPhaseStatistics);

  NameList names = p_.pcvActiveFields;
  names.insert(names.end(), p_.pcvSupplementaryFields.begin(), p_.pcvSupplementaryFields.end());
  const FieldList fields = base.getFields(names);
  const long count = ZORRAgent::computeStatistics(base, p_.pcvStatisticsFields);
  if (count < 0) return 2;
  agent_.recordCount = count;
  if (!p_.pcvInputResultFile.empty() && readResultStatistics(p_.pcvInputResultFile, fields) < 0) {
    return 2;
  }
  const FieldList inputs = ZORRAgent::concatContDiscr(base.getContinuousFields(p_.pcvActiveFields),
                                                      base.getDiscreteFields(p_.pcvActiveFields));
  const int normalize = p_.cvNormalizeData != 0 ? 1 : 0;
  agent_.setInputFields(inputs, normalize);
  model.import->setSourceFields(inputs, normalize, nullptr);
  if (normalize == 0) {
    if (const ReturnCode code = checkRawInputs(inputs, model.import->inputSize()); code < 0) {
      return code;
    }
  }
  PYXFloatBuffer& buffer = model.import->outputBuffer();
  model.map->inputBuffer().setDataLink(buffer.getSize(), buffer.data());
  agent_.top = &base;
  if (agent_.openTrainingInput(nullptr) < 0) return 1;
  if (cluster() != 0) return miningError(tmsg::kTrainingFailed);
  // The result is written only with weights that the map's scoring takes.
  return kohonen::checkWeights(*model.map);
}

int ZORRClusterRun::cluster() {
  ZORRCluModel& model = *agent_.myModel();
  KohonenMapNetwork& map = *model.map;
  ZORRImport& import = *model.import;
  ZORMsg::writeStatus(tmsg::kPhaseTraining, 0, 0.0, tmsg::kQualityMap, 0.0, tmsg::kPhaseTraining);
  trace(1, "Training the neural network ");
  if (mapSizeFromClusters_) {
    rows_ = columns_ = static_cast<long>(std::sqrt(static_cast<double>(maxClusters_)));
  }
  trace(1, "Creating Kohonen Map with architecture : " + whole(import.inputSize()) + " " +
               whole(rows_) + " " + whole(columns_));
  if (const int code = map.setArchitecture(import.inputSize(), rows_, columns_); code != 0) {
    return code;
  }
  map.setEpochs(maxPasses_);
  map.computeGaussianParms();
  agent_.objects().append(import_);
  agent_.objects().append(map_);

  // The map learns in run mode 0; scoring always sets 1.
  map.setRunMode(0);
  ZORDataInput& top = *agent_.top;
  for (long pass = 0; pass < maxPasses_; ++pass) {
    if (top.rewind() < 0) return -1;
    import.beginEpoch();
    map.beginEpoch();
    while (top.getNextRecord()) {
      if (import.process() != 0 || map.process() != 0) return -1;
    }
    if (top.failed()) return -1;
    import.endEpoch();
    map.endEpoch();
    ZORMsg::updateStatusIteration(pass + 1,
                                  static_cast<float>(pass + 1) / static_cast<float>(maxPasses_));
    ZORMsg::updateStatusQuality(tmsg::kQualityMap, map.quantizationError());
  }
  trace(1, "Number of Epochs = " + whole(map.epochsDone()));
  return 0;
}

ReturnCode ZORRClusterRun::readResultStatistics(const std::string& path,
                                                const FieldList& fields) const {
  trace(1, "Load stats from input result: " + path);
  ZORDBasicDescrStatsResult result;
  if (result.load(path) < 0) return modelNotLoaded();
  return result.checkFieldsForStatistic(fields);
}

ReturnCode ZORRClusterRun::application() {
  ZORMsg::writeStatus(tmsg::kPhaseApplication, -1, 0.0, tmsg::kQualityMap, -1.0,
                      tmsg::kPhaseApplication);
  const std::string& file = p_.pcvInputResultFile;
  trace(1, "Load input results file: " + file);
  if (const ReturnCode code = agent_.loadV6ResultFile(file.c_str()); code < 0) return code;
  ZORRCluModel& model = *agent_.myModel();
  FieldList discrete;
  NumericFieldList continuous;
  const FieldList fields = agent_.baseInput->getFields(p_.pcvActiveFields);
  if (const ReturnCode code =
          model.result().checkFieldsForApplication(fields, discrete, continuous);
      code < 0) {
    return code;
  }
  trace(1, "PYXAgent restored from result file: " + file);
  agent_.setInputFields(ZORRAgent::concatContDiscr(continuous, discrete), model.normalize);
  if (const ReturnCode code = model.setDefaultInputLinks(nullptr); code < 0) return code;
  agent_.top = agent_.baseInput;
  if (agent_.openDataInput() < 0) return 1;
  rows_ = model.map->rows();
  columns_ = model.map->columns();
  agent_.recordCount = agent_.top->getInputSize();
  return kDone;
}

}  // namespace zor
