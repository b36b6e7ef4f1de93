// The bytes that one run of the tree code holds in its containers and nodes, against its budget.
//
// Each classifier owns one budget, so a run is never stopped by what other statements hold. The
// count is 64 bits wide. A budget is used by one thread at a time.
//
// Ending a run: the tree code raises its message and calls ZORLAbort, which throws TreeRunAborted.
// The entry points catch it and return its status, so a scoring call ends and the host goes on.
#pragma once

#include <cstdint>

#include "anacore/messages/return_code.h"

namespace zor::tree {

struct TreeRunAborted {
  ReturnCode status;
};

// Ends the current run of the tree code; its message has been raised.
[[noreturn]] void ZORLAbort(ReturnCode status);

class MemoryBudget {
 public:
  MemoryBudget(std::int64_t bufSize, float relaxation)
      : bufSize_(bufSize), limit_(relaxation * static_cast<float>(bufSize)) {}

  // Counts the bytes and ends the run with message 8505 when the count is over the limit.
  void add(std::int64_t bytes);
  void release(std::int64_t bytes) noexcept { used_ -= bytes; }
  std::int64_t used() const { return used_; }

  // Raises 8505 with the budget, the bytes in use and the most that it allows, and ends the run.
  [[noreturn]] void reportMemoryError() const;

 private:
  std::int64_t bufSize_;
  float limit_;
  std::int64_t used_ = 0;
};

}  // namespace zor::tree
