/*
 * Prepares a temporary file for a result and moves it to its destination once it is complete.
 * create must come before publish, which uses the path and destination it stored; with no
 * destination, the file stays where it was made.
 */
#include "zormine/staged_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "anacore/messages/message_service.h"
#include "anacore/text/files.h"
#include "zormine/messages.h"

namespace zor::tool {
namespace {

// The mask can be read only by setting it, so it is put back at once. A mask of 022 turns 0666
// into 0644.
mode_t modeOfNewFiles() {
  const mode_t mask = umask(0);
  umask(mask);
  return DEFFILEMODE & ~mask;
}

}  // namespace

ReturnCode StagedFile::create(const std::string& destination) {
  namespace fs = std::filesystem;
  destination_ = destination;
  if (destination.empty()) {
    file_ = ZORUFile::newTempFileName("ZOR");
    if (!file_) {
      return miningError(msg::kNoTemporaryFile, ZORUFile::getTempDirectory(), systemReason());
    }
    return kDone;
  }
  std::error_code error;
  const fs::file_status status = fs::status(destination, error);
  if (fs::is_directory(status)) {
    return miningError(msg::kResultNotWritten, destination, std::strerror(EISDIR));
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return miningError(msg::kResultNotRegular, destination);
  }
  // Made in the destination's own directory, because rename cannot cross file systems.
  file_ = ZORUFile::newTempFileName(".ZOR", fs::absolute(destination).parent_path().string());
  if (!file_) return miningError(msg::kResultNotWritten, destination, systemReason());
  return kDone;
}

ReturnCode StagedFile::publish() const {
  if (destination_.empty()) return kDone;
  // The mode is set before the rename, so the destination never shows the temporary file's mode.
  if (chmod(path().c_str(), modeOfNewFiles()) != 0 ||
      std::rename(path().c_str(), destination_.c_str()) != 0) {
    return miningError(msg::kResultNotWritten, destination_, systemReason());
  }
  return kDone;
}

}  // namespace zor::tool
