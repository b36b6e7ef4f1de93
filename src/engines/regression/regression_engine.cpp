/*
 * Wraps a scoring model in an opaque handle behind C entry points. Opening allocates the handle
 * and reads the model into it, each fetch scores one record into the handle's single result, and
 * closing frees both. A result pointer is therefore good only until the next fetch or the close.
 */
#include "engines/regression/regression_engine.h"

#include <memory>
#include <type_traits>

#include "anacore/messages/message_service.h"
#include "engines/regression/messages.h"
#include "engines/regression/scoring_model.h"
#include "framework/engine.h"

namespace zor {
namespace {

struct LinPolyRegApplyHandle {
  std::unique_ptr<ZORStatApplMode> model;
  ZORModelPredictedValue result;
};

}  // namespace
}  // namespace zor

using zor::LinPolyRegApplyHandle;
using zor::ReturnCode;

// Compilation stops here if an entry point's signature drifts from the type that the framework
// declares for it.
static_assert(std::is_same_v<decltype(zorLinPolyRegApply_openL), zor::EngineOpen>);
static_assert(std::is_same_v<decltype(zorLinPolyRegApply_fetch),
                             zor::EngineFetch<zor::ZORModelPredictedValue>>);
static_assert(std::is_same_v<decltype(zorLinPolyRegApply_close), zor::EngineClose>);

ReturnCode zorLinPolyRegApply_openL(const zor::ZORDMemData* modelText, const char* /*firstRecord*/,
                                    const zor::ZORLangContext* context, void** handle) {
  *handle = nullptr;
  // Stored before the model is read, so a caller whose open failed still has to close the handle.
  auto* opened = new LinPolyRegApplyHandle;
  *handle = opened;
  opened->model = std::make_unique<zor::ZORStatApplMode>();
  opened->result = zor::ZORModelPredictedValue();
  opened->result.predictedValue = 0.0;
  if (opened->model->createModel(modelText, context) != zor::kDone) {
    return zor::modelNotRead();
  }
  return zor::kDone;
}

ReturnCode zorLinPolyRegApply_open(const zor::ZORDMemData* modelText, const char* firstRecord,
                                   void** handle) {
  // A null text is passed on as null, not as an empty one. The copy lives only until this call
  // returns.
  const zor::ZORDMemData copy = modelText != nullptr ? *modelText : zor::ZORDMemData();
  return zorLinPolyRegApply_openL(modelText != nullptr ? &copy : nullptr, firstRecord, nullptr,
                                  handle);
}

ReturnCode zorLinPolyRegApply_fetch(void* handle, const char* record,
                                    zor::ZORModelPredictedValue** result) {
  if (handle == nullptr) {
    *result = nullptr;
    return zor::miningError(zor::regression::msg::kNoStorage);
  }
  auto& opened = *static_cast<LinPolyRegApplyHandle*>(handle);
  ReturnCode code = zor::kDone;
  // A null record is scored as an empty text.
  const double value = opened.model->calculate(record != nullptr ? record : "", code);
  if (value != zor::kNoPrediction) {
    opened.result.predictedValue = value;
  } else {
    // Clears the value left by the previous record, since the result is reused.
    opened.result.predictedValue.reset();
  }
  *result = &opened.result;
  return code;
}

// Deleting null does nothing, so a null handle is accepted.
ReturnCode zorLinPolyRegApply_close(void* handle) {
  delete static_cast<LinPolyRegApplyHandle*>(handle);
  return zor::kDone;
}
