// The final pass of a neural classification run: every record scored with the trained network,
// the predictions counted in the classification result, the optional output table, and the
// result file with the agent's saved stream after it.

#include <cstdio>

#include "anacore/results/classification_result.h"
#include "anacore/text/zor_string.h"
#include "engines/neural/import_object.h"
#include "engines/neural/training/classify_run.h"
#include "engines/neural/training/messages.h"

namespace zor {

namespace tmsg = neural::training::msg;

namespace {

void trace(long number, long level, const std::string& text) {
  ZORMsg::trace(ZOR_Component::kMining, level, number, text);
}

std::string percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

// Scores the records with the trained network. Outside application mode it also collects a
// classification result and writes the result file; the output table depends only on its
// parameters. The model, the network and the class field that train left behind must still be set.
ReturnCode ZORRClassifyRun::finalPass() {
  ZORRClfModel* model = agent_.myModel();
  if (model == nullptr || net_ == nullptr || classField_ == nullptr) {
    return miningError(tmsg::kNoModel);
  }
  const bool training = p_.cvUseMode != ZOR_UseMode::kApplication;
  // The top goes back to the normalisation filter or the base input, below the buffer and the
  // sampling filter, so that all records are scored and not just one share of them.
  if (ZORRNormalizeDataFilter* filter = agent_.normalizationFilter()) {
    agent_.top = filter;
  } else {
    agent_.top = agent_.baseInput;
  }
  ZORMsg::writeStatus(tmsg::kPhaseFinalPass, 0, 0.0, tmsg::kQualityAccuracy, -1.0,
                      tmsg::kPhaseFinalPass);
  std::vector<std::string> labels = ZORRImport::classLabels(*classField_);
  // This label takes the index after the last class, which is the index scoreRecords gives to a
  // record without a decision.
  labels.emplace_back("?");

  std::unique_ptr<ZORDClassificationResult> result;
  if (training) {
    result = makeResult(labels);
    if (!result) return 1;
  }

  // The prediction gets a field of its own, so writing it does not overwrite the actual class that
  // is compared with it.
  const std::unique_ptr<ZORField> classOutput =
      ZORRImport::cloneClassField(*classField_, p_.pcvClassOutputField);
  std::unique_ptr<ZORNumericField> strength;
  if (!p_.pcvClassStrengthField.empty()) {
    strength = std::make_unique<ZORNumericField>(p_.pcvClassStrengthField, ZOR_FieldType::kNumeric);
  }
  // Stays null unless the table was really opened, so the tests below also decide whether there is
  // something to close.
  ZOROutputCursor* cursor = nullptr;
  if (!p_.pcvOutputFields.empty() && p_.pcvOutputCursor != nullptr) {
    FieldList record = agent_.baseInput->getFields(p_.pcvOutputFields);
    // The columns are the chosen input fields, then the predicted class, then the strength if one
    // was asked for. The record holds pointers, so putRecord sees the values these fields have at
    // that moment.
    record.push_back(classOutput.get());
    if (strength) record.push_back(strength.get());
    if (p_.pcvOutputCursor->open(record) < 0) return 2;
    cursor = p_.pcvOutputCursor;
  }

  if (const ReturnCode code = scoreRecords(result.get(), *classOutput, strength.get(), cursor);
      code < 0) {
    if (cursor != nullptr) cursor->close();
    return code;
  }
  if (training) {
    // The sensitivities of the inputs are not computed here, so both lists stay empty.
    trace(tmsg::kClassifyTrace, 1, "Input Sensitvity pSens->getValue()");
    trace(tmsg::kClassifyTrace, 1, "Processed Sensitivity 0 ");
    result->setSensitivity({}, {});
  }
  agent_.top->close();
  if (training) {
    // In a training run writeResultFile closes the cursor; otherwise the branch below does it.
    if (const ReturnCode code = writeResultFile(*result, cursor); code < 0) return code;
  } else if (cursor != nullptr && cursor->close() < 0) {
    return kError;
  }
  // The test avoids building the text when nothing is traced.
  if (ZORMsg::cvTraceLevel() != 0) {
    trace(tmsg::kClassifyTrace, 1,
          "%Correct: " + ZORString::fromRealC(net_->percentCorrect()) +
              " %Incorrect: " + ZORString::fromRealC(net_->percentIncorrect()) +
              " %Unknown: " + ZORString::fromRealC(net_->percentUnknown()));
  }
  return kDone;
}

// Returns null when the statistics cannot be set up, which finalPass turns into a failure. The
// class field goes in as the target with its own usage, apart from the active inputs.
std::unique_ptr<ZORDClassificationResult> ZORRClassifyRun::makeResult(
    const std::vector<std::string>& labels) const {
  const ZORRClfModel& model = *agent_.myModel();
  auto result = std::make_unique<ZORDClassificationResult>(ZORV6ResultKind::kNeuralClassification,
                                                           p_.pcvSettingsName, p_.pcvResultFile);
  if (ZORRAgent::initializeStatsResult(*result, model.activeContinuous, model.activeDiscrete, {},
                                       classField_, usage::kClass) < 0) {
    return nullptr;
  }
  result->setClassFieldName(classField_->getName());
  result->setLabels(labels);
  result->setOutlierTreatment(model.outlierTreatment);
  return result;
}

// The result's section, then the agent's stream after it.
ReturnCode ZORRClassifyRun::writeResultFile(ZORDClassificationResult& result,
                                            ZOROutputCursor* cursor) {
  // The result has to be saved first, because appendToFile adds the agent's stream at the end of
  // the same file.
  if (const ReturnCode code = result.save(); code < 0) {
    trace(tmsg::kResultTrace, 1, " Error writing result to " + p_.pcvResultFile);
    if (cursor != nullptr) cursor->close();
    return code;
  }
  if (cursor != nullptr && cursor->close() < 0) return kError;
  trace(tmsg::kClassifyTrace, 1, " Results written to " + p_.pcvResultFile);
  if (const ReturnCode code = agent_.appendToFile(p_.pcvResultFile); code < 0) return code;
  trace(tmsg::kClassifyTrace, 1, "PYXAgent appended to results file");
  ZORMsg::writeStatus(tmsg::kPhaseFinalPass, 0, 1.0, tmsg::kQualityAccuracy,
                      net_->percentCorrect() / 100.0, tmsg::kRemarkClassified,
                      makeTokens(percent(net_->percentCorrect()), percent(net_->percentIncorrect()),
                                 percent(net_->percentUnknown())));
  return kDone;
}

// The class index of a record is the batch twin of scoring's decoding: k when the network makes
// no decision, else k - 1 - w for the winning unit w.
ReturnCode ZORRClassifyRun::scoreRecords(ZORDClassificationResult* result, ZORField& classOutput,
                                         ZORNumericField* strength, ZOROutputCursor* cursor) const {
  BackPropNetwork& network = *net_;
  const long k = outputSize_;
  // Replaces the lower threshold of 0.2 that setUpNetwork gave the network for training.
  network.setDecisionThreshold(0.5);
  ZORDataInput& top = *agent_.top;
  if (p_.cvUseMode == ZOR_UseMode::kTraining) {
    if (top.rewind() < 0) return kError;
  }
  // Run mode 1 is the one the evaluation passes of training use; the learning passes use 0.
  network.setRunMode(1);
  import_->beginEpoch();
  network.beginEpoch();
  const long count = agent_.recordCount;
  // Fewer than 10 records give a step of 0. The test of step below comes before the modulo and so
  // keeps it from dividing by 0; such runs report no progress.
  const long step = count / 10;
  long done = 0;
  while (top.getNextRecord()) {
    if (import_->process() != 0 || network.process() != 0) return kError;
    // The fields are reverted after the network has run but before putRecord, so the output table
    // shows the values as they were before normalisation.
    if (ZORRNormalizeDataFilter* filter = agent_.normalizationFilter()) {
      filter->revertAllFieldValues();
    }
    // With k = 3, winning unit 0 means class 2 and unit 2 means class 0; no decision gives 3, the
    // place of the "?" label.
    const long c = network.noDecision() == 1 ? k : k - 1 - network.winningUnit();
    // The flag is 0 for a record without a decision, which marks the class as not set.
    ZORRImport::setClassValue(classOutput, c != k ? 1 : 0, c);
    long actual = -1;
    if (result != nullptr) {
      actual = ZORRImport::classValue(*classField_);
      // A negative index means that the record's class is not known. It is left out of the counts
      // but is still scored and written to the table.
      if (actual >= 0) result->updatePrediction(actual, c);
    }
    const double confidence = decisionConfidence(network);
    if (strength != nullptr) strength->setValue(confidence);
    if (cursor != nullptr && cursor->putRecord() < 0) return kError;
    ++done;
    if (step >= 1 && done % step == 0) {
      ZORMsg::updateStatusIteration(0, static_cast<float>(done) / static_cast<float>(count));
    }
    if (ZORMsg::cvTraceLevel() != 0) {
      trace(tmsg::kClassifyTrace, 6,
            "Task: 0  Rec: " + std::to_string(done) + "  Teach = " + std::to_string(actual) +
                " Actual = " + std::to_string(c) +
                " conf=" + ZORString::fromRealC(strength != nullptr ? confidence : 0.0));
      trace(tmsg::kClassifyTrace, 5, "Net Output = pivNet->getOutputBuffer()");
    }
  }
  // The loop also ends on a read error, which must not pass for the end of the data.
  if (top.failed()) return kError;
  import_->endEpoch();
  network.endEpoch();
  return kDone;
}

}  // namespace zor
