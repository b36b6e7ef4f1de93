// All the memory that Xerces uses for one document, its parser included. Private to this folder.
//
// Keeping it together does two things. It puts a bound on what entity expansion can cost, in space
// and in time. And it frees everything at once, even after an allocation failure, which leaves
// Xerces's objects in no state to be destroyed.
#pragma once

#include <cstddef>
#include <xercesc/framework/MemoryManager.hpp>

namespace zor {

class DocumentMemory final : public xercesc::MemoryManager {
 public:
  explicit DocumentMemory(std::size_t textLength);
  ~DocumentMemory() override;

  // Throws xercesc::OutOfMemoryException, as Xerces expects.
  void* allocate(XMLSize_t size) override;
  void deallocate(void* memory) override;
  MemoryManager* getExceptionMemoryManager() override;

  // Whether an allocation was refused for the document's sake rather than the machine's.
  bool overBudget() const { return overBudget_; }

 private:
  struct alignas(std::max_align_t) Block {
    Block* previous;
    Block* next;
    std::size_t size;
  };

  Block blocks_{&blocks_, &blocks_, 0};  // The head of a ring.
  std::size_t spaceLeft_;                // Bytes that may be in use at once.
  std::size_t turnoverLeft_;             // Bytes that may be allocated in all.
  bool overBudget_ = false;
};

}  // namespace zor
