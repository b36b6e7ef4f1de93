/*
 * Holds one attribute's training records, in memory or in stretches of a scratch file that the
 * run's lists share, and sorts them by value. On disk, insert encodes records into a write block,
 * writeRecords takes stretches as the list grows, and eachPiece maps list positions to places in
 * the file. ListReader flushes the list's write block before it reads, so records just inserted
 * are seen. The budget, the store and the queue of write blocks are shared, so an insert into one
 * list can flush another.
 */
#include "engines/tree/training/attribute_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <queue>

#include "anacore/messages/message_service.h"
#include "anacore/text/files.h"
#include "engines/tree/training/messages.h"

namespace zor::tree {
namespace {

constexpr std::int64_t kMinBlockRecords = 16;
// 5461 records of 12 bytes are 65532 bytes, the most whole records that fit in 65536.
constexpr std::int64_t kMaxBlockRecords = 5461;  // About 64 KiB.
constexpr std::int64_t kMinStretch = 16;
constexpr std::int64_t kMaxFirstStretch = 4096;

void putBigEndian(unsigned char* out, std::uint32_t bits) {
  out[0] = static_cast<unsigned char>(bits >> 24);
  out[1] = static_cast<unsigned char>(bits >> 16);
  out[2] = static_cast<unsigned char>(bits >> 8);
  out[3] = static_cast<unsigned char>(bits);
}

std::uint32_t getBigEndian(const unsigned char* in) {
  return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) |
         std::uint32_t{in[3]};
}

// Copying the floats as bit patterns makes decode return exactly what went in, NaN included.
void encode(const SprintAtt& record, unsigned char* out) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &record.value, 4);
  putBigEndian(out, bits);
  putBigEndian(out + 4, static_cast<std::uint32_t>(record.rid));
  std::memcpy(&bits, &record.classValue, 4);
  putBigEndian(out + 8, bits);
}

SprintAtt decode(const unsigned char* in) {
  SprintAtt record;
  std::uint32_t bits = getBigEndian(in);
  std::memcpy(&record.value, &bits, 4);
  record.rid = static_cast<std::int32_t>(getBigEndian(in + 4));
  bits = getBigEndian(in + 8);
  std::memcpy(&record.classValue, &bits, 4);
  return record;
}

// Values in ascending order; values that are not numbers last.
bool lessValue(const SprintAtt& a, const SprintAtt& b) {
  // Plain < would make NaN equivalent to every number and break the strict weak ordering that
  // std::sort needs. Here 2 comes before NaN, NaN never comes before 2, and two NaNs are
  // equivalent.
  if (std::isnan(a.value)) return false;
  return std::isnan(b.value) || a.value < b.value;
}

constexpr std::int64_t kRecord = AttArray::kRecordBytes;

[[noreturn]] void failWrite(int attIndex) {
  miningError(msg::kListWriteFailed, "attribute " + std::to_string(attIndex));
  ZORLAbort(kError);
}

[[noreturn]] void failRead(int attIndex) {
  miningError(msg::kListReadFailed, "attribute " + std::to_string(attIndex), "1");
  ZORLAbort(kError);
}

}  // namespace

ListStore::Stretch ListStore::take(std::int64_t records) {
  // Rounding to a power of two, at least 16, leaves few distinct sizes, so a returned stretch
  // often fits a later request: 5 records take 16, and 100 take 128.
  const auto size = static_cast<std::int64_t>(
      std::bit_ceil(static_cast<std::uint64_t>(std::max(records, kMinStretch))));
  auto free = free_.find(size);
  if (free != free_.end() && !free->second.empty()) {
    const Stretch stretch{free->second.back(), size};
    free->second.pop_back();
    return stretch;
  }
  // The file is made by the first request that reaches this point, so a run whose lists all stay
  // in memory creates none.
  if (!file_) {
    file_ = ZORUFile::newScratchFile("SLIQ", workSpace_);
    if (!file_) {
      miningError(msg::kNoTemporaryFile, "1", workSpace_, systemReason());
      ZORLAbort(kError);
    }
  }
  // Only the end mark moves here; the file itself grows when a list writes into the stretch.
  const Stretch stretch{end_, size};
  end_ += size;
  ++made_;
  budget_.add(kStretchBytes);
  return stretch;
}

void ListStore::giveBack(const Stretch& stretch) {
  // Filed under its exact size, the key that take looks up. The caller must be done with the
  // records, since the next owner writes over them.
  if (stretch.records > 0) free_[stretch.records].push_back(stretch.start);
}

bool ListStore::read(std::int64_t record, std::span<unsigned char> bytes) const {
  return file_ &&
         file_.readAt(static_cast<std::size_t>(record * kRecord), std::as_writable_bytes(bytes));
}

bool ListStore::write(std::int64_t record, std::span<const unsigned char> bytes) {
  return file_ && file_.writeAt(static_cast<std::size_t>(record * kRecord), std::as_bytes(bytes));
}

std::int64_t ListContext::blockRecords() const {
  // With a budget of 67108864 bytes and 100 attributes, an eighth is 8388608 bytes; over 404
  // blocks that is 20763 bytes each, or 1730 records.
  const std::int64_t blocks = 4LL * attributes_ + 4;
  return std::clamp<std::int64_t>(bufSize / 8 / blocks / kRecord, kMinBlockRecords,
                                  kMaxBlockRecords);
}

void ListContext::holdWriteBlock(AttArray& list) {
  // For 10 attributes at most 24 lists hold a write block. flushWrites takes the front list out of
  // the queue through dropWriteBlock, which is what ends the loop.
  const std::size_t most = 2 * static_cast<std::size_t>(attributes_) + 4;
  while (writers_.size() >= most) writers_.front()->flushWrites();
  // The list keeps its own place in the queue; std::list iterators stay valid while other entries
  // come and go.
  list.writer_ = writers_.insert(writers_.end(), &list);
}

void ListContext::dropWriteBlock(AttArray& list) { writers_.erase(list.writer_); }

AttArray::AttArray(std::int64_t capacity, int attIndex, bool onDisk, ListContext& context)
    : context_(context), attIndex_(attIndex), onDisk_(onDisk) {
  if (onDisk_) {
    capacity_ = std::max<std::int64_t>(capacity, 0);
    firstStretch_ = std::clamp(capacity_, kMinStretch, kMaxFirstStretch);
  } else {
    reserveMemory(std::max<std::int64_t>(capacity, 0));
  }
}

AttArray::~AttArray() {
  if (!onDisk_) {
    context_.budget.release(capacity_ * kRecordBytes);
    return;
  }
  // Records still in the block are dropped unwritten, as the stretches they belong to are handed
  // back just below.
  if (writeStart_ >= 0) {
    context_.budget.release(std::ssize(writeBuffer_));
    context_.dropWriteBlock(*this);
  }
  for (const ListStore::Stretch& stretch : stretches_) context_.store().giveBack(stretch);
}

void AttArray::reserveMemory(std::int64_t capacity) {
  if (capacity <= capacity_) return;
  // Only the growth is charged, so the total charged stays capacity_ times the record size, which
  // is what the destructor releases.
  context_.budget.add((capacity - capacity_) * kRecordBytes);
  memory_.reserve(static_cast<std::size_t>(capacity));
  capacity_ = capacity;
}

void AttArray::insert(const SprintAtt& record) {
  if (!onDisk_) {
    // Doubling keeps appends cheap; a list made for 0 records goes to 20, then 40.
    if (count_ == capacity_) reserveMemory(std::max<std::int64_t>(2 * capacity_, 20));
    memory_.push_back(record);
    ++count_;
    return;
  }
  // The block is taken at the first insert, so a list that is not being written holds none.
  if (writeStart_ < 0) {
    context_.holdWriteBlock(*this);
    writeBuffer_.resize(static_cast<std::size_t>(context_.blockRecords() * kRecordBytes));
    // Set before the budget is charged: add counts the bytes even when it throws, and the
    // destructor releases them only if writeStart_ is not -1.
    writeStart_ = count_;
    context_.budget.add(std::ssize(writeBuffer_));
  }
  encode(record, writeBuffer_.data() + (count_ - writeStart_) * kRecordBytes);
  ++count_;
  // A full block is written at once, so the next record always has room in the buffer.
  if ((count_ - writeStart_) * kRecordBytes == std::ssize(writeBuffer_)) writeBlock();
}

// Writes the block's records and keeps the block for the next ones.
void AttArray::writeBlock() {
  const auto size = static_cast<std::size_t>((count_ - writeStart_) * kRecordBytes);
  if (size > 0) writeRecords(writeStart_, std::span(writeBuffer_.data(), size));
  writeStart_ = count_;
}

// Writes the block's records and hands the block back.
void AttArray::flushWrites() {
  // Makes repeated calls harmless, and calls on a list in memory too, where writeStart_ stays -1.
  if (writeStart_ < 0) return;
  writeBlock();
  context_.budget.release(std::ssize(writeBuffer_));
  std::vector<unsigned char>().swap(writeBuffer_);
  context_.dropWriteBlock(*this);
  writeStart_ = -1;
}

// The records of `size` bytes from `position` on lie in one stretch after the other: `piece` gets
// each part as the file's record where it starts, and the bytes where it starts and that it
// spans. False as soon as a piece fails, or the records reach beyond the list's last stretch.
template <typename Piece>
bool AttArray::eachPiece(std::int64_t position, std::size_t size, Piece piece) const {
  // Finds the last stretch that starts at or before the position: with first positions 0, 16 and
  // 32, position 20 gives index 1 and lies 4 records into it. With no stretches the index wraps to
  // the largest value, and the bound check in the loop returns false.
  auto i = static_cast<std::size_t>(
      std::upper_bound(firstPositions_.begin(), firstPositions_.end(), position) -
      firstPositions_.begin() - 1);
  for (std::size_t done = 0; done < size; ++i) {
    if (i >= stretches_.size()) return false;
    const std::int64_t within = position - firstPositions_[i];
    const auto take = static_cast<std::size_t>(std::min<std::int64_t>(
        stretches_[i].records - within, static_cast<std::int64_t>(size - done) / kRecordBytes));
    if (!piece(stretches_[i].start + within, done, take * kRecordBytes)) return false;
    done += take * kRecordBytes;
    position += static_cast<std::int64_t>(take);
  }
  return true;
}

// The list's stretches grow as a vector does: the first as large as the list was made for, each
// later one as large as all before it.
void AttArray::writeRecords(std::int64_t position, std::span<const unsigned char> bytes) {
  const std::int64_t end = position + std::ssize(bytes) / kRecordBytes;
  // Adds stretches until they cover the end. A first stretch of 16 is followed by 16, 32 and 64,
  // so a long list needs few of them.
  while (firstPositions_.empty() || firstPositions_.back() + stretches_.back().records < end) {
    const std::int64_t held =
        firstPositions_.empty() ? 0 : firstPositions_.back() + stretches_.back().records;
    stretches_.push_back(context_.store().take(held == 0 ? firstStretch_ : held));
    firstPositions_.push_back(held);
  }
  const bool written = eachPiece(position, bytes.size(),
                                 [&](std::int64_t record, std::size_t from, std::size_t size) {
                                   return context_.store().write(record, bytes.subspan(from, size));
                                 });
  if (!written) failWrite(attIndex_);
}

void AttArray::readRecords(std::int64_t position, std::span<unsigned char> bytes) {
  const bool read = eachPiece(position, bytes.size(),
                              [&](std::int64_t record, std::size_t from, std::size_t size) {
                                return context_.store().read(record, bytes.subspan(from, size));
                              });
  if (!read) failRead(attIndex_);
}

std::int64_t AttArray::clear(std::int64_t k) {
  // After the flush no block is held, so the next insert starts one at the new count_. The
  // stretches stay with the list, and later records overwrite the dropped ones.
  flushWrites();
  if (k >= 0 && k < count_) {
    count_ -= k;
    if (!onDisk_) memory_.resize(static_cast<std::size_t>(count_));
    return k;
  }
  const std::int64_t dropped = count_;
  count_ = 0;
  memory_.clear();
  return dropped;
}

void AttArray::sort() {
  // Also guards sortOnDisk, whose clamp to the range 1 to count_ needs at least one record.
  if (count_ < 1) return;
  if (!onDisk_) {
    std::sort(memory_.begin(), memory_.end(), lessValue);
    return;
  }
  sortOnDisk();
}

std::unique_ptr<AttArray> AttArray::write() {
  auto copy = std::make_unique<AttArray>(count_, attIndex_, true, context_);
  ListReader reader(*this);
  for (SprintAtt r; reader.next(r);) copy->insert(r);
  // Gives the copy's block back, so a finished run takes up file space but no block in memory.
  copy->flushWrites();
  return copy;
}

bool AttArray::fill(ListReader& reader, AttArray& dest) {
  dest.clear(-1);
  SprintAtt r;
  // dest must be a list in memory: the loop stops at its capacity, so insert never has to enlarge
  // it.
  while (dest.count_ < dest.capacity_) {
    if (!reader.next(r)) return true;
    dest.insert(r);
  }
  // When the list ends just as dest fills, this already says so, and a list of exactly one run's
  // size is sorted without a merge.
  return reader.atEnd();
}

// Runs as large as the rest of the budget allows, each sorted in memory and kept in a list of its
// own; then a merge of the runs in which equal values come in run order. A list that fits in one
// run is written once. The reader's block and the one the sorted records are written through are
// left out of the run.
void AttArray::sortOnDisk() {
  flushWrites();
  const std::int64_t block = context_.blockRecords() * kRecordBytes;
  // With 1000000 bytes available and blocks of 192 bytes, a run takes 83301 records. The lower
  // bound of 1 keeps the sort going when nothing is left.
  const std::int64_t runSize =
      std::clamp<std::int64_t>((context_.available() - 2 * block) / kRecordBytes, 1, count_);
  std::vector<std::unique_ptr<AttArray>> runs;
  {
    // The enclosing block ends the buffer and the reader before the merge, so their bytes are free
    // again when mergeRuns divides up the budget.
    AttArray buffer(runSize, attIndex_, false, context_);
    ListReader reader(*this);
    for (bool done = false; !done;) {
      done = fill(reader, buffer);
      buffer.sort();
      if (done && runs.empty()) {
        clear(-1);  // Everything fitted: the sorted records replace the old ones.
        for (const SprintAtt& r : buffer.memory_) insert(r);
        flushWrites();
        return;
      }
      runs.push_back(buffer.write());
    }
  }
  mergeRuns(runs);
}

// The merge: a buffer of each run in memory at a time, the smallest value first and equal values
// in run order, written over the list's own records, which the runs hold.
void AttArray::mergeRuns(std::vector<std::unique_ptr<AttArray>>& runs) {
  const std::int64_t total = count_;
  const auto n = std::ssize(runs);
  const std::int64_t block = context_.blockRecords() * kRecordBytes;
  // Room is left for one read block per run and one write block. With 120000 bytes available, 3
  // runs and blocks of 192 bytes, each run's buffer gets 3312 records.
  const std::int64_t perRun = std::clamp<std::int64_t>(
      (context_.available() - (n + 1) * block) / kRecordBytes / n, 1, kMaxBlockRecords);
  std::vector<std::unique_ptr<AttArray>> buffers;
  std::vector<std::unique_ptr<ListReader>> readers;
  std::vector<char> exhausted;
  std::vector<std::int64_t> at(runs.size(), 0);
  using Entry = std::pair<SprintAtt, std::size_t>;
  // priority_queue puts the greatest entry on top, so the order is reversed to bring up the
  // smallest value; among equal values the lower run number wins.
  const auto later = [](const Entry& a, const Entry& b) {
    if (lessValue(a.first, b.first)) return false;
    if (lessValue(b.first, a.first)) return true;
    return a.second > b.second;
  };
  std::priority_queue<Entry, std::vector<Entry>, decltype(later)> heap(later);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    buffers.push_back(std::make_unique<AttArray>(perRun, attIndex_, false, context_));
    readers.push_back(std::make_unique<ListReader>(*runs[i]));
    exhausted.push_back(fill(*readers[i], *buffers[i]) ? 1 : 0);
    if (buffers[i]->count_ > 0) heap.emplace(buffers[i]->memory_[0], i);
  }
  // Safe only because the runs hold every record by now; the inserts below write over the old
  // ones.
  clear(-1);
  while (!heap.empty()) {
    // Copies the entry, since pop destroys the one that top refers to.
    const auto [top, i] = heap.top();
    heap.pop();
    insert(top);
    AttArray& buffer = *buffers[i];
    // The buffer is used up: refill it from its run, or leave the run out of the heap when it has
    // ended. The heap thus holds at most one record of each run.
    if (++at[i] == buffer.count_) {
      if (exhausted[i] != 0) continue;
      exhausted[i] = fill(*readers[i], buffer) ? 1 : 0;
      at[i] = 0;
      if (buffer.count_ == 0) continue;
    }
    heap.emplace(buffer.memory_[static_cast<std::size_t>(at[i])], i);
  }
  flushWrites();
  if (count_ != total) {
    miningError(msg::kMergeWriteFailed);
    ZORLAbort(kError);
  }
}

ListReader::~ListReader() { list_.context_.budget.release(counted_); }

bool ListReader::atEnd() const { return position_ >= list_.count_; }

bool ListReader::seek(std::int64_t position) {
  if (position < 0 || position >= list_.count_) return false;
  // Seeking to the current position keeps the block; any other position drops it, even one that
  // the block covers.
  if (position == position_ && at_ < size_) return true;
  position_ = position;
  at_ = size_ = 0;
  return true;
}

bool ListReader::fill() {
  // Records may still sit in the list's write block, and the file lacks them until it is written.
  list_.flushWrites();
  const std::int64_t take =
      std::min<std::int64_t>(list_.context_.blockRecords(), list_.count_ - position_);
  if (take <= 0) return false;
  const std::int64_t bytes = take * AttArray::kRecordBytes;
  // Charges only growth over the largest block so far; a shorter last block leaves the count as it
  // is, and the destructor releases it all.
  if (bytes > counted_) {
    list_.context_.budget.add(bytes - counted_);
    counted_ = bytes;
  }
  buffer_.resize(static_cast<std::size_t>(bytes));
  list_.readRecords(position_, buffer_);
  at_ = 0;
  size_ = static_cast<std::size_t>(take);
  return true;
}

bool ListReader::next(SprintAtt& record) {
  if (!list_.onDisk_) {
    if (position_ >= list_.count_) return false;
    record = list_.memory_[static_cast<std::size_t>(position_++)];
    return true;
  }
  // The block is used up, or none was read yet, as both start at 0.
  if (at_ == size_) {
    if (!fill()) return false;
  }
  record = decode(buffer_.data() + at_ * AttArray::kRecordBytes);
  ++at_;
  ++position_;
  return true;
}

}  // namespace zor::tree
