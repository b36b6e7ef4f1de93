/*
 * Replaces the global operator new and delete with malloc and free behind a countdown. The forms
 * of new end in allocate(), which throws when the armed count runs out, and the forms of delete
 * end in release(), so the live count stays balanced across them.
 */
#include "support/failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace zor::test {
namespace {

// The allocations left before the one that fails; -1 when not armed.
std::atomic<long> allocationsLeft{-1};
std::atomic<bool> keepFailing{false};
std::atomic<bool> failed{false};
std::atomic<long> live{0};

void* allocate(std::size_t size) {
  // The first test keeps a disarmed counter from being decremented. With n = 2, two calls see 2
  // and 1 and succeed; the third sees 0 and fails, leaving -1, which is disarmed again.
  if (allocationsLeft.load(std::memory_order_relaxed) >= 0 &&
      allocationsLeft.fetch_sub(1, std::memory_order_relaxed) == 0) {
    if (keepFailing.load(std::memory_order_relaxed)) {
      // Undoes the decrement to -1, so the next call finds 0 and fails too.
      allocationsLeft.store(0, std::memory_order_relaxed);
    }
    failed.store(true, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for exhausted memory.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    live.fetch_add(1, std::memory_order_relaxed);
    return memory;
  }
  throw std::bad_alloc();
}

void release(void* memory) noexcept {
  if (memory == nullptr) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  std::free(memory);
}

}  // namespace

void failAllocation(long n, Failing how) {
  failed = false;
  keepFailing = how == Failing::kFromThenOn;
  // Stored last, because this count is what arms the allocator.
  allocationsLeft = n;
}

bool stopFailing() {
  allocationsLeft = -1;
  return failed.exchange(false);
}

long liveAllocations() { return live.load(); }

}  // namespace zor::test

void* operator new(std::size_t size) { return zor::test::allocate(size); }
void* operator new[](std::size_t size) { return zor::test::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // An armed failure must reach the caller as null, since an exception leaving a noexcept function
  // ends the program.
  try {
    return zor::test::allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept { zor::test::release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { zor::test::release(memory); }
void operator delete[](void* memory) noexcept { zor::test::release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { zor::test::release(memory); }
void operator delete(void* memory, std::size_t) noexcept { zor::test::release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { zor::test::release(memory); }
