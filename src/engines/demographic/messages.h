// The numbers of the demographic clustering engine's messages. Their texts are in messages.msg.
#pragma once

namespace zor::demographic::msg {

enum : long {
  kFieldNotNumeric = 2567,
  kMatrixNotEmpty = 2568,
  kZeroDistanceUnit = 3106,
  kUnknownFieldType = 3109,
  kResultNotRead = 3112,
  kFieldNotInResult = 3113,
  kFieldNotInLists = 3136,
  kManyValues = 3146,
  kNoUnitsInFile = 3147,
  kNoUnitsInText = 3148,
  kOldVersion = 3149,
  kBadSimilaritySection = 3150,
  kMatrixSizeDiffers = 3151,
};

}  // namespace zor::demographic::msg
