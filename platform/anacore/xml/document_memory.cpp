/*
 * Takes each block from the global heap, links it into a ring and charges it to two budgets.
 * Freeing a block gives back its space but not its turnover, so endless allocating and freeing
 * runs out too. Blocks still linked at the end are freed by the destructor.
 */
#include "anacore/xml/document_memory.h"

#include <new>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace zor {
namespace {

// The densest honest markup takes about 70 bytes of DOM for a byte of text.
constexpr std::size_t kSpacePerTextByte = 128;
constexpr std::size_t kSpaceForAnyDocument = std::size_t{32} << 20;
constexpr std::size_t kTurnoverPerSpace = 16;

}  // namespace

// A text of 1 MiB may have 32 + 128 = 160 MiB in use at once and allocate 2560 MiB in all. The
// turnover is computed from spaceLeft_, which therefore has to be declared before it.
DocumentMemory::DocumentMemory(std::size_t textLength)
    : spaceLeft_(kSpaceForAnyDocument + kSpacePerTextByte * textLength),
      turnoverLeft_(kTurnoverPerSpace * spaceLeft_) {}

DocumentMemory::~DocumentMemory() {
  while (blocks_.next != &blocks_) deallocate(blocks_.next + 1);
}

void* DocumentMemory::allocate(XMLSize_t size) {
  if (size > spaceLeft_ || size > turnoverLeft_) {
    overBudget_ = true;
    throw xercesc::OutOfMemoryException();
  }
  void* memory = ::operator new(sizeof(Block) + size, std::nothrow);
  if (memory == nullptr) throw xercesc::OutOfMemoryException();
  spaceLeft_ -= size;
  turnoverLeft_ -= size;
  auto* block = new (memory) Block{&blocks_, blocks_.next, size};
  blocks_.next->previous = block;
  blocks_.next = block;
  return block + 1;
}

void DocumentMemory::deallocate(void* memory) {
  if (memory == nullptr) return;
  Block* block = static_cast<Block*>(memory) - 1;
  block->previous->next = block->next;
  block->next->previous = block->previous;
  spaceLeft_ += block->size;
  ::operator delete(block);
}

// What an exception allocates for itself comes from the global manager, so it is not charged here
// and does not go with this memory.
xercesc::MemoryManager* DocumentMemory::getExceptionMemoryManager() {
  return xercesc::XMLPlatformUtils::fgMemoryManager;
}

}  // namespace zor
