// The elements of a parsed document as this library keeps them: names, attributes and texts in
// UTF-8, linked to their parent, first child and next sibling. Private to this folder.
//
// Everything lies in the document's own memory (DocumentMemory), so that the document's budget
// bounds it and it is freed at once with the document; nothing here has a destructor to run.
#pragma once

#include <cstddef>
#include <new>
#include <string_view>
#include <type_traits>

#include "anacore/xml/document_memory.h"

namespace zor::xml {

struct Attribute {
  std::string_view name;
  std::string_view value;
};

struct Element {
  std::string_view name;
  const Attribute* attributes = nullptr;
  std::size_t attributeCount = 0;
  std::string_view text;  // the character data directly inside, CDATA sections included
  const Element* parent = nullptr;
  const Element* firstChild = nullptr;
  const Element* nextSibling = nullptr;
};

// A standard allocator over the document's memory.
template <typename T>
class DocumentAllocator {
 public:
  using value_type = T;

  explicit DocumentAllocator(DocumentMemory& memory) : memory_(&memory) {}
  template <typename U>
  DocumentAllocator(const DocumentAllocator<U>& other)  // NOLINT(google-explicit-constructor)
      : memory_(&other.memory()) {}

  T* allocate(std::size_t count) { return static_cast<T*>(memory_->allocate(count * sizeof(T))); }
  void deallocate(T* pointer, std::size_t /*count*/) { memory_->deallocate(pointer); }
  DocumentMemory& memory() const { return *memory_; }
  bool operator==(const DocumentAllocator& other) const { return memory_ == other.memory_; }

 private:
  DocumentMemory* memory_;
};

// Hands out pieces of large blocks taken from the document's memory.
class DocumentArena {
 public:
  explicit DocumentArena(DocumentMemory& memory) : memory_(memory) {}

  DocumentMemory& memory() const { return memory_; }

  void* allocate(std::size_t size, std::size_t alignment);
  std::string_view copy(std::string_view text);
  // `count` new objects in a row; they are never destroyed, so they must need no destructor.
  template <typename T>
  T* make(std::size_t count = 1) {
    static_assert(std::is_trivially_destructible_v<T>);
    T* made = static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
    for (std::size_t i = 0; i < count; ++i) new (made + i) T();
    return made;
  }

 private:
  static constexpr std::size_t kBlockSize = std::size_t{64} << 10;

  DocumentMemory& memory_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace zor::xml
