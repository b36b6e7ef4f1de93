// The numbers of the decision-tree engine's messages (component 2). Their texts are in
// messages.msg.
#pragma once

namespace zor::tree::msg {

// Names the engine's message numbers as an unscoped enum over long, so a name converts to its
// number without a cast. The values are written out one by one, with gaps (8654, then 8656) and
// not quite in order, so adding a name shifts no other.
enum : long {
  kFileNotOpened = 8402,
  kConvertedNotWritten = 8412,
  kUnknownSplitField = 8405,
  // MemoryBudget passes three numbers with it: the budget, the bytes used, the limit.
  kMemoryBudget = 8505,
  kMatrixIndex = 8507,
  kNotStorable = 8635,
  kBadTreeFile = 8641,
  kDummyWithoutParent = 8642,
  kDummyWithoutSibling = 8643,
  kCompoundNotOr = 8644,
  kNoPredicate = 8645,
  kSeveralThresholds = 8646,
  kBadNumericOperator = 8647,
  kBadThreshold = 8648,
  kMixedSplitFields = 8649,
  kBadCategoryOperator = 8650,
  kBadRecord = 8651,
  kSecondPredictedField = 8652,
  kBadScoreDistribution = 8653,
  kNodeWithoutScore = 8654,
  kSingleChildNode = 8656,
  kBadOptype = 8657,
  kNoPredictedField = 8659,
  kTreeNotRead = 8660,
  kPredicateFieldUnknown = 8661,
  kPredicateNotEvaluated = 8662,
  kPredicateValueNotNumber = 8663,
  kMiningFieldWithoutDataField = 8664,
  kPredicateFieldNotInSchema = 8665,
  kRegressionTree = 8666,
  kNestedTooDeeply = 8667,
  kSplitOnPredictedField = 8668,
  kBadRecordCount = 8669,
  kBadPredictedValue = 8670,
  kTestResultNoTree = 8677,
};

}  // namespace zor::tree::msg
