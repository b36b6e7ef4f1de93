// The engines of libclassix, for classification: decision trees and neural networks.
#include "engines/neural/neural_engines.h"
#include "engines/tree/tree_engine.h"
#include "framework/engine_table.h"
#include "framework/messages.h"
#include "framework/model_image.h"

namespace zor {
namespace {

using Class = ZORModelPredictedClass;

constexpr auto kTree = static_cast<std::int16_t>(ZORAlgorithmCode::kDecisionTree);
constexpr auto kNeural = static_cast<std::int16_t>(ZORAlgorithmCode::kNeuralClassification);

constexpr EngineEntry kEngines[] = {
    {{kTree, kTree},
     ZOREngineKind::kDecisionTree,
     zorTreeClassApply_openL,
     serializingFetch<Class, zorTreeClassApply_fetch>,
     zorTreeClassApply_close},
    {{kNeural, kNeural},
     ZOREngineKind::kNeuralClassification,
     zorNeuralClassApply_openL,
     serializingFetch<Class, zorNeuralClassApply_fetch>,
     zorNeuralClassApply_close},
};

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
