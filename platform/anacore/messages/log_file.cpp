#include "anacore/messages/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

namespace zor {
namespace {

constexpr mode_t kOwnerReadsAndWrites = 0600;

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 32> text{};
  return {text.data(), std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ ", &utc)};
}

}  // namespace

LogFile::Opened LogFile::open(const std::string& path) {
  file_ = File();
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // In a sticky directory the kernel may refuse O_CREAT on another user's file.
  File file(::open(path.c_str(), kFlags));
  if (!file && errno == ENOENT) {
    file = File(::open(path.c_str(), kFlags | O_CREAT, kOwnerReadsAndWrites));
  }
  struct stat status {};
  // Another user's log, made for its owner alone, cannot even be opened for writing.
  if (!file && (errno == EACCES || errno == EPERM) && lstat(path.c_str(), &status) == 0 &&
      S_ISREG(status.st_mode) && status.st_uid != geteuid()) {
    return Opened::kOthersFile;
  }
  if (!file || fstat(file.descriptor(), &status) != 0) return Opened::kFailed;
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1) return Opened::kFailed;
  if (status.st_uid != geteuid()) return Opened::kOthersFile;
  // A log made before by a version that let everybody read and write it.
  if ((status.st_mode & ACCESSPERMS) != kOwnerReadsAndWrites &&
      fchmod(file.descriptor(), kOwnerReadsAndWrites) != 0) {
    return Opened::kFailed;
  }
  file_ = std::move(file);
  return Opened::kOpened;
}

void LogFile::writeLine(std::string_view text) const {
  if (!file_) return;
  std::string line = timeStamp().append(text);
  if (!line.ends_with('\n')) line += '\n';
  // There is nowhere left to report a line that cannot be written.
  [[maybe_unused]] const ssize_t written = write(file_.descriptor(), line.data(), line.size());
}

}  // namespace zor
