// The engines of libpredix, for value prediction: RBF, neural networks, linear and polynomial
// regression.
#include "engines/neural/neural_engines.h"
#include "engines/rbf/rbf_engine.h"
#include "engines/regression/regression_engine.h"
#include "framework/engine_table.h"
#include "framework/messages.h"
#include "framework/model_image.h"

namespace zor {
namespace {

using Value = ZORModelPredictedValue;

constexpr auto kRBF = static_cast<std::int16_t>(ZORAlgorithmCode::kRBFPrediction);
constexpr auto kNeural = static_cast<std::int16_t>(ZORAlgorithmCode::kNeuralPrediction);
constexpr auto kLinear = static_cast<std::int16_t>(ZORAlgorithmCode::kLinearRegression);
constexpr auto kPolynomial = static_cast<std::int16_t>(ZORAlgorithmCode::kPolynomialRegression);

constexpr EngineEntry kEngines[] = {
    {{kRBF, kRBF},
     ZOREngineKind::kRBFPrediction,
     zorRBFPredApply_openL,
     serializingFetch<Value, zorRBFPredApply_fetch>,
     zorRBFPredApply_close},
    {{kNeural, kNeural},
     ZOREngineKind::kNeuralPrediction,
     zorNeuralPredApply_openL,
     serializingFetch<Value, zorNeuralPredApply_fetch>,
     zorNeuralPredApply_close},
    {{kLinear, kPolynomial},
     ZOREngineKind::kRegression,
     zorLinPolyRegApply_openL,
     serializingFetch<Value, zorLinPolyRegApply_fetch>,
     zorLinPolyRegApply_close},
};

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
