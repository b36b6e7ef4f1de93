// Every engine in one table, so that one fuzz program reads a model of any kind; each library's
// own table holds a part of these. The library table of such a program (every_engine.cpp) lists
// them.
#pragma once

#include "libraries/engine_entries.h"

namespace zor::fuzz {

inline constexpr EngineEntry kEveryEngine[] = {
    entries::kDecisionTree,     entries::kNeuralClassification, entries::kDemographicClustering,
    entries::kNeuralClustering, entries::kRBFPrediction,        entries::kNeuralPrediction,
    entries::kRegression};

}  // namespace zor::fuzz
