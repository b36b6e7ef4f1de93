// The numbers of the tree training tool's own messages. Their texts are in messages.msg.
#pragma once

namespace zor::tool::sliq::msg {

enum : long {
  kNotATreeRun = 2261,
};

}  // namespace zor::tool::sliq::msg
