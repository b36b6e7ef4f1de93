// The numbers of the errors that the neural runtime reports through its error handler. Their
// texts are in messages.msg.
#pragma once

namespace zor::pyx {

enum : long {
  kBadArchitecture = 4010,
  kBadRecord = 4011,
};

}  // namespace zor::pyx
