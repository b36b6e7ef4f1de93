// The engines of libclustix, for clustering: demographic clustering and Kohonen maps.
#include "framework/engine_table.h"
#include "framework/messages.h"
#include "libraries/engine_entries.h"

namespace zor {
namespace {

constexpr EngineEntry kEngines[] = {entries::kDemographicClustering, entries::kNeuralClustering};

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
