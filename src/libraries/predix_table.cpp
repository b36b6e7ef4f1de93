// The engines of libpredix, for value prediction: RBF, neural networks, linear and polynomial
// regression.
#include "framework/engine_table.h"
#include "framework/messages.h"
#include "libraries/engine_entries.h"

namespace zor {
namespace {

constexpr EngineEntry kEngines[] = {entries::kRBFPrediction, entries::kNeuralPrediction,
                                    entries::kRegression};

constexpr ConverterEntry kConverters[] = {
    {ZORV6ResultKind::kRBF, zorRBFPredConvertV6XML},
    {ZORV6ResultKind::kNeuralPrediction, zorNeuralPredConvertV6XML},
    {ZORV6ResultKind::kRegression, zorLinPolyRegConvertV6XML},
};

}  // namespace

const LibraryTable& libraryTable() {
  static constexpr LibraryTable kTable{kEngines, kConverters, framework::msg::kNotPredictionModel};
  return kTable;
}

}  // namespace zor
