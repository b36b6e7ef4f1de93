// Open files and temporary files. Each is owned by one object, which closes or removes it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "anacore/text/signal_removal.h"

namespace zor {

// An open file that is read and written at explicit offsets, without a buffer.
class File {
 public:
  File() = default;
  explicit File(int descriptor) : descriptor_(descriptor) {}
  File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  File& operator=(File other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~File();

  explicit operator bool() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }

  // False unless every byte was transferred.
  bool readAt(std::size_t offset, std::span<std::byte> bytes) const;
  bool writeAt(std::size_t offset, std::span<const std::byte> bytes) const;

 private:
  int descriptor_ = -1;
};

// The name of a file that only its owner may read and that is removed with this object. While it
// lives, a signal that ends a run removes it too (see signal_removal.h).
class TemporaryFile {
 public:
  TemporaryFile(TemporaryFile&& other) noexcept
      : path_(std::exchange(other.path_, {})), removal_(std::move(other.removal_)) {}
  TemporaryFile& operator=(TemporaryFile other) noexcept {
    path_.swap(other.path_);
    std::swap(removal_, other.removal_);
    return *this;
  }
  ~TemporaryFile();

  const std::string& path() const { return path_; }

 private:
  friend class ZORUFile;
  explicit TemporaryFile(std::string path) : path_(std::move(path)), removal_(path_) {}

  std::string path_;
  // Leaves the list only after the destructor has removed the file.
  RemovalOnSignal removal_;
};

// The system's reason for the call that failed last, as errno gives it. A failure that set none,
// such as a transfer that moved no byte, counts as an input/output error.
std::string systemReason();

class ZORUFile {
 public:
  ZORUFile() = delete;

  // $TMPDIR, or else /tmp, with a separator at its end.
  static std::string getTempDirectory();

  // Creates an empty file under a name that nobody else has, in `directory` or, when that is empty,
  // in the temporary directory. Nothing when it cannot be created, and then errno says why.
  static std::optional<TemporaryFile> newTempFileName(std::string_view prefix,
                                                      std::string_view directory = {});

  // The same, but the file is open and has lost its name, so it vanishes however the process ends.
  // The result is not open when the file cannot be created.
  static File newScratchFile(std::string_view prefix, std::string_view directory = {});
};

}  // namespace zor
