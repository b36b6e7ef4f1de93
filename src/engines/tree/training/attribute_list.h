// Attribute lists: for one input attribute, every training record of a node as (value, record id,
// class value), in memory or in a scratch file of 12-byte big-endian records.
//
// Growth reads a list strictly in order from a node's first record and appends to the lists of the
// children. A list in memory counts its capacity in the run's budget; a list on disk counts its
// buffer. Scratch files have no name once made, so they vanish however the run ends. A list and
// its readers are used by one thread at a time.
//
// Sorting: a list in memory is sorted in place; a list on disk is cut into runs that fit the rest
// of the budget, each sorted in memory, and the runs are merged into a new file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anacore/text/files.h"
#include "engines/tree/memory_budget.h"

namespace zor::tree {

struct SprintAtt {
  float value = 0.0F;
  std::int32_t rid = -1;
  float classValue = -1.0F;

  // All three fields equal; a value that is not a number equals nothing.
  friend bool operator==(const SprintAtt&, const SprintAtt&) = default;
};

// What every list of a run shares.
struct ListContext {
  MemoryBudget& budget;
  std::string workSpace;
  std::int64_t bufSize;

  // The bytes of the budget not yet in use; never below 0.
  std::int64_t available() const {
    const std::int64_t rest = bufSize - budget.used();
    return rest > 0 ? rest : 0;
  }
};

class AttArray {
 public:
  static constexpr int kRecordBytes = 12;

  AttArray(std::int64_t capacity, int attIndex, bool onDisk, ListContext& context);
  AttArray(const AttArray&) = delete;
  AttArray& operator=(const AttArray&) = delete;
  ~AttArray();

  std::int64_t count() const { return count_; }
  bool onDisk() const { return onDisk_; }
  int attIndex() const { return attIndex_; }

  void insert(const SprintAtt& record);
  // Drops the last k records, or all of them for any k outside [0, count): the number dropped.
  std::int64_t clear(std::int64_t k);
  void sort();

  // In memory only.
  const SprintAtt& operator[](std::int64_t i) const { return memory_[i]; }

 private:
  friend class ListReader;

  void reserveMemory(std::int64_t capacity);
  void flushWrites();
  void sortOnDisk();
  std::vector<File> writeSortedRuns(std::vector<std::int64_t>& runCounts);
  void mergeRuns(std::vector<File>& runs, const std::vector<std::int64_t>& runCounts);
  File newScratchFile(const char* place) const;

  ListContext& context_;
  int attIndex_;
  std::int64_t count_ = 0;
  std::int64_t capacity_ = 0;
  std::vector<SprintAtt> memory_;
  bool onDisk_;
  File file_;
  std::vector<unsigned char> writeBuffer_;
  std::int64_t writeStart_ = -1;  // The record that the buffer's first bytes belong to.
};

// Reads a list from a position on. On disk it reads ahead in blocks.
class ListReader {
 public:
  explicit ListReader(AttArray& list) : list_(list) {}
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // False when the position is not within the list.
  bool seek(std::int64_t position);
  // False at the end of the list.
  bool next(SprintAtt& record);

 private:
  bool fill();

  AttArray& list_;
  std::int64_t position_ = 0;
  std::vector<unsigned char> buffer_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
};

}  // namespace zor::tree
