#include "framework/host_call.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace zor {

void copyMessage(const HostCall& call, std::string_view text) {
  std::size_t length = std::min(text.size(), SQLUDF_MSGTEXT_LEN);
  // A continuation byte at the cut means that a character would be split.
  if (length < text.size()) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(call.message, text.data(), length);
  call.message[length] = '\0';
}

ReturnCode reportMessage(const HostCall& call, ReturnCode severity, long number,
                         std::string_view sqlstate, Tokens tokens) {
  ZORMsg& messages = ZORMsg::getInstance();
  messages.iexception(severity, ZOR_Component::kFramework, number, std::move(tokens));
  copySqlState(call, sqlstate);
  copyMessage(call, messages.pending().text());
  return severity;
}

ReturnCode reportError(const HostCall& call, long number, Tokens tokens) {
  return reportMessage(call, kError, number, std::to_string(number), std::move(tokens));
}

}  // namespace zor
