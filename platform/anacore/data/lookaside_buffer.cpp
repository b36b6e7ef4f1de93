/*
 * Records the kept fields of a pass in a file and plays later passes from it without reading the
 * lower input. recorded_ decides between the two: it is kUnknownSize until a pass has reached the
 * end of the data, then the number of records. Updatable fields have a second file with one fixed
 * slot per record, written by putRecord and loaded over the fields after each record. open resets
 * the offset and the record number by which the two files are addressed.
 */
#include "anacore/data/lookaside_buffer.h"
#include "anacore/text/files.h"

#include <cstring>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"

// In the file a record is its length and then, for each field, a tag and the value that goes with
// it. The file never leaves the process, so numbers are stored as they are in memory.

namespace zor {
namespace {

enum class Tag : char { kMissing, kValue, kReplacedValid, kReplacedInvalid };

// 9 bytes where a double takes 8. encode writes the number even for a missing value, so a numeric
// field always has this size and updatesOffset can multiply by it.
constexpr std::size_t kNumberSize = sizeof(Tag) + sizeof(double);

template <typename T>
void append(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T take(std::string_view& bytes) {
  T value;
  // Copied rather than read through a pointer, as a number behind a one-byte tag need not be
  // aligned. The view must hold at least sizeof value bytes.
  std::memcpy(&value, bytes.data(), sizeof value);
  bytes.remove_prefix(sizeof value);
  return value;
}

Tag tagOf(const ZORNumericField& field) {
  if (!field.hasValue()) return Tag::kMissing;
  if (!field.valueWasReplaced()) return Tag::kValue;
  return field.isValid() ? Tag::kReplacedValid : Tag::kReplacedInvalid;
}

void encode(const ZORField& field, std::string& bytes) {
  if (const ZORNumericField* numeric = field.asNumeric()) {
    append(bytes, tagOf(*numeric));
    append(bytes, numeric->getDoubleValue());
    return;
  }
  const std::string_view text = field.asCategorical()->getStringValue();
  append(bytes, field.hasValue() ? Tag::kValue : Tag::kMissing);
  append(bytes, text.size());
  bytes += text;
}

void decode(std::string_view& bytes, ZORField& field) {
  const auto tag = take<Tag>(bytes);
  if (ZORNumericField* numeric = field.asNumeric()) {
    const auto number = take<double>(bytes);
    numeric->setValue(number);
    if (tag != Tag::kValue) numeric->replaceValue(number, tag == Tag::kReplacedValid);
  } else {
    const auto length = take<std::size_t>(bytes);
    field.asCategorical()->setValue(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  // Comes last, because a missing field's bytes are taken and set too; otherwise the next field
  // would be read from the wrong place.
  if (tag == Tag::kMissing) field.setMissing();
}

}  // namespace

ZORLookasideBuffer::ZORLookasideBuffer(ZORDataInput& lower, std::string_view workingDirectory)
    : ZORInputFilter(lower),
      directory_(workingDirectory),
      records_(workingDirectory),
      updates_(workingDirectory) {}

ReturnCode ZORLookasideBuffer::setInputBufferFields(FieldList fields) {
  kept_ = std::move(fields);
  // The recorded bytes follow the former list of fields, so the next open has to record afresh.
  recorded_ = kUnknownSize;
  return kDone;
}

ReturnCode ZORLookasideBuffer::setUpdatableBufferFields(NumericFieldList fields) {
  updatable_ = std::move(fields);
  // A slot's size depends on the number of fields, so slots written for the former list would be
  // misplaced.
  updates_ = PagedFile(directory_);
  return kDone;
}

ReturnCode ZORLookasideBuffer::open() {
  offset_ = 0;
  recordNumber_ = 0;
  ReturnCode code = kDone;
  if (recorded_ == kUnknownSize) {
    code = ZORInputFilter::open();
  } else {
    // Playback restores only the kept and updatable fields; the others would go on showing what
    // was last read into them.
    for (ZORField* field : getAllFields()) field->setMissing();
  }
  state_ = code < 0 ? State::kClosed : State::kReady;
  return code;
}

ReturnCode ZORLookasideBuffer::close() {
  state_ = State::kClosed;
  return ZORInputFilter::close();
}

long ZORLookasideBuffer::getInputSize() {
  return recorded_ != kUnknownSize ? recorded_ : ZORInputFilter::getInputSize();
}

bool ZORLookasideBuffer::getNextRecord() {
  if (state_ != State::kReady) return false;
  if (!(recorded_ == kUnknownSize ? recordNext() : playNext())) return false;
  // Counted before the load, as updatesOffset needs the number of the current record, starting
  // from 1.
  ++recordNumber_;
  return loadUpdatableFields();
}

bool ZORLookasideBuffer::recordNext() {
  if (!ZORInputFilter::getNextRecord()) {
    state_ = ZORInputFilter::getState();
    // After an error the count stays unknown, and the next open records again from offset 0. An
    // empty input gives 0, which is a known count, so the next pass ends at once.
    if (state_ == State::kEndOfData) recorded_ = recordNumber_;
    return false;
  }
  encoded_.clear();
  for (const ZORField* field : kept_) encode(*field, encoded_);
  const std::size_t length = encoded_.size();
  if (!records_.write(offset_, std::as_bytes(std::span(&length, 1))) ||
      !records_.write(offset_ + sizeof length, std::as_bytes(std::span(encoded_)))) {
    return fail();
  }
  offset_ += sizeof length + length;
  return true;
}

bool ZORLookasideBuffer::playNext() {
  if (recordNumber_ == recorded_) {
    state_ = State::kEndOfData;
    return false;
  }
  std::size_t length = 0;
  if (!records_.read(offset_, std::as_writable_bytes(std::span(&length, 1)))) return fail();
  encoded_.resize(length);
  if (!records_.read(offset_ + sizeof length, std::as_writable_bytes(std::span(encoded_)))) {
    return fail();
  }
  offset_ += sizeof length + length;
  std::string_view bytes = encoded_;
  for (ZORField* field : kept_) decode(bytes, *field);
  return true;
}

std::size_t ZORLookasideBuffer::updatesOffset() const {
  // For record 3 with two updatable fields and 9-byte numbers, (3 - 1) * 2 * 9 = 36.
  return (recordNumber_ - 1) * updatable_.size() * kNumberSize;
}

bool ZORLookasideBuffer::loadUpdatableFields() {
  if (updatable_.empty()) return true;
  encoded_.resize(updatable_.size() * kNumberSize);
  if (!updates_.read(updatesOffset(), std::as_writable_bytes(std::span(encoded_)))) return fail();
  std::string_view bytes = encoded_;
  for (ZORField* field : updatable_) decode(bytes, *field);
  return true;
}

ReturnCode ZORLookasideBuffer::putRecord() {
  // No record has been read since open, so there is no slot to write.
  if (recordNumber_ == 0) return kError;
  encoded_.clear();
  for (const ZORField* field : updatable_) encode(*field, encoded_);
  if (updates_.write(updatesOffset(), std::as_bytes(std::span(encoded_)))) return kDone;
  fail();
  return kError;
}

bool ZORLookasideBuffer::fail() {
  // Makes further calls of getNextRecord return false at once.
  state_ = State::kReadError;
  fileError(msg::kBufferFailed, directory_, systemReason());
  return false;
}

}  // namespace zor
