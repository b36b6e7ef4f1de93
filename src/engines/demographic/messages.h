// The numbers of the demographic clustering engine's messages. Their texts are in messages.msg.
#pragma once

namespace zor::demographic::msg {

// Each number ties a call to its text in messages.msg, so the two must change together. Values are
// written out so that adding or removing an entry shifts no other. Arguments are passed by
// position: kMatrixSizeDiffers, for one, takes the field's name, then the size found in the file,
// then the number of values the field has.
enum : long {
  kFieldNotNumeric = 2567,
  kMatrixNotEmpty = 2568,
  kFieldCondorcet = 3022,
  kPhaseStarting = 3050,
  kPhaseStatistics = 3051,
  kPhaseClustering = 3052,
  kPhaseReadingModel = 3055,
  kQualityCondorcet = 3060,
  kNoRecord = 3101,
  kRecordNotRead = 3102,
  kInputClosed = 3103,
  kZeroDistanceUnit = 3106,
  kBadDistanceUnit = 3107,
  kCategoricalUnit = 3108,
  kUnknownFieldType = 3109,
  kDuplicateField = 3111,
  kResultNotRead = 3112,
  kFieldNotInResult = 3113,
  kNoOutputFields = 3116,
  kNoOutputCursor = 3118,
  kMissingValues = 3119,
  kMissingContinuousValues = 3120,
  kNoUsableField = 3135,
  kFieldNotInLists = 3136,
  kNoSupplementaryInApply = 3137,
  kBadSimilarityThreshold = 3142,
  kOutputNotWritten = 3144,
  kUnknownMappedField = 3145,
  kManyValues = 3146,
  kNoUnitsInFile = 3147,
  kNoUnitsInText = 3148,
  kOldVersion = 3149,
  kBadSimilaritySection = 3150,
  kMatrixSizeDiffers = 3151,
  kUnitOutOfRange = 3152,
  kBadWeightingType = 3153,
  kNegativeMaximum = 3154,
  kBadFieldWeight = 3155,
  kBadWidthUnit = 3156,
};

}  // namespace zor::demographic::msg
