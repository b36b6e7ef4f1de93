// The training of a neural classification run: its settings, the architecture search, the passes
// and fine training.

#include "engines/neural/training/classify_run.h"

#include <algorithm>
#include <cmath>

#include "anacore/text/files.h"
#include "anacore/text/numbers.h"
#include "anacore/text/zor_string.h"
#include "engines/neural/agent.h"
#include "engines/neural/import_object.h"
#include "engines/neural/training/messages.h"

namespace zor {

namespace tmsg = neural::training::msg;

namespace {

// Learning passes in each cycle of fineTraining before the network is evaluated once on the test
// records.
constexpr int kPassesPerCycle = 5;
constexpr int kCandidates = 5;
constexpr double kAutomaticRate = 0.02;
constexpr double kAutomaticMomentum = 0.9;
// Used while training; the final pass sets 0.5 instead.
constexpr double kTrainingThreshold = 0.2;

void trace(long level, const std::string& text) {
  ZORMsg::trace(ZOR_Component::kMining, level, tmsg::kClassifyTrace, text);
}
std::string real(double value) { return ZORString::fromRealC(value); }
std::string whole(long value) { return ZORString::fromInt(value); }

// The next word after `at`, which moves past it; empty at the end of the text.
std::string_view nextWord(std::string_view text, std::size_t& at) {
  constexpr std::string_view kBlanks = " \t\r\n";
  // npos is cut down to the text length, so at the end of the text the word is empty and substr
  // still gets a valid position.
  const std::size_t begin = std::min(text.find_first_not_of(kBlanks, at), text.size());
  const std::size_t end = std::min(text.find_first_of(kBlanks, begin), text.size());
  at = end;
  return text.substr(begin, end - begin);
}

}  // namespace

// Turns the parameters into the settings of the run and fills in defaults. It has to run before
// train, which reads the settings, the base input and the class field set here.
ReturnCode ZORRClassifyRun::initParameters() {
  s_.hidden[0] = p_.cvNbHiddenUnits1;
  s_.hidden[1] = p_.cvNbHiddenUnits2;
  s_.hidden[2] = p_.cvNbHiddenUnits3;
  long* h = s_.hidden;
  // The sizes 0, 0, 1 are not a network with one unit but the request to search for an
  // architecture.
  s_.automaticArchitecture = h[0] == 0 && h[1] == 0 && h[2] == 1;
  if (!s_.automaticArchitecture) {
    // The sizes that are 0 move to the end.
    if (h[1] == 0) h[1] = std::exchange(h[2], 0);
    // The sizes 0, 0, 4 have become 0, 4, 0 and turn into 4, 0, 0 here. The sizes 0, 5, 3 become
    // 5, 0, 3 here, and the next line closes the gap to 5, 3, 0.
    if (h[0] == 0) h[0] = std::exchange(h[1], 0);
    if (h[1] == 0) h[1] = std::exchange(h[2], 0);
  }
  s_.learningRate = p_.cvLearnRate;
  s_.momentum = p_.cvMomentum;
  // A rate of 0 asks for automatic learning; setUpNetwork then ignores the given momentum as well.
  s_.automaticLearning = s_.learningRate == 0.0;
  // A negative value stands for not given, so 0 is kept as a real target or limit.
  s_.targetAccuracy = p_.cvAverageClassifError < 0.0 ? 80.0 : p_.cvAverageClassifError;
  s_.errorLimit = p_.cvWorstCaseClassifError < 0.0 ? 20.0 : p_.cvWorstCaseClassifError;
  s_.inFraction = p_.cvInFraction;
  s_.outFraction = p_.cvOutFraction;
  // One fraction that is not positive replaces both, giving four training records to one test
  // record. Later code relies on both being positive, as when train divides by their sum.
  if (s_.inFraction <= 0 || s_.outFraction <= 0) {
    miningWarning(tmsg::kBadFractions);
    s_.inFraction = 4;
    s_.outFraction = 1;
  }
  // Only 0 selects the default of 500 passes.
  s_.maxPasses = p_.cvMaxNbOfPasses == 0 ? 500 : p_.cvMaxNbOfPasses;
  agent_.workingDirectory = p_.pcvWorkingDirectory;
  agent_.options = p_.pcvOptions;
  agent_.inFraction = s_.inFraction;
  agent_.outFraction = s_.outFraction;
  if (const ReturnCode code = readOptions(); code < 0) return code;
  s_.sensitivityAnalysis = p_.cvUseMode == ZOR_UseMode::kTraining;
  trace(1, "Parms -- UseMode: " + whole(static_cast<long>(p_.cvUseMode)) +
               " Accuracy: " + real(s_.targetAccuracy) + " Error Limit: " + real(s_.errorLimit) +
               " Normalize: " + whole(p_.cvNormalizeData) +
               " ModelType: " + whole(p_.cvNetworkModel));
  agent_.baseInput = p_.pcvDataSourceInput;
  classField_ = nullptr;
  // An application run needs no class field, so it leaves before the lookup.
  if (p_.cvUseMode == ZOR_UseMode::kApplication) return kDone;
  // A missing input leaves the class field null and ends in the same error as an unknown field
  // name.
  if (agent_.baseInput != nullptr) classField_ = agent_.baseInput->getField(p_.pcvClassField);
  if (classField_ == nullptr) return miningError(tmsg::kClassFieldMissing, p_.pcvClassField);
  return kDone;
}

// Finds the options by searching the whole text, so their order does not matter. "-errorWeight yes
// 2.5" gives the label "yes" the weight 2.5; the label is a single word, since a blank ends it.
ReturnCode ZORRClassifyRun::readOptions() {
  const std::string_view text = p_.pcvOptions;
  if (text.find("-allPasses") != std::string_view::npos) s_.terminationDetection = false;
  if (text.find("-sortSensitivity") != std::string_view::npos) s_.sortSensitivity = true;
  std::size_t at = text.find("-errorWeight");
  if (at == std::string_view::npos) return kDone;
  at += std::string_view("-errorWeight").size();
  const std::string_view label = nextWord(text, at);
  const std::string_view weightWord = nextWord(text, at);
  const std::optional<double> weight = zorStringToRealC(weightWord);
  // An infinite weight would make every step of the class's units infinite.
  if (!weight || !std::isfinite(*weight) || *weight < 0.0) {
    return miningError(tmsg::kBadErrorWeight, weightWord);
  }
  s_.errorWeightLabel = label;
  s_.errorWeight = *weight;
  return kDone;
}

// Runs the training from an empty agent to a trained network: model and import, statistics, input
// chain, record counts, then the architecture search or the single network. The order matters,
// because each step reads what the earlier ones left in the agent, the class field or the import.
ReturnCode ZORRClassifyRun::train() {
  ZORDataInput& base = *agent_.baseInput;
  auto owned = std::make_unique<ZORRClfModel>(std::make_unique<ZORDNeuralClassificationResult>());
  ZORRClfModel& model = *owned;
  // Only the pointer is handed over, so the reference model stays usable after the move.
  agent_.setModel(std::move(owned));
  model.agent = &agent_;
  model.classField = classField_;
  // Scoring normalises the inputs exactly when the training did.
  agent_.setNormalizeData(p_.cvNormalizeData != 0 ? 1 : 0);
  agent_.optionalOutlierTreatment(agent_.options);
  std::unique_ptr<PYXObject> import = std::make_unique<ZORRImport>("Import");
  // The plain pointers are taken while import still holds the object; append below is given the
  // owner, and these two do not own anything.
  import_ = model.import = static_cast<ZORRImport*>(import.get());
  if (!agent_.workingDirectory.empty()) {
    trace(1, " Using LookasideBuffer in working directory: " + agent_.workingDirectory);
  }
  agent_.objects().append(import);
  ZORMsg::writeStatus(tmsg::kPhaseStatistics, 0, 0.0, tmsg::kQualityAccuracy, -1.0,
                      tmsg::kPhaseStatistics);
  import_->classification = 1;

  // The statistics pass comes before the checks and the opening of the chain, because the number
  // of known class values is read from the field's statistics further down.
  const long count = ZORRAgent::computeStatistics(base, p_.pcvStatisticsFields);
  if (count < 0) return 2;
  agent_.recordCount = count;
  if (classField_->isContinuous())
    return miningError(tmsg::kContinuousClass, classField_->getName());
  // The import takes a network for classification only when its classes are texts.
  if (classField_->asNumeric() != nullptr) {
    return miningError(tmsg::kNumericClass, classField_->getName());
  }

  const FieldList inputs = ZORRAgent::concatContDiscr(base.getContinuousFields(p_.pcvInputFields),
                                                      base.getDiscreteFields(p_.pcvInputFields));
  const int normalize = p_.cvNormalizeData != 0 ? 1 : 0;
  // The 0 leaves the class unscaled even when the inputs are normalised.
  agent_.setInputOutputFields(inputs, normalize, classField_, 0);
  import_->setSourceFields(inputs, normalize, classField_);
  // The chain starts again from the base input, and openTrainingInput puts its stages on top of
  // it.
  agent_.top = &base;
  if (agent_.openTrainingInput(classField_) < 0) return 1;

  // The sizes can be asked for only after setSourceFields has told the import its fields.
  inputSize_ = import_->inputSize();
  outputSize_ = import_->outputSize();
  const long classCount = classField_->discreteStatistics().getSumOfFrequencies();
  // With fractions 4 and 1, 1000 records split into 800 and 200, and 7 records into 5 and 2, since
  // the cast drops the remainder. Working in double keeps the product from overflowing.
  s_.trainingRecords =
      static_cast<long>(static_cast<double>(count) * static_cast<double>(s_.inFraction) /
                        static_cast<double>(s_.inFraction + s_.outFraction));
  s_.testRecords = count - s_.trainingRecords;
  trace(1, whole(count) + "-> Num Training recs = " + whole(s_.trainingRecords) +
               "  Num Test recs = " + whole(s_.testRecords));
  // Each share must reach its own fraction. With 4 and 1, 4 records split into 3 and 1 and are
  // refused, while 5 split into 4 and 1 and pass. This also keeps trainingRecords above 0 for the
  // division below.
  if (s_.trainingRecords < s_.inFraction || s_.testRecords < s_.outFraction) {
    return miningError(tmsg::kTooFewRecords, s_.trainingRecords, s_.testRecords);
  }
  // Fewer than one record in a hundred with a known class is too little to train on. The count
  // cannot be 0 after the check above.
  if (static_cast<float>(classCount) / static_cast<float>(count) < 0.01F) {
    return miningError(tmsg::kFewClassValues);
  }
  // Larger inputs get fewer epochs per search: 1000 training records give 100, cut to 50; 10000
  // give 10; 200000 give 0, raised to 1.
  s_.architectureEpochs = std::clamp(100000 / s_.trainingRecords, 1L, 50L);
  s_.trainingEpochs = s_.maxPasses;
  trace(1, "Max arch epochs = " + whole(s_.architectureEpochs) +
               " Max train epochs = " + whole(s_.trainingEpochs));

  // Both functions return 0 for success even when the network did not reach the desired accuracy;
  // only a failure ends the run here.
  if ((s_.automaticArchitecture ? trainNetworks() : trainSingleNetwork()) != 0) return kError;
  // The network joins the agent's objects only after its training has succeeded. net_ and the
  // model keep their plain pointers to the same object.
  std::unique_ptr<PYXObject> network = std::move(network_);
  agent_.objects().append(network);
  return kDone;
}

std::unique_ptr<BackPropNetwork> ZORRClassifyRun::newNetwork(std::string name) const {
  auto network = std::make_unique<BackPropNetwork>(std::move(name));
  PYXFloatBuffer& buffer = import_->outputBuffer();
  // The network is given the address of the import's output buffer, so one import step per record
  // feeds every network. The import must know its fields by now, and the buffer must outlive the
  // networks.
  network->inputBuffer().setDataLink(buffer.getSize(), buffer.data());
  return network;
}

void ZORRClassifyRun::setUpNetwork(BackPropNetwork& network) const {
  if (!s_.errorWeightLabel.empty()) {
    // A label that is no class of the field gives a negative index and leaves the error factors as
    // they are.
    const long c = ZORRImport::classValue(*classField_, s_.errorWeightLabel);
    // The output units run against the class order, as in scoreRecords: with 3 outputs, class 0
    // belongs to unit 2.
    if (c >= 0) network.setErrorFactor(static_cast<int>(outputSize_ - c - 1), s_.errorWeight);
  }
  network.setDecisionThreshold(kTrainingThreshold);
  if (s_.automaticLearning) {
    network.setAutoLearning(1);
    network.setLearningRate(kAutomaticRate);
    network.setMomentum(kAutomaticMomentum);
  } else {
    network.setAutoLearning(0);
    network.setLearningRate(s_.learningRate);
    network.setMomentum(s_.momentum);
  }
  network.furtherWord = 0;
  network.sensitivityWord = s_.sensitivityAnalysis ? 1 : 0;
}

int ZORRClassifyRun::trainSingleNetwork() {
  network_ = newNetwork("ClassificationNetwork");
  // net_ and the model point to the object that network_ owns until train hands it to the agent.
  net_ = agent_.myModel()->network = network_.get();
  if (const int code = network_->setNetArchitecture(inputSize_, s_.hidden[0], s_.hidden[1],
                                                    s_.hidden[2], outputSize_, 0);
      code != 0) {
    return code;
  }
  setUpNetwork(*network_);
  const std::string architecture = network_->architectureText();
  ZORMsg::writeStatus(tmsg::kPhaseTraining, 0, 0.0, tmsg::kQualityAccuracy, 0.0,
                      tmsg::kRemarkArchitecture, makeTokens(architecture));
  trace(1, "Created BackProp Network with architecture: " + architecture);
  // fineTraining returns 1 or 0 for converged or not, and both count as success here.
  return fineTraining() < 0 ? kError : 0;
}

// Trains five candidates side by side on the same records, compares them in one pass with run mode
// 1, and passes the one with the lowest error to fineTraining.
int ZORRClassifyRun::trainNetworks() {
  ZORMsg::writeStatus(tmsg::kPhaseArchitecture, 0, 0.0, tmsg::kQualityAccuracy, 0.0,
                      tmsg::kPhaseArchitecture);
  const long n = inputSize_ + outputSize_;
  const long d = n < 100 ? 2 : n < 200 ? 4 : 6;
  // With 10 inputs and 2 outputs, n is 12 and d is 2, so the first layers have 0, 2, 12, 24 and 6
  // units. With n = 120, d is 4 and the last three have 15, 30 and 15. Only the last candidate has
  // a second layer, as wide as the output.
  const long hidden1[kCandidates] = {0, std::min(inputSize_, outputSize_), n < 15 ? n : n / (2 * d),
                                     n < 15 ? 2 * n : n / d, n < 15 ? n / d : n / (2 * d)};
  const long hidden2[kCandidates] = {0, 0, 0, 0, outputSize_};
  std::vector<std::unique_ptr<BackPropNetwork>> candidates;
  std::vector<BackPropNetwork*> networks;
  for (int i = 0; i < kCandidates; ++i) {
    const std::string name = "Network" + std::to_string(i + 1);
    trace(1, "Creating Back Propagation Network " + name);
    // The reference points to the network itself and not to the vector's element, so it stays
    // valid when the vector grows.
    BackPropNetwork& network = *candidates.emplace_back(newNetwork(name));
    networks.push_back(&network);
    // The seeds are fixed and differ between the candidates, so the choice does not depend on a
    // random start from run to run.
    network.setSeed(i + 1);
    if (const int code =
            network.setNetArchitecture(inputSize_, hidden1[i], hidden2[i], 0, outputSize_, 0);
        code != 0) {
      return code;
    }
    trace(1, "    Network Arch. " + network.architectureText());
    setUpNetwork(network);
  }

  selectRecords(false);
  for (BackPropNetwork* network : networks) network->setRunMode(0);
  for (long e = 0; e < s_.architectureEpochs; ++e) {
    // selectRecords has already rewound the input for the first epoch.
    if (e > 0) agent_.top->rewind();
    if (processPass(networks) < 0) return miningError(tmsg::kPassFailed, "Network1-5");
    double best = 0.0;
    for (const BackPropNetwork* network : networks)
      best = std::max(best, network->percentCorrect());
    ZORMsg::updateStatusIteration(
        e, static_cast<float>(e) / static_cast<float>(s_.architectureEpochs));
    ZORMsg::updateStatusQuality(tmsg::kQualityAccuracy, best / 100.0);
  }
  // The comparison also reads the training share; the test records first come into use in
  // fineTraining.
  selectRecords(false);
  for (BackPropNetwork* network : networks) network->setRunMode(1);
  if (processPass(networks) < 0) return miningError(tmsg::kPassFailed, "Network1-5");

  // A NaN error is never lower, so it is never chosen.
  int chosen = -1;
  // An error of 100 or more is never chosen, and of two equal errors the earlier candidate wins.
  double lowest = 100.0;
  for (int i = 0; i < kCandidates; ++i) {
    const BackPropNetwork& network = *networks[i];
    if (network.averageRmsError() < lowest) {
      lowest = network.averageRmsError();
      chosen = i;
    }
    if (ZORMsg::cvTraceLevel() != 0) {
      trace(1, "Epoch " + whole(network.epochsDone()) + "  Arch <" + network.architectureText() +
                   " " + real(network.percentCorrect()) + "/" + real(network.percentIncorrect()) +
                   "> = AvgRMSErr " + real(network.averageRmsError()));
    }
  }
  if (chosen < 0) return miningError(tmsg::kNoUsableCandidate);
  // The chosen network is moved out before candidates is cleared, which destroys the others; from
  // then on the other pointers in networks must not be used.
  network_ = std::move(candidates[chosen]);
  network_->setName("ClassificationNetwork");
  net_ = agent_.myModel()->network = network_.get();
  candidates.clear();
  ZORMsg::writeStatus(tmsg::kPhaseTraining, 0, 0.0, tmsg::kQualityAccuracy,
                      net_->percentCorrect() / 100.0, tmsg::kRemarkChosen,
                      makeTokens(net_->architectureText()));
  return fineTraining() < 0 ? kError : 0;
}

// Rewinds the chain and picks the share: false delivers the training records, true the complement,
// which is the test records.
void ZORRClassifyRun::selectRecords(bool testRecords) const {
  agent_.top->rewind();
  if (agent_.sampleFilter) agent_.sampleFilter->setComplementBehavior(testRecords);
}

// Runs all given networks through one pass over the selected records. Returns 0, or -1 on any
// failure. The caller must have rewound the input and set the run mode.
int ZORRClassifyRun::processPass(std::span<BackPropNetwork* const> networks) {
  if (import_->beginEpoch() != 0) return -1;
  for (BackPropNetwork* network : networks) {
    if (network->beginEpoch() != 0) return -1;
  }
  ZORDataInput& top = *agent_.top;
  while (top.getNextRecord()) {
    // A record without a class teaches nothing, so it reaches neither the import nor a network.
    if (!classField_->hasValue()) continue;
    if (import_->process() != 0) return -1;
    for (BackPropNetwork* network : networks) {
      if (network->process() != 0) return -1;
    }
  }
  if (top.failed() || import_->endEpoch() != 0) return -1;
  // The code 99 asks for endEpoch to be called again. The next round calls all networks, also
  // those that had already returned 0, and the loop ends once none returns 99.
  for (bool again = true; again;) {
    again = false;
    for (BackPropNetwork* network : networks) {
      const int code = network->endEpoch();
      if (code == 99) {
        again = true;
      } else if (code != 0) {
        return -1;
      }
    }
  }
  return 0;
}

bool ZORRClassifyRun::saveNetwork(const std::string& path) const {
  return net_->saveToFile(path) == 1;
}

// The network taken back reports the figures of the pass it was saved after.
bool ZORRClassifyRun::restoreNetwork(const std::string& path) const {
  return net_->restoreFromFile(path) == 1;
}

// The stream's numbers do not depend on the locale, so the best network is kept without switching
// it. The file goes whichever way this ends.
int ZORRClassifyRun::fineTraining() {
  BackPropNetwork& network = *net_;
  const std::optional<TemporaryFile> file =
      ZORUFile::newTempFileName("zorBestNet", agent_.workingDirectory);
  // The starting network is saved before the first cycle, so there is a file to go back to even if
  // no cycle improves on it.
  if (!file || !saveNetwork(file->path())) {
    return miningError(tmsg::kBestNetworkNotKept, file ? file->path() : agent_.workingDirectory,
                       systemReason());
  }
  trace(1, "Temporary best network filename = " + file->path());
  auto best = static_cast<float>(network.percentCorrect());
  float previous = best;
  trace(1, "Saving best net with score = " + real(best));
  long withoutImprovement = 0;
  double a = 0.0, e = 0.0;
  long epochs = 0;
  BackPropNetwork* const networks[] = {&network};
  for (bool stop = false; !stop;) {
    // One cycle is five learning passes over the training records and then one evaluation pass
    // over the test records, whose figures drive the decisions below.
    selectRecords(false);
    network.setRunMode(0);
    for (int pass = 0; pass < kPassesPerCycle; ++pass) {
      // The first pass starts on the input that selectRecords has just rewound.
      if (pass > 0) agent_.top->rewind();
      if (processPass(networks) < 0) return miningError(tmsg::kPassFailed, network.getName());
    }
    selectRecords(true);
    network.setRunMode(1);
    if (processPass(networks) < 0) return miningError(tmsg::kPassFailed, network.getName());

    a = network.percentCorrect();
    e = network.percentIncorrect();
    epochs = network.epochsDone();
    lastProgress_ = static_cast<float>(epochs) / static_cast<float>(s_.trainingEpochs);
    ZORMsg::updateStatusIteration(epochs, lastProgress_);
    ZORMsg::updateStatusQuality(tmsg::kQualityAccuracy, a / 100.0);
    if (a > best) {
      if (!saveNetwork(file->path()))
        return miningError(tmsg::kBestNetworkNotKept, file->path(), systemReason());
      best = static_cast<float>(a);
      withoutImprovement = 0;
      trace(1, "Saving best network with score = " + real(best));
    } else {
      ++withoutImprovement;
    }
    // Gives up when four things hold: the accuracy is below the best, it is at least 1% below the
    // previous cycle, more than five cycles have passed without a new best, and twice the accuracy
    // exceeds the target. With target 80, best 75 and previous 70, an accuracy of 69 qualifies
    // from the sixth such cycle on, as 69 <= 69.3 and 138 > 80.
    if (s_.terminationDetection && a < best && a <= 0.99 * previous && withoutImprovement > 5 &&
        2.0 * a > s_.targetAccuracy) {
      if (!restoreNetwork(file->path())) {
        return miningError(tmsg::kBestNetworkNotKept, file->path(), systemReason());
      }
      trace(1, "Current net accuracy = " + real(a));
      trace(1, "Previous net accuracy = " + real(previous));
      trace(1, "Restoring best net, with accuracy=" + real(best));
      stop = true;
      // The figures now come from the restored network, so the tests below and the final report
      // describe the network that is kept.
      a = best;
      e = network.percentIncorrect();
      epochs = network.epochsDone();
    } else {
      previous = static_cast<float>(a);
    }
    // Both figures must be met: the unknown share counts as neither correct nor incorrect, so a
    // low error alone does not mean a high accuracy.
    if (a >= s_.targetAccuracy && e <= s_.errorLimit) stop = true;
    // The limit is tested only after a whole cycle, so training may run past it by some passes.
    if (epochs >= s_.trainingEpochs) stop = true;
  }

  // Tested again, because the loop also ends at the epoch limit or after going back to the best
  // network.
  const bool converged = a >= s_.targetAccuracy && e <= s_.errorLimit;
  const Tokens epochsText = makeTokens(epochs);
  if (converged) {
    ZORMsg::writeStatus(tmsg::kPhaseTraining, epochs, 1.0, tmsg::kQualityAccuracy, a / 100.0,
                        tmsg::kRemarkConverged, epochsText);
  } else {
    ZORMsg::writeStatus(tmsg::kPhaseTraining, epochs, lastProgress_, tmsg::kQualityAccuracy,
                        a / 100.0, tmsg::kRemarkNotConverged, epochsText);
  }
  if (ZORMsg::cvTraceLevel() > 0) {
    trace(1, "Number of epochs = " + whole(network.epochsDone()));
    trace(1, converged ? "Success - network converged to desired accuracy"
                       : "Failure - network did not converge to desired accuracy");
    trace(1, "Accuracy = " + real(network.percentCorrect()) +
                 "  %Error = " + real(network.percentIncorrect()) +
                 "  %Unknown = " + real(network.percentUnknown()));
  }
  // Not converging is not an error: 0 and 1 both leave a usable network, and only negative codes
  // report a failure.
  return converged ? 1 : 0;
}

ReturnCode ZORRClassifyRun::application() {
  ZORMsg::writeStatus(tmsg::kPhaseApplication, -1, 0.0, tmsg::kQualityAccuracy, -1.0,
                      tmsg::kPhaseApplication);
  // With 0 seconds this returns at once; the method only reports its phase.
  ZORRAgent::pause(0);
  return kWarning;
}

}  // namespace zor
