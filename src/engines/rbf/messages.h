// The numbers of the RBF engine's messages. Their texts are in messages.msg.
#pragma once

namespace zor::rbf::msg {

// What message 3226 names when the model's document as a whole cannot be read.
inline constexpr const char* kModelElement = "RBFModel";

enum : long {
  kVectorLengthsDiffer = 3221,
  kModelNotRead = 3226,  // Token: the input field, the model's file or its element.
  kRegionsOutOfLayout = 3227,
  kNoOpenModel = 3228,
  kTooFewValues = 3229,
  kNegativeRootVariance = 3231,
  kBeyondDouble = 3232,
  kRegionTreeBroken = 3233,
  kUnusableNumber = 3259,
  kPreparingModel = 3251,
  kNoQuantileRegion = 3260,
  kPhaseReadingModel = 3288,
  kPhaseBuildingRegions = 3289,
};

}  // namespace zor::rbf::msg
