/*
 * Fills the caller's SQLSTATE and message buffers, raising framework errors in the current message
 * service first so that the reported text is the one that the service built.
 */
#include "framework/host_call.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "anacore/text/words.h"

namespace zor {

void copyMessage(const HostCall& call, std::string_view text) {
  const std::size_t length = wholeCharacters(text, SQLUDF_MSGTEXT_LEN).size();
  std::memcpy(call.message, text.data(), length);
  call.message[length] = '\0';
  if (length < text.size()) {
    sqludf_whole_message(call.message, text.data(), static_cast<long>(text.size()));
  }
}

ReturnCode reportMessage(const HostCall& call, ReturnCode severity, long number,
                         std::string_view sqlstate, Tokens tokens) {
  ZORMsg& messages = ZORMsg::getInstance();
  messages.iexception(severity, ZOR_Component::kFramework, number, std::move(tokens));
  copySqlState(call, sqlstate);
  // Must follow iexception, which makes the pending message whose text is read here.
  copyMessage(call, messages.pending().text());
  return severity;
}

ReturnCode reportError(const HostCall& call, long number, Tokens tokens) {
  // The number doubles as the SQLSTATE: 38906 is reported as "38906".
  return reportMessage(call, kError, number, std::to_string(number), std::move(tokens));
}

}  // namespace zor
