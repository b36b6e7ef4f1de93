/*
 * Moves byte ranges through one cached page: read and write ask pageFrom for the bytes from an
 * offset to the end of its page, copy what fits and go on with the next page. A changed page goes
 * to the file only when another page is wanted, and the file is made at that moment.
 */
#include "anacore/data/paged_file.h"

#include <algorithm>

namespace zor {

bool PagedFile::read(std::size_t offset, std::span<std::byte> bytes) {
  while (!bytes.empty()) {
    const std::span<std::byte> cached = pageFrom(offset);
    if (cached.empty()) return false;
    const std::size_t count = std::min(cached.size(), bytes.size());
    std::copy_n(cached.begin(), count, bytes.begin());
    bytes = bytes.subspan(count);
    offset += count;
  }
  return true;
}

bool PagedFile::write(std::size_t offset, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const std::span<std::byte> cached = pageFrom(offset);
    if (cached.empty()) return false;
    const std::size_t count = std::min(cached.size(), bytes.size());
    std::copy_n(bytes.begin(), count, cached.begin());
    changed_ = true;
    bytes = bytes.subspan(count);
    offset += count;
  }
  return true;
}

std::span<std::byte> PagedFile::pageFrom(std::size_t offset) {
  page_.resize(kPageSize);
  // Offset 1048580 gives the start 1048576 and a result that begins 4 bytes into the page.
  const std::size_t start = offset - offset % kPageSize;
  if (start != pageStart_) {
    if (changed_) {
      // A file that cannot be made fails here, so that errno keeps the reason.
      if (!file_ && !(file_ = ZORUFile::newScratchFile("ZOR", directory_))) return {};
      if (!file_.writeAt(pageStart_, page_)) return {};
      fileSize_ = std::max(fileSize_, pageStart_ + kPageSize);
      changed_ = false;
    }
    // A page beyond all that was written back has nothing to load.
    if (start >= fileSize_) {
      std::ranges::fill(page_, std::byte{0});
    } else if (!file_.readAt(start, page_)) {
      return {};
    }
    pageStart_ = start;
  }
  return std::span(page_).subspan(offset - start);
}

}  // namespace zor
