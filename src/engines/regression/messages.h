// The numbers of the regression engine's messages. Their texts are in messages.msg.
#pragma once

namespace zor::regression::msg {

enum : long {
  // The statistics computation.
  kTooFewObservations = 7213,
  kStatisticsNoMemory = 7219,
  kAnovaNotComputed = 7220,
  kTermOutOfRange = 7221,
  kTargetOutOfRange = 7222,
  kFewerInputsThanTrained = 7274,
  kTrainedInputsMissing = 7275,
  kInputsNotTrained = 7276,
  kTooFewTargetValues = 7279,
  kTargetConstant = 7280,
  kTooManyMembers = 7281,
  kTargetNotNumeric = 7282,
  kRSquaredQuality = 7422,
  kPolynomialStepwisePhase = 7432,
  kLinearStepwisePhase = 7433,
  kPolynomialAdjustedPhase = 7434,
  kLinearAdjustedPhase = 7435,
  kAccumulationPhase = 7436,

  // The model and its documents.
  kResultFileUnusable = 7268,
  kItemMissing = 7500,
  kDocumentNotOpened = 7501,
  kDocumentNotWritten = 7502,
  kArrayFull = 7503,
  kRecordUnusable = 7504,
  kRecordWithoutValues = 7508,
  kValueBeyondNumbers = 7509,
  kMeanBeyondNumbers = 7510,
  kNoStorage = 7505,
  kModelNotRead = 7506,
  kTextNotParsed = 7507,
  kMeanNotFinite = 7520,
  kFigureNotFinite = 7521,
  kMeanContributionBeyondNumbers = 7522,
  kTextNotStorable = 7523,
};

}  // namespace zor::regression::msg
