// What the handles of the three neural engines share: the agent restored from the model, the
// record feeder that is the agent's record source, and the fields the feeder fills. Each engine
// derives its handle from `AgentHandle` and adds its result record; these steps are the open and
// fetch that all three go through. Not safe across threads, as a handle serves one statement.
#pragma once

#include <memory>

#include "anacore/data/record_feeder.h"
#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "engines/neural/import_object.h"
#include "engines/neural/neural_model.h"

namespace zor {

template <typename Agent>
struct AgentHandle {
  std::unique_ptr<Agent> agent = std::make_unique<Agent>();
  std::unique_ptr<ZORDSingleRecordFeeder> feeder = std::make_unique<ZORDSingleRecordFeeder>();
  FieldList fields;
};

// Restores the agent from the model text, makes the feeder its record source and takes the
// model's active fields.
template <typename Agent>
ReturnCode loadAgent(const ZORDMemData& text, const ZORLangContext* context,
                     AgentHandle<Agent>& handle) {
  Agent& agent = *handle.agent;
  if (const ReturnCode code = agent.loadResult(text, context); code < 0) return code;
  agent.baseInput = agent.top = handle.feeder.get();
  handle.fields = agent.myModel()->getnewAllActiveFieldsFromStats();
  return kDone;
}

// Once the agent's fields are set: lets the feeder fill them, opens the agent's pipeline and
// starts an epoch of the import object and of `unit` (the network or the map) in run mode.
template <typename Agent, typename Unit>
ReturnCode startScoring(AgentHandle<Agent>& handle, Unit& unit) {
  handle.feeder->setFields(handle.fields);
  handle.feeder->allValuesAreValid(false);
  if (handle.agent->openDataInput() == kError) return kError;
  unit.setRunMode(1);
  handle.agent->myModel()->import->beginEpoch();
  unit.beginEpoch();
  return kDone;
}

// The entry point's open: `*handle` is the opened handle, or null when `open` failed.
template <typename Handle>
ReturnCode openHandle(const ZORDMemData& text, const ZORLangContext* context, void** handle,
                      ReturnCode (*open)(const ZORDMemData&, const ZORLangContext*, Handle&)) {
  *handle = nullptr;
  auto opened = std::make_unique<Handle>();
  const ReturnCode code = open(text, context, *opened);
  if (code < 0) return code;
  *handle = opened.release();
  return kDone;
}

// Reads a record into the handle's fields and through the agent's pipeline: the feeder's code
// (done or warning), or kError for a record it cannot use.
template <typename Agent>
ReturnCode feedRecord(AgentHandle<Agent>& handle, const char* record) {
  const ReturnCode rc = handle.feeder->setRecordValues(record != nullptr ? record : "");
  if (rc < 0) return kError;
  handle.agent->top->getNextRecord();
  return rc;
}

}  // namespace zor
