// The numbers of the messages, status phases and status remarks of the neural training runs.
// Their texts are in messages.msg.
#pragma once

namespace zor::neural::training::msg {

enum : long {
  kClassifyTrace = 4401,
  kClusterTrace = 4402,
  kTrainingFailed = 4408,
  kResultTrace = 4410,
  kTooFewRecords = 4411,
  kBadFractions = 4412,

  // Status phases, quality names and remarks.
  kPhaseStatistics = 4420,
  kPhaseTraining = 4421,
  kPhaseArchitecture = 4422,
  kPhaseFinalPass = 4423,
  kRemarkChosen = 4424,
  kQualityAccuracy = 4425,
  kRemarkNotConverged = 4429,
  kRemarkArchitecture = 4430,
  kRemarkClassified = 4431,
  kRemarkQuantisation = 4432,
  kRemarkConverged = 4434,
  kPhaseApplication = 4436,
  kQualityMap = 4448,

  kContinuousClass = 4440,
  kBadErrorWeight = 4443,
  kBadOutlierTreatment = 4445,
  kClassFieldMissing = 4447,
  kFewClassValues = 4449,
  kPassFailed = 4450,
  kNoUsableCandidate = 4451,
  kBestNetworkNotKept = 4452,
  kNoModel = 4453,
  kAgentNotAppended = 4454,
  kNumericClass = 4455,
  kNotNormalizable = 4456,
  kTooFarApart = 4457,
  kBeyondMapRoom = 4460,
  kBadMapOption = 4461,
  kTooCloseForMap = 4462,
};

}  // namespace zor::neural::training::msg
