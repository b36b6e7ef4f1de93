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

template <ZORAlgorithmCode algorithm>
inline constexpr auto kCode = static_cast<std::int16_t>(algorithm);

using Value = ZORModelPredictedValue;
using Class = ZORModelPredictedClass;
using Cluster = ZORModelAssignedCluster;

inline constexpr EngineEntry kDecisionTree{
    {kCode<ZORAlgorithmCode::kDecisionTree>, kCode<ZORAlgorithmCode::kDecisionTree>},
    ZOREngineKind::kDecisionTree,
    zorTreeClassApply_openL,
    serializingFetch<Class, zorTreeClassApply_fetch>,
    zorTreeClassApply_close};

inline constexpr EngineEntry kNeuralClassification{
    {kCode<ZORAlgorithmCode::kNeuralClassification>,
     kCode<ZORAlgorithmCode::kNeuralClassification>},
    ZOREngineKind::kNeuralClassification,
    zorNeuralClassApply_openL,
    serializingFetch<Class, zorNeuralClassApply_fetch>,
    zorNeuralClassApply_close};

inline constexpr EngineEntry kDemographicClustering{
    {kCode<ZORAlgorithmCode::kDemographicClustering>,
     kCode<ZORAlgorithmCode::kDemographicClustering>},
    ZOREngineKind::kDemographicClustering,
    zorDemogrClusterApply_openL,
    serializingFetch<Cluster, zorDemogrClusterApply_fetch>,
    zorDemogrClusterApply_close};

inline constexpr EngineEntry kNeuralClustering{
    {kCode<ZORAlgorithmCode::kNeuralClustering>, kCode<ZORAlgorithmCode::kNeuralClustering>},
    ZOREngineKind::kNeuralClustering,
    zorNeuralClusterApply_openL,
    serializingFetch<Cluster, zorNeuralClusterApply_fetch>,
    zorNeuralClusterApply_close};

inline constexpr EngineEntry kRBFPrediction{
    {kCode<ZORAlgorithmCode::kRBFPrediction>, kCode<ZORAlgorithmCode::kRBFPrediction>},
    ZOREngineKind::kRBFPrediction,
    zorRBFPredApply_openL,
    serializingFetch<Value, zorRBFPredApply_fetch>,
    zorRBFPredApply_close};

inline constexpr EngineEntry kNeuralPrediction{
    {kCode<ZORAlgorithmCode::kNeuralPrediction>, kCode<ZORAlgorithmCode::kNeuralPrediction>},
    ZOREngineKind::kNeuralPrediction,
    zorNeuralPredApply_openL,
    serializingFetch<Value, zorNeuralPredApply_fetch>,
    zorNeuralPredApply_close};

// Linear and polynomial regression share one engine.
inline constexpr EngineEntry kRegression{
    {kCode<ZORAlgorithmCode::kLinearRegression>, kCode<ZORAlgorithmCode::kPolynomialRegression>},
    ZOREngineKind::kRegression,
    zorLinPolyRegApply_openL,
    serializingFetch<Value, zorLinPolyRegApply_fetch>,
    zorLinPolyRegApply_close};

}  // namespace zor::entries
