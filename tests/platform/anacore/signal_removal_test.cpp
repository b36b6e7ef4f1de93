// A signal that ends a run removes the temporary files that live at that moment, writes the
// program's line and ends the program as the signal itself does; an ignored signal stays ignored.
#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "anacore/text/files.h"
#include "anacore/text/signal_removal.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

std::string lineFor(int signal) { return "stopped by " + std::to_string(signal) + "\n"; }

// Runs in the child of a death test, which the signal ends.
[[noreturn]] void makeFilesAndRaise(const std::string& directory, int signal) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  removeListedFilesOnSignals(lineFor);
  // More files come and go than the list has slots, so slots are taken again.
  for (int i = 0; i < 100; ++i) ZORUFile::newTempFileName("gone", directory);
  const std::optional<TemporaryFile> kept = ZORUFile::newTempFileName("kept", directory);
  std::optional<TemporaryFile> first = ZORUFile::newTempFileName("moved", directory);
  std::vector<TemporaryFile> moved;
  moved.push_back(std::move(*first));
  first.reset();
  std::raise(signal);
  std::exit(0);
}

TEST(RemovalOnSignal, RemovesTheLivingFilesAndEndsTheProgramByTheSignal) {
  for (const int signal : kRunEndingSignals) {
    const ScratchDirectory directory;
    EXPECT_EXIT(makeFilesAndRaise(directory.path(), signal), ::testing::KilledBySignal(signal),
                ::testing::Eq(lineFor(signal)));
    EXPECT_EQ(directory.list(), std::vector<std::string>{}) << signal;
  }
}

// As when a program is started in the background or with nohup.
TEST(RemovalOnSignal, LeavesAnIgnoredSignalIgnored) {
  const ScratchDirectory directory;
  const auto run = [&directory] {
    std::signal(SIGHUP, SIG_IGN);
    removeListedFilesOnSignals(lineFor);
    {
      const std::optional<TemporaryFile> file = ZORUFile::newTempFileName("kept", directory.path());
      std::raise(SIGHUP);
      if (!std::filesystem::exists(file->path())) std::exit(2);
    }
    std::exit(directory.list().empty() ? 0 : 3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), ::testing::Eq(""));
}

}  // namespace
}  // namespace zor::test
