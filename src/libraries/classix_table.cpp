// The engines of libclassix, for classification: decision trees and neural networks.
#include "framework/engine_table.h"
#include "framework/messages.h"
#include "libraries/engine_entries.h"

namespace zor {
namespace {

constexpr EngineEntry kEngines[] = {entries::kDecisionTree, entries::kNeuralClassification};

constexpr ConverterEntry kConverters[] = {
    {ZORV6ResultKind::kDecisionTree, zorTreeClassConvertV6XML},
    {ZORV6ResultKind::kNeuralClassification, zorNeuralClassConvertV6XML},
};

}  // namespace

const LibraryTable& libraryTable() {
  static constexpr LibraryTable kTable{kEngines, kConverters,
                                       framework::msg::kNotClassificationModel};
  return kTable;
}

}  // namespace zor
