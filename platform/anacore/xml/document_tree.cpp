#include "anacore/xml/document_tree.h"

#include <cstdint>
#include <cstring>

namespace zor::xml {

void* DocumentArena::allocate(std::size_t size, std::size_t alignment) {
  // A large piece gets a block of its own, so that little of a block is ever left unused.
  if (size > kBlockSize / 4) return memory_.allocate(size);
  const std::size_t skip =
      (alignment - reinterpret_cast<std::uintptr_t>(next_) % alignment) % alignment;
  if (next_ == nullptr || skip + size > left_) {
    next_ = static_cast<char*>(memory_.allocate(kBlockSize));
    left_ = kBlockSize;
    return allocate(size, alignment);
  }
  char* const piece = next_ + skip;
  next_ = piece + size;
  left_ -= skip + size;
  return piece;
}

std::string_view DocumentArena::copy(std::string_view text) {
  if (text.empty()) return {};
  char* const copied = make<char>(text.size());
  std::memcpy(copied, text.data(), text.size());
  return {copied, text.size()};
}

}  // namespace zor::xml
