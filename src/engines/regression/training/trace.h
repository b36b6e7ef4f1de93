// The trace lines and messages of the statistics code: component 3, written only when tracing
// is on, with numbers in the C locale.
#pragma once

#include <string>

#include "anacore/messages/message_service.h"

namespace zor {

template <typename... Values>
void statisticsTrace(const Values&... parts) {
  if (ZORMsg::cvTraceLevel() == 0) return;
  std::string text;
  for (const std::string& part : makeTokens(parts...)) text += part;
  ZORDTrace::trace(ZOR_Component::kStatistics, "regression", text);
}

// The same, only when the trace level is above `level`: the detailed lines of a selection.
template <typename... Values>
void statisticsTraceAbove(long level, const Values&... parts) {
  if (ZORMsg::cvTraceLevel() > level) statisticsTrace(parts...);
}

template <typename... Values>
ReturnCode statisticsError(long number, const Values&... tokens) {
  return ZORMsg::exception(kError, ZOR_Component::kStatistics, number, tokens...);
}

}  // namespace zor
