// The engines of libpredix, for value prediction: RBF, neural networks, linear and polynomial
// regression.
#include "engines/regression/regression_engine.h"
#include "framework/engine_table.h"
#include "framework/messages.h"
#include "framework/model_image.h"

namespace zor {
namespace {

using Value = ZORModelPredictedValue;

constexpr EngineEntry kEngines[] = {
    {{static_cast<std::int16_t>(ZORAlgorithmCode::kLinearRegression),
      static_cast<std::int16_t>(ZORAlgorithmCode::kPolynomialRegression)},
     ZOREngineKind::kRegression,
     zorLinPolyRegApply_openL,
     serializingFetch<Value, zorLinPolyRegApply_fetch>,
     zorLinPolyRegApply_close},
};

}  // namespace

const LibraryTable& libraryTable() {
  static constexpr ConverterEntry kConverters[] = {
      {ZORV6ResultKind::kRegression, zorLinPolyRegConvertV6XML}};
  static constexpr LibraryTable kTable{kEngines, kConverters, framework::msg::kNotPredictionModel};
  return kTable;
}

}  // namespace zor
