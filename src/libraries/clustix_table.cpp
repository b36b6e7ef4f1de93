// The engines of libclustix, for clustering: demographic clustering and Kohonen maps.
#include "engines/demographic/demographic_engine.h"
#include "engines/neural/neural_engines.h"
#include "framework/engine_table.h"
#include "framework/messages.h"
#include "framework/model_image.h"

namespace zor {
namespace {

using Cluster = ZORModelAssignedCluster;

constexpr auto kDemographic = static_cast<std::int16_t>(ZORAlgorithmCode::kDemographicClustering);
constexpr auto kNeural = static_cast<std::int16_t>(ZORAlgorithmCode::kNeuralClustering);

constexpr EngineEntry kEngines[] = {
    {{kDemographic, kDemographic},
     ZOREngineKind::kDemographicClustering,
     zorDemogrClusterApply_openL,
     serializingFetch<Cluster, zorDemogrClusterApply_fetch>,
     zorDemogrClusterApply_close},
    {{kNeural, kNeural},
     ZOREngineKind::kNeuralClustering,
     zorNeuralClusterApply_openL,
     serializingFetch<Cluster, zorNeuralClusterApply_fetch>,
     zorNeuralClusterApply_close},
};

constexpr ConverterEntry kConverters[] = {
    {ZORV6ResultKind::kDemographicClustering, zorDemogrClusterConvertV6XML},
    {ZORV6ResultKind::kNeuralClustering, zorNeuralClusterConvertV6XML},
};

}  // namespace

const LibraryTable& libraryTable() {
  static constexpr LibraryTable kTable{kEngines, kConverters, framework::msg::kNotClusteringModel};
  return kTable;
}

}  // namespace zor
