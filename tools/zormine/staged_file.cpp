#include "zormine/staged_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"

namespace zor::tool {
namespace {

std::atomic<const char*> pathToRemove = nullptr;

void removeAndEnd(int signal) {
  if (const char* path = pathToRemove) unlink(path);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

mode_t modeOfNewFiles() {
  const mode_t mask = umask(0);
  umask(mask);
  return DEFFILEMODE & ~mask;
}

}  // namespace

StagedFile::~StagedFile() { pathToRemove = nullptr; }

ReturnCode StagedFile::create(const std::string& destination) {
  namespace fs = std::filesystem;
  destination_ = destination;
  std::error_code error;
  if (destination.empty()) {
    file_ = ZORUFile::newTempFileName("ZOR");
  } else if (!fs::exists(destination, error) || fs::is_regular_file(destination, error)) {
    file_ = ZORUFile::newTempFileName(".ZOR", fs::absolute(destination).parent_path().string());
  }
  if (!file_) {
    return fileError(msg::kFileNotWritten,
                     destination.empty() ? ZORUFile::getTempDirectory() : destination);
  }
  pathToRemove = file_->path().c_str();
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    if (std::signal(signal, removeAndEnd) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
  return kDone;
}

ReturnCode StagedFile::publish() const {
  if (destination_.empty()) return kDone;
  if (chmod(path().c_str(), modeOfNewFiles()) != 0 ||
      std::rename(path().c_str(), destination_.c_str()) != 0) {
    return fileError(msg::kFileNotWritten, destination_);
  }
  return kDone;
}

}  // namespace zor::tool
