/*
 * Scores records with one decision tree per handle. The open step has the classifier read its tree
 * from the parsed document and generate the input fields, and then sets up the feeder with them.
 * Each fetch puts the record's values in through the feeder, and the classifier turns the same
 * field list into the result kept in the scratch pad. Both steps run inside guarded.
 */
#include "engines/tree/tree_engine.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "anacore/data/record_feeder.h"
#include "anacore/messages/message_service.h"
#include "anacore/xml/dom_document.h"
#include "engines/tree/messages.h"
#include "engines/tree/tree_classifier.h"

namespace zor::tree {
namespace {

// One apply statement's state.
struct ZORTreeClassApply_ScratchPad {
  // Members are destroyed from last to first, so the feeder and the borrowed pointers in fields go
  // before fieldOwners, which owns the field objects.
  std::unique_ptr<TreeClassifier> classifier;
  std::vector<std::unique_ptr<ZORField>> fieldOwners;
  FieldList fields;
  std::unique_ptr<ZORDSingleRecordFeeder> feeder;
  ZORModelPredictedClass result;
  bool confidenceAvailable = true;
};

// Runs a step of the tree code; a run that it ends gives its status. Length errors of the
// containers are allocation failures, as everywhere at this boundary.
template <typename Step>
ReturnCode guarded(Step step) {
  try {
    return step();
  } catch (const TreeRunAborted& aborted) {
    return aborted.status;
  } catch (const std::length_error&) {
    throw std::bad_alloc();
  }
}

ReturnCode open(const ZORDMemData& model, const ZORLangContext* context,
                ZORTreeClassApply_ScratchPad& pad) {
  ZORDOMDocument document;
  if (ZORDOMDocument::parseDocument(model, context, document) != kDone) return kError;
  pad.classifier = std::make_unique<TreeClassifier>();
  ReturnCode rc = pad.classifier->readTreeXML(document, pad.confidenceAvailable);
  if (rc != kDone) return rc;
  pad.fieldOwners = pad.classifier->genInputFields();
  for (const auto& field : pad.fieldOwners) pad.fields.push_back(field.get());
  // Made last, so a feeder exists just where every step before it gave kDone; fetch takes a null
  // feeder for a tree that was not read.
  pad.feeder = std::make_unique<ZORDSingleRecordFeeder>();
  rc = pad.feeder->setFields(pad.fields);
  if (rc == kDone) pad.feeder->allValuesAreValid(false);
  return rc;
}

}  // namespace
}  // namespace zor::tree

using zor::tree::ZORTreeClassApply_ScratchPad;

zor::ReturnCode zorTreeClassApply_openL(const zor::ZORDMemData* model, const char* /*firstRecord*/,
                                        const zor::ZORLangContext* context, void** handle) {
  *handle = nullptr;
  // The pad is in *handle before the open starts, so close can release a half-filled pad after a
  // failure or a std::bad_alloc.
  auto* pad = new ZORTreeClassApply_ScratchPad();
  *handle = pad;
  return zor::tree::guarded([&] { return zor::tree::open(*model, context, *pad); });
}

zor::ReturnCode zorTreeClassApply_fetch(void* handle, const char* record,
                                        zor::ZORModelPredictedClass** result) {
  auto& pad = *static_cast<ZORTreeClassApply_ScratchPad*>(handle);
  *result = &pad.result;
  // Cleared before the checks, so that a fetch that fails early does not hand out the label of the
  // record before.
  pad.result.classLabel.reset();
  pad.result.confidence = -1.0;
  if (!pad.feeder) return zor::miningError(zor::tree::msg::kTreeNotRead);
  if (pad.feeder->setRecordValues(record != nullptr ? record : "") == zor::kError) {
    return zor::miningError(zor::tree::msg::kBadRecord);
  }
  const zor::ReturnCode rc =
      zor::tree::guarded([&] { return pad.classifier->classifyDataXML(pad.fields, pad.result); });
  // Comes after the classification, which is given the same result and could set a confidence
  // there.
  if (!pad.confidenceAvailable) pad.result.confidence.reset();
  return rc;
}

zor::ReturnCode zorTreeClassApply_close(void* handle) {
  delete static_cast<ZORTreeClassApply_ScratchPad*>(handle);
  return zor::kDone;
}
