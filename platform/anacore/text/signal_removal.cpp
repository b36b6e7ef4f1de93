#include "anacore/text/signal_removal.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace zor {
namespace {

// A run holds a few named files at a time: its staged result, a scratch copy or two.
constexpr int kSlots = 32;

enum SlotState : int { kFree, kFilling, kListed };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

// Room for the line that a program writes on a signal, which is one sentence.
constexpr std::size_t kLongestSignalLine = 1024;

struct SignalLine {
  char text[kLongestSignalLine];
  std::size_t length = 0;
};

static_assert(std::atomic<int>::is_always_lock_free);

std::array<Slot, kSlots> slots;
std::array<SignalLine, std::size(kRunEndingSignals)> lines;

void writeAll(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void removeAndEnd(int signal) {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kListed) unlink(slot.path);
  }
  const auto* at = std::ranges::find(kRunEndingSignals, signal);
  if (at != std::end(kRunEndingSignals)) {
    const SignalLine& line = lines[at - std::begin(kRunEndingSignals)];
    writeAll(line.text, line.length);
  }
  // The signal is blocked while its handler runs, so it ends the process as soon as this returns.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
  errno = savedErrno;
}

}  // namespace

void removeListedFilesOnSignals(const std::function<std::string(int signal)>& line) {
  for (std::size_t i = 0; i < std::size(kRunEndingSignals); ++i) {
    const std::string text = line(kRunEndingSignals[i]);
    lines[i].length = std::min(text.size(), sizeof lines[i].text);
    std::memcpy(lines[i].text, text.data(), lines[i].length);
  }
  struct sigaction handling {};
  handling.sa_handler = removeAndEnd;
  sigemptyset(&handling.sa_mask);
  // A second signal waits until the first has removed the files.
  for (const int signal : kRunEndingSignals) sigaddset(&handling.sa_mask, signal);
  for (const int signal : kRunEndingSignals) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &handling, nullptr);
  }
}

RemovalOnSignal::RemovalOnSignal(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
      continue;
    }
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(kListed, std::memory_order_release);
    slot_ = i;
    return;
  }
}

RemovalOnSignal::~RemovalOnSignal() {
  if (slot_ >= 0) slots[slot_].state.store(kFree, std::memory_order_release);
}

}  // namespace zor
