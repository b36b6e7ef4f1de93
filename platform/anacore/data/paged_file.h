// A scratch file that is read and written anywhere through one cached page, so that sequential
// access is fast and memory stays flat. What was never written reads as zeros.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "anacore/text/files.h"

namespace zor {

class PagedFile {
 public:
  // The file is only created, in `directory`, once the data outgrow one page.
  explicit PagedFile(std::string_view directory) : directory_(directory) {}

  // False when the file cannot be created, read or written; errno then holds the reason.
  bool read(std::size_t offset, std::span<std::byte> bytes);
  bool write(std::size_t offset, std::span<const std::byte> bytes);

 private:
  static constexpr std::size_t kPageSize = std::size_t{1} << 20;

  // The cached bytes from `offset` to the end of their page; empty on failure.
  std::span<std::byte> pageFrom(std::size_t offset);

  std::string directory_;
  File file_;
  std::vector<std::byte> page_;
  std::size_t pageStart_ = 0;
  std::size_t fileSize_ = 0;
  bool changed_ = false;
};

}  // namespace zor
