// The objects of a saved stream, created by their type ids.

#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "engines/neural/agent.h"
#include "engines/neural/import_object.h"
#include "engines/neural/messages.h"
#include "engines/neural/time_series_filter.h"
#include "neurokit/object_stream.h"

namespace zor {
namespace {

constexpr std::string_view kHeaderWord = "V3R1M00594";

// A header record: the word, a count n, the rest of its line and 2n further lines.
void skipHeader(std::istream& in) {
  long lines = 0;
  if (!stream::readLong(in, lines) || lines < 0) return;
  std::string line;
  readLine(in, line);
  // Two lines a turn, so that no count doubles past the range of a long.
  for (long i = 0; i < lines && readLine(in, line) && readLine(in, line); ++i) {
  }
}

std::unique_ptr<PYXObject> newObject(long typeId, std::string name) {
  switch (typeId) {
    case ZORRImport::kTypeId:
      return std::make_unique<ZORRImport>(std::move(name));
    case ZORRFilter::kTypeId:
      return std::make_unique<ZORRFilter>(std::move(name));
    case ZORRTimeSeriesFilter::kTypeId:
      return std::make_unique<ZORRTimeSeriesFilter>(std::move(name));
    default:
      return NewPYXObject(typeId, std::move(name));
  }
}

}  // namespace

std::unique_ptr<PYXObject> CreateZORRObject(std::istream& in, RestoreFailure& failure) {
  std::string word;
  if (!stream::readWord(in, word)) {
    if (!stream::atEnd(in)) failure = RestoreFailure::because("a record lacks its type id");
    return nullptr;
  }
  const std::optional<long> typeId = zorStringToInteger(word);
  if (!typeId) {
    // A header of another version makes no object, and reading goes on after its count.
    if (word == kHeaderWord) {
      skipHeader(in);
    } else {
      long ignored = 0;
      stream::readLong(in, ignored);
    }
    return nullptr;
  }
  std::string name;
  if (!stream::readWord(in, name)) {
    failure = RestoreFailure::because("a record has no name");
    return nullptr;
  }
  if (*typeId == pyx::kConnection) {
    if (!PYXConnection_restore(in))
      failure = RestoreFailure::ofRecord(neural::msg::kRecordNotRestored, name);
    return nullptr;
  }
  std::unique_ptr<PYXObject> object = newObject(*typeId, name);
  if (object == nullptr) {
    failure = RestoreFailure::ofRecord(neural::msg::kUnknownRecordType, name, *typeId);
  } else if (object->restore(in) != 1) {
    failure = RestoreFailure::ofRecord(neural::msg::kRecordNotRestored, name);
    object.reset();
  }
  return object;
}

}  // namespace zor
