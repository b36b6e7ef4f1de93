/*
 * Finds the engine for a model in the library's table and passes opens, fetches and closes on to
 * it. An open looks the engine up by algorithm code and notes its kind in the scratchpad; fetch
 * and close find it again by that kind, which also picks the handle slot. Codes from open and
 * fetch go through ZORGenerateKernelMessage before the caller sees them. The statement must exist,
 * with its header prefix filled, before ZORModelOpen is called.
 */
#include "framework/dispatch.h"

#include <algorithm>

#include "anacore/messages/messages.h"
#include "anacore/text/zor_string.h"
#include "framework/messages.h"
#include "framework/model_image.h"

namespace zor {
namespace {

// Null if no entry lists the code. An entry that repeats its first code counts 2 for it, which
// matches just as 1 does.
const EngineEntry* engineOfCode(std::int16_t code) {
  const auto engines = libraryTable().engines;
  const auto found = std::ranges::find_if(engines, [code](const EngineEntry& entry) {
    return std::ranges::count(entry.algorithmCodes, code) > 0;
  });
  return found == engines.end() ? nullptr : &*found;
}

const EngineEntry* engineOfKind(ZOREngineKind kind) {
  const auto engines = libraryTable().engines;
  const auto found = std::ranges::find(engines, kind, &EngineEntry::kind);
  return found == engines.end() ? nullptr : &*found;
}

void traceText(long level, std::string_view text) {
  if (ZORMsg::cvTraceLevel() < level) return;
  ZORMsg::trace(ZOR_Component::kFramework, level, msg::kTraceText, text);
}

// Opens a model with its engine. A warning of the open is always reported, and leaves the
// statement's one warning to the rows.
ReturnCode openWithEngine(const EngineEntry& engine, std::span<const std::byte> modelText,
                          const char* firstRecord, const ZORLangContext& language, void*& handle,
                          const HostCall& call) {
  const ZORDMemData text{reinterpret_cast<const char*>(modelText.data()), modelText.size(), 0};
  // The engine writes straight into the caller's slot, so what it stored there is still reachable
  // for a close if the open throws.
  const ReturnCode code = engine.open(&text, firstRecord, &language, &handle);
  int openWarned = 0;
  return ZORGenerateKernelMessage(code, call, openWarned);
}

// Closes what an open left in a handle, also when the open threw.
class ClosingHandle {
 public:
  explicit ClosingHandle(const EngineEntry& engine) : engine_(engine) {}
  // A copy would close the same handle a second time.
  ClosingHandle(const ClosingHandle&) = delete;
  ClosingHandle& operator=(const ClosingHandle&) = delete;
  ~ClosingHandle() { engine_.close(handle); }

  void* handle = nullptr;

 private:
  const EngineEntry& engine_;
};

}  // namespace

ReturnCode ZORModelOpen(std::span<const std::byte> modelText, const char* firstRecord,
                        ZORApply_Scratchpad& scratchpad, ZORModelType /*family*/,
                        const sqludf_dbinfo* dbinfo, const HostCall& call) {
  ZORCallContext& context = scratchpad.statement->context;
  if (const ReturnCode code = ZORInitializeMessagingAndTrace(call, dbinfo, context); code < 0) {
    return code;
  }
  context.language.isImageText = true;
  const std::string_view textBytes(reinterpret_cast<const char*>(modelText.data()),
                                   modelText.size());
  // traceText tests the level itself, but only after its argument is built; this test saves
  // converting the whole model when nothing is traced.
  if (ZORMsg::cvTraceLevel() >= 1) {
    traceText(1, ZORString::fromUTF16(ZORString::unitsOfUTF16BE(textBytes)));
  }
  // Stays in force when the lookup below finds nothing, so that a later close does not go by an
  // engine kind left from before.
  scratchpad.engineKind = ZOREngineKind::kWithoutEngine;
  scratchpad.warned = 0;

  const EngineEntry* engine =
      engineOfCode(ModelImage::algorithmOf(scratchpad.statement->headerPrefix));
  if (engine == nullptr) return reportError(call, libraryTable().wrongKindMessage);
  // The kind is the engine's before its open, so that the final call releases whatever the open
  // left in the slot, also when memory ran out in the middle of it.
  scratchpad.engineKind = engine->kind;
  return openWithEngine(*engine, modelText, firstRecord, context.language,
                        scratchpad.handleOf(engine->kind), call);
}

ReturnCode ZORModelOpenAndClose(const ModelImage& image, const ZORLangContext& language,
                                const HostCall& call) {
  const EngineEntry* engine = engineOfCode(image.algorithm());
  if (engine == nullptr) return kDone;
  ZORLangContext imageText = language;
  imageText.isImageText = true;
  ZORMsg::getInstance().clearPending();
  ClosingHandle opened(*engine);
  // The code is worked out, and its message generated, before the destructor of opened closes the
  // engine.
  return openWithEngine(*engine, image.textBytes(), "", imageText, opened.handle, call);
}

ReturnCode ZORModelFetch(const char* record, ZORApply_Scratchpad& scratchpad, const HostCall& call,
                         std::string& resultText) {
  traceText(4, record);
  const EngineEntry* engine = engineOfKind(scratchpad.engineKind);
  if (engine == nullptr) {
    return reportMessage(call, kSevereError, framework::msg::kNoEngineOpen,
                         std::to_string(framework::msg::kNoEngineOpen));
  }
  // Drops what earlier calls left pending, so that it is not taken for a message about this
  // record.
  ZORMsg::getInstance().clearPending();
  const ReturnCode engineCode =
      engine->fetch(scratchpad.handleOf(engine->kind), record, resultText);
  // The warned flag lives in the scratchpad and so carries over from row to row.
  const ReturnCode code = ZORGenerateKernelMessage(engineCode, call, scratchpad.warned);
  // The worse the outcome, the lower the level that shows it: at level 2 the trace has failed
  // records and warned ones with their results, but nothing of a row that went well.
  if (code < 0) {
    traceText(1, record);
  } else if (code == kWarning) {
    traceText(2, record);
    traceText(2, resultText);
  } else {
    traceText(3, resultText);
  }
  return code;
}

ReturnCode ZORModelClose(ZORApply_Scratchpad& scratchpad) {
  if (const EngineEntry* engine = engineOfKind(scratchpad.engineKind); engine != nullptr) {
    engine->close(scratchpad.handleOf(engine->kind));
    // The kind is kept, so a second close finds the engine again but passes it null, which a close
    // must accept.
    scratchpad.handleOf(engine->kind) = nullptr;
  }
  // Last, so that the message service is still there while the engine closes. A scratchpad without
  // a statement has none to end.
  if (scratchpad.statement != nullptr) scratchpad.statement->context.messages.exit();
  return kDone;
}

}  // namespace zor
