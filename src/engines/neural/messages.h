// The numbers of the neural layer's and the neural engines' messages. Their texts are in
// messages.msg.
#pragma once

namespace zor::neural::msg {

enum : long {
  kAgentNotRestored = 4002,
  kObjectMissing = 4003,
  kSizesDiffer = 4004,
  kNoHandle = 4006,
  kOutputNotNormalized = 4007,
  kClusterWithoutUnit = 4008,
  kNoClassOutputs = 4009,
  kBeyondMapReach = 4015,
  kWeightNotFinite = 4016,
  kPredictionBeyondRange = 4017,
  kNormalizationNotFinite = 4018,
  kWeightBeyondRoom = 4019,
  kTrace = 4403,
  kModelNotLoaded = 4405,
  kCategoricalNotNormalized = 4442,
  kRecordNotRestored = 4458,
  kUnknownRecordType = 4459,
};

}  // namespace zor::neural::msg
