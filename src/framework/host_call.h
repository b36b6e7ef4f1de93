// What every function that the host calls reports through: the SQLSTATE and message buffers of
// the call, and the SQL function name that heads its messages.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "anacore/messages/message_service.h"
#include "orx/sqludf.h"

namespace zor {

struct HostCall {
  char* sqlstate;  // SQLUDF_SQLSTATE_LEN characters and a zero.
  char* message;   // SQLUDF_MSGTEXT_LEN characters and a zero.
  std::string_view header;
};

// Inline, since every builder sets "00000" on every call: the copy of a known length is then a
// few moves.
inline void copySqlState(const HostCall& call, std::string_view state) {
  const std::size_t length = std::min(state.size(), SQLUDF_SQLSTATE_LEN);
  std::memcpy(call.sqlstate, state.data(), length);
  call.sqlstate[length] = '\0';
}
// The first SQLUDF_MSGTEXT_LEN bytes of `text`, never half a UTF-8 character.
void copyMessage(const HostCall& call, std::string_view text);

// Raises a framework error and reports it as the SQLSTATE of its number with its text. Returns
// the severity.
ReturnCode reportError(const HostCall& call, long number, Tokens tokens = {});
ReturnCode reportMessage(const HostCall& call, ReturnCode severity, long number,
                         std::string_view sqlstate, Tokens tokens = {});

}  // namespace zor
