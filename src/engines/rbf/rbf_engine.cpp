/*
 * Runs the life of an RBF scoring handle, from loading a model through scoring records to release,
 * and converts old result files to XML. Opening goes in a fixed order: the model is read, its
 * field lists set up the feeder, the vector size is computed and then the regions are built. Each
 * fetch feeds the record text into the model's fields, lets the region model predict from them and
 * refills the one result record in the handle. Failures travel as negative return codes, and a
 * negative code skips the steps that depend on it.
 */
#include "engines/rbf/rbf_engine.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <type_traits>

#include "anacore/data/record_feeder.h"
#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "engines/rbf/messages.h"
#include "engines/rbf/prediction_result.h"
#include "engines/rbf/rbf_control.h"
#include "engines/rbf/rbf_model.h"
#include "framework/engine.h"

namespace zor {
namespace {

// Members are destroyed in reverse order, so the control, which was given a plain pointer to the
// model, goes before the model does. The fields set in the feeder belong to the model's loaded
// result, so the model must also outlive the feeder.
struct RBFApplyHandle {
  std::unique_ptr<ZORRBFModel> model;
  std::unique_ptr<ZORRBFControl> control;
  ZORDSingleRecordFeeder feeder;
  ZORModelPredictedValue result;
};

// The feeder reads the categorical fields first, then the discrete numeric, then the continuous.
FieldList feederFields(const ZORRBFModel& model) {
  return concatFields(model.categoricalFields(), model.discreteNumericFields(),
                      model.continuousFields());
}

// Hands the handle over through `opened` once every step has succeeded. After a failure `opened`
// stays empty and the half-built handle is destroyed on return.
ReturnCode open(const ZORDMemData& modelText, const ZORLangContext* context,
                std::unique_ptr<RBFApplyHandle>& opened) {
  auto handle = std::make_unique<RBFApplyHandle>();
  handle->model = std::make_unique<ZORRBFModel>();
  ReturnCode code = handle->model->ORX_initialize();
  handle->control = std::make_unique<ZORRBFControl>(handle->model.get());
  if (code >= 0) code = handle->model->ORX_readResultStatistics(modelText, context);
  if (code >= 0) {
    // The field lists are filled by ORX_readResultStatistics, so the feeder cannot be set up
    // earlier.
    code = handle->feeder.setFields(feederFields(*handle->model));
    handle->feeder.allValuesAreValid(false);
  }
  if (code >= 0) {
    // Region objects size their vectors from vectorSize(), which is -1 until this call, so it has
    // to come before the regions are built.
    handle->model->computeVectorSize();
    code = handle->control->buildResultRegions(handle->model->loadedResult());
  }
  if (code >= 0) opened = std::move(handle);
  return code;
}

void traceInvalidRecord() {
  if (ZORMsg::cvTraceLevel() == 0) return;
  ZORMsg::trace(ZOR_Component::kMining, 1, msg::kTraceText, "Fetch - record is invalid");
}

}  // namespace
}  // namespace zor

using zor::RBFApplyHandle;
using zor::ReturnCode;

// The entry points must keep exactly the function types that the framework declares; a changed
// signature stops the build here.
static_assert(std::is_same_v<decltype(zorRBFPredApply_openL), zor::EngineOpen>);
static_assert(
    std::is_same_v<decltype(zorRBFPredApply_fetch), zor::EngineFetch<zor::ZORModelPredictedValue>>);
static_assert(std::is_same_v<decltype(zorRBFPredApply_close), zor::EngineClose>);
static_assert(std::is_same_v<decltype(zorRBFPredConvertV6XML), zor::EngineConvert>);

ReturnCode zorRBFPredApply_openL(const zor::ZORDMemData* modelText, const char* /*firstRecord*/,
                                 const zor::ZORLangContext* context, void** handle) {
  *handle = nullptr;
  if (modelText == nullptr)
    return zor::miningError(zor::rbf::msg::kModelNotRead, zor::rbf::msg::kModelElement);
  std::unique_ptr<RBFApplyHandle> opened;
  // On failure `opened` is still empty, so the release below yields null and the caller gets no
  // handle to close.
  const ReturnCode code = zor::open(*modelText, context, opened);
  *handle = opened.release();
  return code;
}

ReturnCode zorRBFPredApply_fetch(void* handle, const char* record,
                                 zor::ZORModelPredictedValue** result) {
  if (handle == nullptr) {
    *result = nullptr;
    return zor::ZORMsg::exception(zor::kSevereError, zor::ZOR_Component::kMining,
                                  zor::rbf::msg::kNoOpenModel);
  }
  auto& opened = *static_cast<RBFApplyHandle*>(handle);
  // A null record is read as an empty text.
  const ReturnCode code = opened.feeder.setRecordValues(record != nullptr ? record : "");
  // Stays 0 when the feeder fails, so that case takes the same path as a record without a
  // prediction and no old value survives.
  int valid = 0;
  double value = 0.0;
  if (code >= 0) {
    double nearestDistance = 0.0;
    value = opened.control->regionModel()->predict(valid, nearestDistance);
  }
  zor::ZORModelPredictedValue& filled = opened.result;
  // The result record is reused by every fetch, so each optional member is either set or reset
  // here.
  filled.lowerQuantileLabel.reset();
  filled.upperQuantileLabel.reset();
  if (valid == 1) {
    // The walk down the tree uses the record reading held in the model, so it must happen before
    // another record is read.
    const zor::ZORRegion* owner = opened.control->regionModel()->root()->determineOwner();
    // The regions predict relative to the offset: a region value of 2.5 with an offset of 10 gives
    // 12.5.
    filled.predictedValue = value + opened.model->offset();
    filled.regionId = static_cast<std::int32_t>(owner->getRegionNumber());
  } else {
    filled.predictedValue.reset();
    filled.regionId.reset();
    zor::traceInvalidRecord();
  }
  *result = &filled;
  // A record too sparse to score, or whose value no double holds, gets none, and says why.
  if (code >= 0 && valid == zor::ZORRegionModel::kPredictionBeyondDouble) {
    return zor::mergeCodes(code, opened.control->regionModel()->warnBeyondDouble(value));
  }
  if (code >= 0 && valid != 1) {
    return zor::mergeCodes(
        code, zor::miningWarning(zor::rbf::msg::kTooFewValues, opened.model->effectiveDimensions(),
                                 opened.model->vectorSize()));
  }
  return code;
}

ReturnCode zorRBFPredApply_close(void* handle) {
  // Deleting null does nothing, so a null handle is accepted. The result record that fetch
  // returned lives in the handle and ends with it.
  delete static_cast<RBFApplyHandle*>(handle);
  return zor::kDone;
}

ReturnCode zorRBFPredConvertV6XML(const char* v6File, const char* xmlFile) {
  if (v6File == nullptr || xmlFile == nullptr) return zor::fileError(zor::msg::kNoFileName);
  std::ifstream in(v6File, std::ios::binary);
  ReturnCode code = zor::kDone;
  // The constructor reports through `code`, which therefore has to be tested before the result is
  // used.
  const zor::ZORDPredictionResult result(code, in, v6File);
  if (code < 0) return code;
  // What the model could not be opened with is not converted either.
  const auto& regions = result.getRegions();
  if (const auto root =
          std::ranges::find_if(regions, [](const auto& r) { return zor::isRootRegion(*r); });
      root != regions.end()) {
    // Runs before saving, so a refused root region leaves the target file unwritten.
    if (code = zor::checkRootVariances(**root); code < 0) return code;
  }
  return result.saveResultsXMLFile(xmlFile);
}
