// The numbers of the regression engine's messages. Their texts are in messages.msg.
#pragma once

namespace zor::regression::msg {

enum : long {
  kItemMissing = 7500,
  kArrayFull = 7503,
  kRecordUnusable = 7504,
  kNoStorage = 7505,
  kModelNotRead = 7506,
  kTextNotParsed = 7507,
};

}  // namespace zor::regression::msg
