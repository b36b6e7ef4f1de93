/*
 * Counts a run's bytes against its limit; going over it raises the message and throws
 * TreeRunAborted, with the bytes that went over still counted.
 */
#include "engines/tree/memory_budget.h"

#include "anacore/messages/message_service.h"
#include "engines/tree/messages.h"

namespace zor::tree {

void ZORLAbort(ReturnCode status) { throw TreeRunAborted{status}; }

void MemoryBudget::add(std::int64_t bytes) {
  used_ += bytes;
  if (static_cast<float>(used_) > limit_) reportMemoryError();
}

void MemoryBudget::reportMemoryError() const {
  miningError(msg::kMemoryBudget, bufSize_, used_, static_cast<std::int64_t>(limit_));
  ZORLAbort(kError);
}

}  // namespace zor::tree
