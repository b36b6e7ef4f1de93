// Runs a piece of a test on a thread of its own with a small stack, so that work which must take no
// stack in proportion to the size of its input shows it: a recursion over a deep structure, which
// the main thread's stack might still hold, ends the test program instead.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace zor::test {

// Far less than the 8 MiB of a main thread, and enough for any honest call chain of the system.
inline constexpr std::size_t kSmallStackBytes = std::size_t{256} << 10;

// Runs `work` on the small stack and waits for it. Its assertions count as the test's own.
inline void onSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kSmallStackBytes);
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  pthread_t thread;
  const int started =
      pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::runtime_error("no thread for a small stack");
  pthread_join(thread, nullptr);
}

}  // namespace zor::test
