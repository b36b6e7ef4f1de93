// The table entry of each engine: the algorithm codes that it opens, its kind, and its open, fetch
// and close. Each scoring library lists those of its own engines.
#pragma once

#include <cstdint>

#include "engines/demographic/demographic_engine.h"
#include "engines/neural/neural_engines.h"
#include "engines/rbf/rbf_engine.h"
#include "engines/regression/regression_engine.h"
#include "engines/tree/tree_engine.h"
#include "framework/engine_table.h"
#include "framework/model_image.h"

namespace zor::entries {

// The entry of an engine that opens models of the algorithms `first` to `last` and whose fetch
// gives records of type Result.
template <typename Result, EngineFetch<Result>* fetch>
constexpr EngineEntry entry(ZORAlgorithmCode first, ZORAlgorithmCode last, ZOREngineKind kind,
                            EngineOpen* open, EngineClose* close) {
  return {{static_cast<std::int16_t>(first), static_cast<std::int16_t>(last)},
          kind,
          open,
          serializingFetch<Result, fetch>,
          close};
}

using Code = ZORAlgorithmCode;
using Kind = ZOREngineKind;
using Value = ZORModelPredictedValue;
using Class = ZORModelPredictedClass;
using Cluster = ZORModelAssignedCluster;

inline constexpr EngineEntry kDecisionTree = entry<Class, zorTreeClassApply_fetch>(
    Code::kDecisionTree, Code::kDecisionTree, Kind::kDecisionTree, zorTreeClassApply_openL,
    zorTreeClassApply_close);

inline constexpr EngineEntry kNeuralClassification = entry<Class, zorNeuralClassApply_fetch>(
    Code::kNeuralClassification, Code::kNeuralClassification, Kind::kNeuralClassification,
    zorNeuralClassApply_openL, zorNeuralClassApply_close);

inline constexpr EngineEntry kDemographicClustering = entry<Cluster, zorDemogrClusterApply_fetch>(
    Code::kDemographicClustering, Code::kDemographicClustering, Kind::kDemographicClustering,
    zorDemogrClusterApply_openL, zorDemogrClusterApply_close);

inline constexpr EngineEntry kNeuralClustering = entry<Cluster, zorNeuralClusterApply_fetch>(
    Code::kNeuralClustering, Code::kNeuralClustering, Kind::kNeuralClustering,
    zorNeuralClusterApply_openL, zorNeuralClusterApply_close);

inline constexpr EngineEntry kRBFPrediction = entry<Value, zorRBFPredApply_fetch>(
    Code::kRBFPrediction, Code::kRBFPrediction, Kind::kRBFPrediction, zorRBFPredApply_openL,
    zorRBFPredApply_close);

inline constexpr EngineEntry kNeuralPrediction = entry<Value, zorNeuralPredApply_fetch>(
    Code::kNeuralPrediction, Code::kNeuralPrediction, Kind::kNeuralPrediction,
    zorNeuralPredApply_openL, zorNeuralPredApply_close);

// Linear and polynomial regression share one engine.
inline constexpr EngineEntry kRegression = entry<Value, zorLinPolyRegApply_fetch>(
    Code::kLinearRegression, Code::kPolynomialRegression, Kind::kRegression,
    zorLinPolyRegApply_openL, zorLinPolyRegApply_close);

}  // namespace zor::entries
