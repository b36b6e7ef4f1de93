// The numbers of the RBF engine's messages. Their texts are in messages.msg.
#pragma once

namespace zor::rbf::msg {

enum : long {
  kModelNotRead = 3226,
  kRegionsOutOfLayout = 3227,
  kNoOpenModel = 3228,
  kRegionTreeBroken = 3233,
  kPreparingModel = 3251,
  kNoQuantileRegion = 3260,
  kPhaseReadingModel = 3288,
  kPhaseBuildingRegions = 3289,
};

}  // namespace zor::rbf::msg
