/*
 * Reads and writes files at explicit offsets and creates temporary files, either with a name or
 * already unlinked. Failures come back as false, nothing or a File that is not open, with the
 * reason left in errno for systemReason to put into words.
 */
#include "anacore/text/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zor {
namespace {

template <typename Byte, typename Transfer>
bool transferAll(int descriptor, std::size_t offset, std::span<Byte> bytes, Transfer transfer) {
  while (!bytes.empty()) {
    const ssize_t count =
        transfer(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    // An interrupted call moved nothing and is repeated as it was; this must precede the test that
    // ends the loop.
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) errno = EIO;
    if (count <= 0) return false;
    // A transfer may be partial: 4 of 10 bytes at offset 100 leave 6 to move at 104.
    bytes = bytes.subspan(count);
    offset += count;
  }
  return true;
}

std::string withSeparator(std::string directory) {
  if (!directory.ends_with('/')) directory += '/';
  return directory;
}

std::string namePattern(std::string_view prefix, std::string_view directory) {
  std::string pattern =
      directory.empty() ? ZORUFile::getTempDirectory() : withSeparator(std::string(directory));
  // mkostemp needs these six characters at the end and overwrites them in place with the unique
  // part.
  return pattern.append(prefix).append("XXXXXX");
}

}  // namespace

File::~File() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool File::readAt(std::size_t offset, std::span<std::byte> bytes) const {
  return transferAll(descriptor_, offset, bytes, pread);
}

bool File::writeAt(std::size_t offset, std::span<const std::byte> bytes) const {
  return transferAll(descriptor_, offset, bytes, pwrite);
}

std::string systemReason() { return std::strerror(errno != 0 ? errno : EIO); }

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) unlink(path_.c_str());
}

std::string ZORUFile::getTempDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return withSeparator(directory != nullptr && *directory != 0 ? directory : "/tmp");
}

std::optional<TemporaryFile> ZORUFile::newTempFileName(std::string_view prefix,
                                                       std::string_view directory) {
  std::string path = namePattern(prefix, directory);
  // The File is a temporary that closes the descriptor at once, so just the name remains. On
  // failure it holds -1 and closes nothing, which leaves errno intact.
  if (!File(mkostemp(path.data(), O_CLOEXEC))) return std::nullopt;
  return TemporaryFile(std::move(path));
}

File ZORUFile::newScratchFile(std::string_view prefix, std::string_view directory) {
  std::string path = namePattern(prefix, directory);
  File file(mkostemp(path.data(), O_CLOEXEC));
  // The data stays reachable through the open descriptor until that is closed.
  if (file) unlink(path.c_str());
  return file;
}

}  // namespace zor
