/*
 * Runs one RBF mining job from start to finish: the model is initialised and its data cursor
 * opened, then the use mode picks training or scoring. Both branches are chains in which a step
 * builds on the one before, so the first failing code skips the rest. Test and application share
 * the scoring pass; a test then goes on to check, save and chart its figures.
 */
#include "engines/rbf/training/rbf_run.h"

#include "engines/rbf/rbf_control.h"
#include "engines/rbf/rbf_model.h"
#include "engines/rbf/training/rbf_run_state.h"

namespace zor {
namespace {

bool failed(ReturnCode code) { return code < 0 || code == 2; }

ReturnCode train(ZORRBFModel& model, ZORRBFControl& control) {
  ReturnCode code = model.doPrePass();
  if (!failed(code)) code = control.doInitialDecomposition();
  if (!failed(code)) code = control.fit();
  if (!failed(code)) code = control.printResults();
  return code;
}

ReturnCode testOrApply(ZORRBFModel& model, ZORRBFControl& control) {
  ReturnCode code = model.readResultStatistics();
  if (failed(code)) return code;
  // The model's vector and its regions are built before any record is scored.
  model.computeVectorSize();
  code = control.buildResultRegions(model.loadedResult());
  if (failed(code)) return code;
  // Only a test measures errors, so only a test needs the regions' training data, and it must be
  // attached before the scoring pass.
  if (model.useMode() == RBFUseMode::kTest) control.regionModel()->attachTrainingData();
  code = control.doPassTestAndApplication();
  if (failed(code) || model.useMode() != RBFUseMode::kTest) return code;
  // The test's figures are written with the statistics of its target.
  if (code = model.checkMagnitudes(); failed(code)) return code;
  if (!model.run().parameters->pcvResultFile.empty())
    code = control.saveResultsAndCloseDataSamples();
  if (!failed(code) && model.run().produceGainsChart) code = control.writeGainsChart();
  return code;
}

}  // namespace

ReturnCode zorRunRBF(const ZORValuePredictionParameters& parameters, RBFRunOutcome& outcome) {
  ZORRBFModel model;
  ReturnCode code = model.initialize(parameters);
  ZORRBFControl control(&model);
  if (!failed(code)) code = model.openDataCursor();
  if (!failed(code)) {
    code = parameters.cvUseMode == ZOR_UseMode::kTraining ? train(model, control)
                                                          : testOrApply(model, control);
  }
  if (model.runStarted()) outcome.fatal = model.run().fatal;
  // Code 2 is used between the steps only; the caller sees it as kError.
  return code == 2 ? kError : code;
}

}  // namespace zor
