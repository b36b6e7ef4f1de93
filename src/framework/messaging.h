// Setting up messages and trace for a call from the host, and turning an engine's return code and
// the pending message into the call's SQLSTATE and message.
//
// Each statement, import and model-information call owns a ZORCallContext. Its message service is
// the current one of the thread while the call runs (ZORMsg::Scope), so statements that share the
// process, in turn or at once, never see each other's messages, trace or converter.
#pragma once

#include <optional>
#include <string>

#include "anacore/messages/message_service.h"
#include "anacore/text/converter.h"
#include "anacore/xml/document_source.h"
#include "framework/host_call.h"

namespace zor {

struct ZORCallContext {
  ZORMsg messages;
  // The database code page's. Text inside the libraries is UTF-8; this converts where it meets the
  // host.
  std::optional<Converter> converter;
  // What the engines are given.
  ZORLangContext language;
  // The message service has been set up with the error log and the trace, and the call's header.
  bool started = false;

  // The host's text as UTF-8, and back. Without a converter the bytes stay as they are.
  std::string toUTF8(std::string_view hostText) const;
  std::string fromUTF8(std::string_view text) const;
  bool hostIsUTF8() const { return !converter || converter->isUTF8(); }
};

// The environment variables that ask for a trace.
inline constexpr const char* kTraceVariable = "ZOR_TQ_TRACE";
inline constexpr const char* kTraceLevelVariable = "ZOR_TQ_TRACELEVEL";
inline constexpr std::string_view kDefaultTraceFile = "DEFAULT";

// The error log and the default trace file, in the temporary directory.
std::string errorLogPath();
std::string defaultTracePath();

// Starts the context's message service with the error log and the trace that the environment asks
// for, and makes the converter of the database code page. On failure the call's SQLSTATE and
// message say why and the code is negative.
ReturnCode ZORInitializeMessagingAndTrace(const HostCall& call, const sqludf_dbinfo* dbinfo,
                                          ZORCallContext& context);

// The outcome of an engine's operation as the call's SQLSTATE and message: "00000" for success,
// "01H00" for the first warning of a statement (`warned` remembers it), "38900" for an error.
ReturnCode ZORGenerateKernelMessage(ReturnCode code, const HostCall& call, int& warned);

// Reports a failure of the host's large-object functions, before or without any other set-up.
ReturnCode ZORGenerateMessage(const HostCall& call, long number, Tokens tokens = {});

// Reports a failure that reached the boundary of an exported function: with the context's
// services once they are set up, else as ZORGenerateMessage does, so that it is logged either way.
// Should memory not suffice even for that, the SQLSTATE is set and the message left empty.
void reportAtBoundary(const HostCall& call, long number, Tokens tokens = {}) noexcept;
void reportAtBoundary(const HostCall& call, const ZORCallContext& context, long number,
                      Tokens tokens = {}) noexcept;

}  // namespace zor
