#include "engines/tree/training/attribute_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>

#include "anacore/messages/message_service.h"
#include "engines/tree/training/messages.h"

namespace zor::tree {
namespace {

// Records per block of a file's read or write buffer.
constexpr std::size_t kBlockRecords = 5461;  // About 64 KiB.
constexpr std::int64_t kBlockBytes = kBlockRecords * AttArray::kRecordBytes;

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
  if (std::isnan(a.value)) return false;
  return std::isnan(b.value) || a.value < b.value;
}

std::span<std::byte> bytesOf(std::vector<unsigned char>& buffer, std::size_t size) {
  return std::as_writable_bytes(std::span(buffer.data(), size));
}

[[noreturn]] void failWrite(int attIndex) {
  miningError(msg::kListWriteFailed, "attribute " + std::to_string(attIndex));
  ZORLAbort(kError);
}

[[noreturn]] void failRead(int attIndex) {
  miningError(msg::kListReadFailed, "attribute " + std::to_string(attIndex), "1");
  ZORLAbort(kError);
}

}  // namespace

AttArray::AttArray(std::int64_t capacity, int attIndex, bool onDisk, ListContext& context)
    : context_(context), attIndex_(attIndex), onDisk_(onDisk) {
  if (onDisk_) {
    file_ = newScratchFile("1");
    writeBuffer_.resize(kBlockBytes);
    context_.budget.add(kBlockBytes);
  } else {
    reserveMemory(std::max<std::int64_t>(capacity, 0));
  }
}

AttArray::~AttArray() { context_.budget.release(onDisk_ ? kBlockBytes : capacity_ * kRecordBytes); }

File AttArray::newScratchFile(const char* place) const {
  File file = ZORUFile::newScratchFile("SLIQ", context_.workSpace);
  if (!file) {
    miningError(msg::kNoTemporaryFile, place);
    ZORLAbort(kError);
  }
  return file;
}

void AttArray::reserveMemory(std::int64_t capacity) {
  if (capacity <= capacity_) return;
  context_.budget.add((capacity - capacity_) * kRecordBytes);
  memory_.reserve(static_cast<std::size_t>(capacity));
  capacity_ = capacity;
}

void AttArray::insert(const SprintAtt& record) {
  if (onDisk_) {
    if (writeStart_ < 0) writeStart_ = count_;
    encode(record, writeBuffer_.data() + (count_ - writeStart_) * kRecordBytes);
    ++count_;
    if ((count_ - writeStart_) * kRecordBytes == kBlockBytes) flushWrites();
    return;
  }
  if (count_ == capacity_) reserveMemory(std::max<std::int64_t>(2 * capacity_, 20));
  memory_.push_back(record);
  ++count_;
}

void AttArray::flushWrites() {
  if (writeStart_ < 0) return;
  const auto size = static_cast<std::size_t>((count_ - writeStart_) * kRecordBytes);
  if (size > 0 && !file_.writeAt(static_cast<std::size_t>(writeStart_) * kRecordBytes,
                                 bytesOf(writeBuffer_, size))) {
    failWrite(attIndex_);
  }
  writeStart_ = -1;
}

std::int64_t AttArray::clear(std::int64_t k) {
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
  if (count_ < 1) return;
  if (!onDisk_) {
    std::sort(memory_.begin(), memory_.end(), lessValue);
    return;
  }
  sortOnDisk();
}

// Runs as large as the rest of the budget allows, each sorted in memory; then a merge of the runs
// in which equal values come in run order. A list that fits in one run is written once.
void AttArray::sortOnDisk() {
  flushWrites();
  std::vector<std::int64_t> runCounts;
  std::vector<File> runs = writeSortedRuns(runCounts);
  if (!runs.empty()) mergeRuns(runs, runCounts);
}

// The sorted runs with their record counts; none when the whole list fitted in one run, which
// then replaces the list's records.
std::vector<File> AttArray::writeSortedRuns(std::vector<std::int64_t>& runCounts) {
  const std::int64_t runSize =
      std::clamp<std::int64_t>(context_.available() / kRecordBytes, 1, count_);
  std::vector<SprintAtt> run;
  context_.budget.add(runSize * kRecordBytes);
  run.reserve(static_cast<std::size_t>(runSize));
  std::vector<File> runs;
  std::vector<unsigned char> bytes;
  ListReader reader(*this);
  SprintAtt record;
  const auto writeRun = [&](File& to) {
    std::sort(run.begin(), run.end(), lessValue);
    bytes.resize(run.size() * kRecordBytes);
    for (std::size_t i = 0; i < run.size(); ++i) encode(run[i], bytes.data() + i * kRecordBytes);
    if (!to.writeAt(0, bytesOf(bytes, bytes.size()))) failWrite(attIndex_);
  };
  for (std::int64_t done = 0; done < count_;) {
    run.clear();
    while (std::ssize(run) < runSize && done < count_ && reader.next(record)) {
      run.push_back(record);
      ++done;
    }
    if (run.empty()) failRead(attIndex_);
    if (runs.empty() && done == count_) {
      writeRun(file_);  // Everything fitted: the sorted records replace the old ones.
      break;
    }
    runs.push_back(newScratchFile("4"));
    runCounts.push_back(std::ssize(run));
    writeRun(runs.back());
  }
  context_.budget.release(runSize * kRecordBytes);
  return runs;
}

// The merge: a block of each run in memory at a time, the smallest value first and equal values
// in run order. The merged file becomes the list's.
void AttArray::mergeRuns(std::vector<File>& runs, const std::vector<std::int64_t>& runCounts) {
  const std::int64_t perRun = std::clamp<std::int64_t>(
      context_.available() / kRecordBytes / std::ssize(runs), 1, kBlockRecords);
  struct Cursor {
    std::vector<unsigned char> block;
    std::int64_t next = 0;  // Next record of the run to read into the block.
    std::size_t at = 0;     // Next record of the block.
    std::size_t size = 0;
  };
  std::vector<Cursor> cursors(runs.size());
  context_.budget.add(perRun * kRecordBytes * std::ssize(runs));
  const auto refill = [&](std::size_t i) {
    Cursor& c = cursors[i];
    const std::int64_t take = std::min(perRun, runCounts[i] - c.next);
    c.at = 0;
    c.size = static_cast<std::size_t>(std::max<std::int64_t>(take, 0));
    if (c.size == 0) return false;
    c.block.resize(c.size * kRecordBytes);
    if (!runs[i].readAt(static_cast<std::size_t>(c.next) * kRecordBytes,
                        bytesOf(c.block, c.block.size()))) {
      failRead(attIndex_);
    }
    c.next += take;
    return true;
  };
  using Entry = std::pair<SprintAtt, std::size_t>;
  const auto later = [](const Entry& a, const Entry& b) {
    if (lessValue(a.first, b.first)) return false;
    if (lessValue(b.first, a.first)) return true;
    return a.second > b.second;
  };
  std::priority_queue<Entry, std::vector<Entry>, decltype(later)> heap(later);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (refill(i)) heap.emplace(decode(cursors[i].block.data()), i);
  }
  File merged = newScratchFile("4");
  std::vector<unsigned char> out(kBlockBytes);
  std::int64_t written = 0;
  std::size_t used = 0;
  const auto flushOut = [&] {
    if (used > 0 &&
        !merged.writeAt(static_cast<std::size_t>(written) * kRecordBytes, bytesOf(out, used))) {
      miningError(msg::kMergeWriteFailed);
      ZORLAbort(kError);
    }
    written += static_cast<std::int64_t>(used / kRecordBytes);
    used = 0;
  };
  while (!heap.empty()) {
    const auto [top, i] = heap.top();
    heap.pop();
    encode(top, out.data() + used);
    used += kRecordBytes;
    if (used == out.size()) flushOut();
    Cursor& c = cursors[i];
    if (++c.at == c.size && !refill(i)) continue;
    heap.emplace(decode(c.block.data() + c.at * kRecordBytes), i);
  }
  flushOut();
  context_.budget.release(perRun * kRecordBytes * std::ssize(runs));
  file_ = std::move(merged);
}

bool ListReader::seek(std::int64_t position) {
  if (position < 0 || position >= list_.count_) return false;
  if (position == position_ && at_ < size_) return true;
  position_ = position;
  at_ = size_ = 0;
  return true;
}

bool ListReader::fill() {
  list_.flushWrites();
  const std::int64_t take = std::min<std::int64_t>(kBlockRecords, list_.count_ - position_);
  if (take <= 0) return false;
  buffer_.resize(static_cast<std::size_t>(take) * AttArray::kRecordBytes);
  if (!list_.file_.readAt(static_cast<std::size_t>(position_) * AttArray::kRecordBytes,
                          bytesOf(buffer_, buffer_.size()))) {
    failRead(list_.attIndex_);
  }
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
  if (at_ == size_) {
    if (!fill()) return false;
  }
  record = decode(buffer_.data() + at_ * AttArray::kRecordBytes);
  ++at_;
  ++position_;
  return true;
}

}  // namespace zor::tree
