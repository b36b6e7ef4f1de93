// The status of a mining run as its driver hears it, and the logs that messages go to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "anacore/messages/log_file.h"
#include "anacore/messages/message_service.h"
#include "support/scratch_directory.h"

namespace zor {
namespace {

TEST(MessageService, ProgressIsSetOrAddedToAndStopsAtOne) {
  ZORMsg service;
  std::vector<double> heard;
  service.onStatus = [&](const RunStatus& status) { heard.push_back(status.progress); };
  const ZORMsg::Scope scope(service);
  ZORMsg::updateStatusPhase(8630, 0, 0.0);
  ZORMsg::incrementStatusProgress(0.25);
  ZORMsg::incrementStatusProgress(0.5);
  ZORMsg::incrementStatusProgress(0.5);
  ZORMsg::updateStatusProgress(0.5);
  ZORMsg::incrementStatusProgress(0.125);
  EXPECT_EQ(heard, (std::vector<double>{0.0, 0.25, 0.75, 1.0, 0.5, 0.625}));
}

mode_t modeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & ACCESSPERMS;
}

// The logs hold values of records, such as the text of a malformed one.
TEST(MessageService, LogsAreTheirOwnersAlone) {
  const test::ScratchDirectory directory;
  const std::string errors = directory.path("errors.log");
  const std::string trace = directory.path("trace.log");
  ZORMsg service;
  {
    const ZORMsg::Scope scope(service);
    ASSERT_EQ(service.init(errors, 1, trace), kDone);
    ZORMsg::exception(kError, ZOR_Component::kFiles, 2111, "garbage");
    service.exit();
  }
  EXPECT_EQ(modeOf(errors), 0600u);
  EXPECT_EQ(modeOf(trace), 0600u);
  EXPECT_NE(directory.read("errors.log").find("\"garbage\""), std::string::npos);

  // A log that an earlier version left for everybody becomes its owner's.
  ASSERT_EQ(chmod(errors.c_str(), 0666), 0);
  ASSERT_EQ(service.init(errors, 0, ""), kDone);
  service.exit();
  EXPECT_EQ(modeOf(errors), 0600u);

  // A planted link is not followed, and tracing into it fails.
  const std::string target = directory.write("target", "");
  ASSERT_EQ(symlink(target.c_str(), directory.path("link.log").c_str()), 0);
  EXPECT_EQ(service.init(errors, 1, directory.path("link.log")), kError);
  service.exit();
  EXPECT_EQ(directory.read("target"), "");
}

// Another user's log, such as one left in a shared temporary folder, is not written into, and
// neither stops the call.
TEST(MessageService, LeavesAnotherUsersLogsAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
  const test::ScratchDirectory directory;
  const std::string errors = directory.write("errors.log", "");
  const std::string othersErrors = directory.write("others-errors.log", "");
  const std::string othersTrace = directory.write("others-trace.log", "");
  constexpr uid_t kOther = 65534;
  ASSERT_EQ(chown(othersErrors.c_str(), kOther, kOther), 0);
  ASSERT_EQ(chown(othersTrace.c_str(), kOther, kOther), 0);
  ASSERT_EQ(chmod(othersTrace.c_str(), 0666), 0);

  ZORMsg service;
  {
    const ZORMsg::Scope scope(service);
    EXPECT_EQ(service.init(othersErrors, 0, ""), kDone);
    ZORMsg::exception(kError, ZOR_Component::kFiles, 2111, "garbage");
    EXPECT_EQ(service.init(errors, 1, othersTrace), kDone);
    EXPECT_EQ(ZORMsg::cvTraceLevel(), 0);
    ZORMsg::exception(kError, ZOR_Component::kFiles, 2111, "garbage");
    service.exit();
  }
  EXPECT_EQ(directory.read("others-errors.log"), "");
  EXPECT_EQ(directory.read("others-trace.log"), "");
  EXPECT_NE(directory.read("errors.log").find("W38991"), std::string::npos)
      << directory.read("errors.log");
}

// A log that another user made for themselves alone cannot be opened for writing at all: that too
// is another user's log, left alone, and no failure of the call. Only a process that is not the
// superuser meets the refusal, so the check runs in a child that becomes another user.
TEST(MessageService, TakesAnotherUsersPrivateLogForTheirs) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can become another user";
  const test::ScratchDirectory directory;
  const std::string log = directory.write("others.log", "");
  ASSERT_EQ(chmod(log.c_str(), 0600), 0);
  ASSERT_EQ(chmod(directory.path().c_str(), 0711), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kOther = 65534;
    const bool other = setgid(kOther) == 0 && setuid(kOther) == 0;
    LogFile file;
    _exit(other && file.open(log) == LogFile::Opened::kOthersFile ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace zor
