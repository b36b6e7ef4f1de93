/*
 * Scores records one at a time against a segmentation model loaded from XML, and converts a V6
 * model file to XML. Opening loads the model and gives a feeder the model's active fields; each
 * fetch sets one record's values through the feeder, then has the model score the current record.
 * Both steps share the state behind the opaque handle, so a successful open must come first and
 * close last.
 */
#include "engines/demographic/demographic_engine.h"

#include <memory>
#include <type_traits>

#include "anacore/data/record_feeder.h"
#include "engines/demographic/segmentation_model.h"
#include "framework/engine.h"

namespace zor {
namespace {

// What one apply statement keeps. The result goes last: it owns the fields that the model and the
// feeder borrow.
struct DemogrClusterApplyHandle {
  // Members are destroyed in reverse order of declaration, so standing first makes this the last
  // to go, also when an open fails halfway.
  std::unique_ptr<ZORDClusteringResult> result;
  std::unique_ptr<ZORDSingleRecordFeeder> feeder;
  std::unique_ptr<ZORSSegmentationModel> model;
  // Fetch hands out a pointer to this, so a result lasts only until the next fetch or the close.
  ZORModelAssignedCluster record;
};

}  // namespace
}  // namespace zor

using zor::DemogrClusterApplyHandle;
using zor::ReturnCode;

static_assert(std::is_same_v<decltype(zorDemogrClusterApply_openL), zor::EngineOpen>);
static_assert(std::is_same_v<decltype(zorDemogrClusterApply_fetch),
                             zor::EngineFetch<zor::ZORModelAssignedCluster>>);
static_assert(std::is_same_v<decltype(zorDemogrClusterApply_close), zor::EngineClose>);
static_assert(std::is_same_v<decltype(zorDemogrClusterConvertV6XML), zor::EngineConvert>);

ReturnCode zorDemogrClusterApply_openL(const zor::ZORDMemData* modelText,
                                       const char* /*firstRecord*/,
                                       const zor::ZORLangContext* context, void** handle) {
  *handle = nullptr;
  if (modelText == nullptr) return zor::kError;
  auto opened = std::make_unique<DemogrClusterApplyHandle>();
  opened->model = std::make_unique<zor::ZORSSegmentationModel>(zor::ZOR_UseMode::kApplication);
  // On a negative code the unique_ptr frees everything built so far and the caller's handle stays
  // null; other codes go on into the merge below.
  ReturnCode code = opened->model->loadModelXML(*modelText, context, opened->result);
  if (code < 0) return code;
  opened->model->shareBucketIntegrals();
  opened->feeder = std::make_unique<zor::ZORDSingleRecordFeeder>();
  const zor::ZORSSegmentationModel& model = *opened->model;
  code = zor::mergeCodes(
      code, opened->feeder->setFields(zor::concatFields(
                model.activeCatFields(), model.activeDiscNumFields(), model.activeContFields())));
  if (code < 0) return code;
  opened->feeder->allValuesAreValid(false);
  *handle = opened.release();
  return code;
}

ReturnCode zorDemogrClusterApply_fetch(void* handle, const char* record,
                                       zor::ZORModelAssignedCluster** result) {
  *result = nullptr;
  if (handle == nullptr) return zor::kError;
  auto& opened = *static_cast<DemogrClusterApplyHandle*>(handle);
  const ReturnCode code = opened.feeder->setRecordValues(record != nullptr ? record : "");
  if (code < 0) return code;
  // From here the caller gets the record even if scoring returns a negative code; a failed feed
  // leaves the pointer null.
  const ReturnCode scored = opened.model->scoreCurrentRecord(opened.record);
  *result = &opened.record;
  return zor::mergeCodes(code, scored);
}

ReturnCode zorDemogrClusterApply_close(void* handle) {
  if (handle == nullptr) return zor::kError;
  auto* opened = static_cast<DemogrClusterApplyHandle*>(handle);
  // The borrowers go first; the delete then frees the result with its fields.
  opened->model.reset();
  opened->feeder.reset();
  delete opened;
  return zor::kDone;
}

ReturnCode zorDemogrClusterConvertV6XML(const char* v6File, const char* xmlFile) {
  if (v6File == nullptr || xmlFile == nullptr) return zor::kError;
  zor::ZORSSegmentationModel model(zor::ZOR_UseMode::kApplication);
  std::unique_ptr<zor::ZORDClusteringResult> old;
  ReturnCode code = model.loadModelV6(v6File, old, true);
  // Nothing is written when loading fails.
  if (code >= 0) code = zor::mergeCodes(code, model.saveModelXML(xmlFile));
  return code;
}
