// Attribute lists: for one input attribute, every training record of a node as (value, record id,
// class value), in memory or on disk as 12-byte big-endian records.
//
// Growth reads a list strictly in order from a node's first record and appends to the lists of the
// children. A list in memory counts its capacity in the run's budget. The lists on disk of a run
// share one scratch file, cut into stretches of records that each list owns (`ListStore`), so a
// run keeps one file open however many attributes and nodes it has; the file has no name once
// made, so it vanishes however the run ends. A list on disk holds a block of its records in memory
// only while it is being written, a reader only while it reads, and both count that block. Blocks
// are sized from the budget and the number of attributes; a run keeps a bounded number of write
// blocks, handing the oldest back to the file when it needs another. A list and its readers are
// used by one thread at a time.
//
// Sorting: a list in memory is sorted in place; a list on disk is cut into runs that fit the rest
// of the budget, each sorted in memory and written to a list of its own, and the runs are merged
// back into the list's own stretches.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <span>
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

class AttArray;
class ListReader;

// The scratch file of a run's lists on disk. A stretch is a power of two of records; a stretch
// given back is kept for the next request of its size, so the file grows no larger than the most
// the lists hold at once, give or take the rounding of sizes.
class ListStore {
 public:
  struct Stretch {
    std::int64_t start = 0;  // The first record, counted from the start of the file.
    std::int64_t records = 0;
  };
  // What the store counts for each stretch it ever made.
  static constexpr std::int64_t kStretchBytes = 16;

  ListStore(MemoryBudget& budget, std::string workSpace)
      : budget_(budget), workSpace_(std::move(workSpace)) {}
  ListStore(const ListStore&) = delete;
  ListStore& operator=(const ListStore&) = delete;
  ~ListStore() { budget_.release(kStretchBytes * made_); }

  Stretch take(std::int64_t records);
  void giveBack(const Stretch& stretch);
  // False unless every byte was transferred.
  bool read(std::int64_t record, std::span<unsigned char> bytes) const;
  bool write(std::int64_t record, std::span<const unsigned char> bytes);
  // The records the file spans, for a check that stretches are reused.
  std::int64_t records() const { return end_; }

 private:
  MemoryBudget& budget_;
  std::string workSpace_;
  File file_;
  std::int64_t end_ = 0;
  std::int64_t made_ = 0;
  std::map<std::int64_t, std::vector<std::int64_t>> free_;  // Starts of free stretches by size.
};

// What every list of a run shares.
class ListContext {
 public:
  ListContext(MemoryBudget& budget, std::string workSpace, std::int64_t bufSize)
      : budget(budget),
        workSpace(workSpace),
        bufSize(bufSize),
        store_(budget, std::move(workSpace)) {}
  ListContext(const ListContext&) = delete;
  ListContext& operator=(const ListContext&) = delete;

  // The bytes of the budget not yet in use; never below 0.
  std::int64_t available() const {
    const std::int64_t rest = bufSize - budget.used();
    return rest > 0 ? rest : 0;
  }

  // Sizes the blocks for a run of that many input attributes.
  void planBlocks(int attributes) { attributes_ = attributes > 0 ? attributes : 1; }
  // Records in a block: an eighth of the budget spread over the most blocks a run holds at once
  // (a write and a read block for each list of two levels), at least 16 and at most 64 KiB.
  std::int64_t blockRecords() const;
  ListStore& store() { return store_; }

  // A list about to fill a write block; the oldest holder writes its block out first when the
  // run already holds as many as it may.
  void holdWriteBlock(AttArray& list);
  void dropWriteBlock(AttArray& list);

  MemoryBudget& budget;
  std::string workSpace;
  std::int64_t bufSize;

 private:
  int attributes_ = 1;
  ListStore store_;
  std::list<AttArray*> writers_;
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
  // A new list on disk with a copy of every record.
  std::unique_ptr<AttArray> write();
  // Empties dest and fills it to its capacity from the reader, a reader of this list: true when
  // the list has no record left for it, false when dest filled first.
  static bool fill(ListReader& reader, AttArray& dest);

  // In memory only.
  const SprintAtt& operator[](std::int64_t i) const { return memory_[i]; }

 private:
  friend class ListReader;
  friend class ListContext;

  void reserveMemory(std::int64_t capacity);
  void writeBlock();
  void flushWrites();
  void readRecords(std::int64_t position, std::span<unsigned char> bytes);
  void writeRecords(std::int64_t position, std::span<const unsigned char> bytes);
  template <typename Piece>
  bool eachPiece(std::int64_t position, std::size_t size, Piece piece) const;
  void sortOnDisk();
  void mergeRuns(std::vector<std::unique_ptr<AttArray>>& runs);

  ListContext& context_;
  int attIndex_;
  std::int64_t count_ = 0;
  std::int64_t capacity_ = 0;
  std::vector<SprintAtt> memory_;
  bool onDisk_;
  // On disk: the list's stretches of the shared file in order, with the position of each one's
  // first record, and the size of the first stretch to take.
  std::vector<ListStore::Stretch> stretches_;
  std::vector<std::int64_t> firstPositions_;
  std::int64_t firstStretch_ = 16;
  std::vector<unsigned char> writeBuffer_;
  std::int64_t writeStart_ = -1;  // The record that the block's first bytes belong to; -1: none.
  std::list<AttArray*>::iterator writer_;
};

// Reads a list from a position on. On disk it reads ahead a block at a time.
class ListReader {
 public:
  explicit ListReader(AttArray& list) : list_(list) {}
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;
  ~ListReader();

  // False when the position is not within the list.
  bool seek(std::int64_t position);
  // False at the end of the list.
  bool next(SprintAtt& record);
  // Whether no record is left to read.
  bool atEnd() const;

 private:
  bool fill();

  AttArray& list_;
  std::int64_t position_ = 0;
  std::vector<unsigned char> buffer_;
  std::int64_t counted_ = 0;  // The bytes of the block in the budget.
  std::size_t at_ = 0;
  std::size_t size_ = 0;
};

}  // namespace zor::tree
