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
  failure_.clear();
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
  // O_NOFOLLOW refuses a symbolic link with ELOOP, and O_NONBLOCK a FIFO without a reader with
  // ENXIO, whose system words name neither.
  if (!file && errno == ELOOP) return failed("it is a symbolic link");
  if (!file && errno == ENXIO) return failed("it is a FIFO or a device that nothing reads");
  if (!file || fstat(file.descriptor(), &status) != 0) return failed(systemReason());
  if (S_ISDIR(status.st_mode)) return failed("it is a folder");
  if (!S_ISREG(status.st_mode)) return failed("it is no regular file");
  if (status.st_nlink != 1) return failed("it has another name, a hard link");
  if (status.st_uid != geteuid()) return Opened::kOthersFile;
  // A log made before by a version that let everybody read and write it.
  if ((status.st_mode & ACCESSPERMS) != kOwnerReadsAndWrites &&
      fchmod(file.descriptor(), kOwnerReadsAndWrites) != 0) {
    return failed(systemReason());
  }
  file_ = std::move(file);
  return Opened::kOpened;
}

LogFile::Opened LogFile::failed(std::string reason) {
  failure_ = std::move(reason);
  return Opened::kFailed;
}

void LogFile::writeLine(std::string_view text) const {
  if (!file_) return;
  std::string line = timeStamp().append(text);
  if (!line.ends_with('\n')) line += '\n';
  // There is nowhere left to report a line that cannot be written.
  [[maybe_unused]] const ssize_t written = write(file_.descriptor(), line.data(), line.size());
}

}  // namespace zor
