// Removes a program's unfinished files when a signal ends it.
//
// A program that writes temporary files asks once, early in a run, to end on the signals that stop
// a run from outside: a hang-up, an interrupt, a request to end, and a write past the limit on file
// sizes. From then on each of them removes every path on the list, writes the program's line for
// that signal to the error stream and ends the process as the signal does without a handler, so
// that its status still tells which signal it was. A signal that the process was started with
// ignored stays ignored. A library never asks: its host has its own ways with signals.
//
// The list has a fixed number of slots, each with room for one path, so that the handler reads no
// memory that may be freed and calls only what a handler may: unlink(2), write(2) and the
// restoring and raising of the signal. Paths enter and leave it from any thread. A path that finds
// no free slot, or is longer than a slot, stays off the list: a signal leaves that file behind.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <utility>

namespace zor {

inline constexpr int kRunEndingSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGXFSZ};

// `line` gives the text to write for each of the signals, its line end included. Called again, it
// replaces the texts.
void removeListedFilesOnSignals(const std::function<std::string(int signal)>& line);

// A path on the list for as long as this object lives.
class RemovalOnSignal {
 public:
  RemovalOnSignal() = default;
  explicit RemovalOnSignal(const std::string& path);
  RemovalOnSignal(RemovalOnSignal&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}
  RemovalOnSignal& operator=(RemovalOnSignal other) noexcept {
    std::swap(slot_, other.slot_);
    return *this;
  }
  ~RemovalOnSignal();

  bool listed() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

}  // namespace zor
