// The kinds of version-6 result file, and how a file's first line tells them apart.
#pragma once

#include <istream>
#include <string_view>

namespace zor {

enum class ZORV6ResultKind {
  kNone = 0,  // Anything else, such as a PMML document.
  kDemographicClustering = 2,
  kNeuralClustering = 3,
  kDecisionTree = 4,
  kNeuralClassification = 5,
  kRBF = 6,
  kNeuralPrediction = 7,
  kRegression = 8,
};

// Reads the first field of the stream, blank lines before it aside.
ZORV6ResultKind ZORDResTypeCheck(std::istream& in);

// The first field of a file of that kind.
std::string_view resultMarker(ZORV6ResultKind kind);

}  // namespace zor
