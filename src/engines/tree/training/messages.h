// The numbers of the messages that only a tree training run raises (component 2). Their texts are
// in messages.msg; the numbers that scoring shares are in the engine's messages.h.
#pragma once

namespace zor::tree::msg {

enum : long {
  kUnknownOption = 8400,
  kOptionsLoop = 8401,
  kTreeLabelMissing = 8403,
  kTreeFileOutOfForm = 8404,
  kFeatureTypeDiffers = 8406,
  kTreeFileVersion = 8408,
  kBadTreeType = 8409,
  kLineFeedInName = 8410,
  kLabelInName = 8411,
  kBadPruningLetter = 8413,
  kBadSplitLetter = 8414,
  kBadSubsetLetter = 8415,
  kBadOptionValue = 8416,
  kOptionNotANumber = 8417,
  kValueBeyondFloat = 8418,
  kValueBelowFloat = 8419,
  kBadSettingValue = 8420,
  kWeightOfNoInput = 8421,
  kNoClassField = 8450,
  kNothingClassified = 8451,
  kSingleClass = 8452,
  kNoTrainingRecord = 8454,
  kDistributionsTooLarge = 8455,
  kListWriteFailed = 8503,
  kMergeWriteFailed = 8508,
  kListReadFailed = 8509,
  kNoTemporaryFile = 8511,
  kListFileNotOpened = 8512,
  kResultNotSaved = 8513,
  kRulesNotWritten = 8636,
  kMissingAsZero = 8637,
  kMergeFileNotOpened = 8514,
  kMemoryWarning = 8601,
  kTooManyGainCharts = 8620,
  kGainChartNotPrepared = 8621,
  kGainChartNotWritten = 8622,
  kPhaseReading = 8630,
  kPhaseGrowing = 8631,
  kLevelGrown = 8632,
  kPhasePruning = 8633,
  kPhaseClassifying = 8634,
};

}  // namespace zor::tree::msg
