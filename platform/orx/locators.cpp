#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "orx/large_object.h"

namespace orx {
namespace {

constexpr int kMisuse = -1;
constexpr int kUnknownLocator = -2;
constexpr int kHostFailure = -3;

// The live locators of this thread. A locator belongs to one call on one thread, so the threads
// need not share this, and a call has only a few at a time: a short list, searched from the newest,
// costs less than a set that allocates for each locator of each row.
class LiveLocators {
 public:
  void add(const sqludf_locator* locator) { live_.push_back(locator); }
  bool contains(const sqludf_locator* locator) const {
    return std::find(live_.rbegin(), live_.rend(), locator) != live_.rend();
  }
  bool remove(const sqludf_locator* locator) {
    const auto found = std::find(live_.rbegin(), live_.rend(), locator);
    if (found == live_.rend()) return false;
    *found = live_.back();
    live_.pop_back();
    return true;
  }
  std::size_t size() const { return live_.size(); }

 private:
  std::vector<const sqludf_locator*> live_;
};

LiveLocators& liveSet() {
  thread_local LiveLocators live;
  return live;
}

int copyOut(std::string_view bytes, long offset, std::span<unsigned char> buffer, long& copied) {
  if (offset < 0 || static_cast<std::size_t>(offset) > bytes.size()) return kMisuse;
  const std::size_t count = std::min(buffer.size(), bytes.size() - offset);
  if (count > 0) std::memcpy(buffer.data(), bytes.data() + offset, count);
  copied = static_cast<long>(count);
  return 0;
}

}  // namespace

int LargeObject::append(std::span<const unsigned char>, long&) { return kMisuse; }

int BorrowedBytes::length(long& length) {
  length = static_cast<long>(bytes_.size());
  return 0;
}

int BorrowedBytes::read(long offset, std::span<unsigned char> buffer, long& copied) {
  return copyOut(bytes_, offset, buffer, copied);
}

int GrowingBytes::length(long& length) {
  length = static_cast<long>(bytes_.size());
  return 0;
}

int GrowingBytes::read(long offset, std::span<unsigned char> buffer, long& copied) {
  return copyOut(bytes_, offset, buffer, copied);
}

int GrowingBytes::append(std::span<const unsigned char> bytes, long& newLength) {
  try {
    bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } catch (const std::bad_alloc&) {
    return kHostFailure;
  }
  newLength = static_cast<long>(bytes_.size());
  return 0;
}

LocatorPtr makeLocator(int type, std::unique_ptr<LargeObject> object) {
  auto locator = std::make_unique<sqludf_locator>();
  locator->type = type;
  locator->object = object.get();
  locator->owned = std::move(object);
  liveSet().add(locator.get());
  return LocatorPtr(locator.release());
}

LocatorPtr lendLocator(sqludf_locator& storage, int type, LargeObject& object) {
  storage.type = type;
  storage.object = &object;
  storage.lent = true;
  liveSet().add(&storage);
  return LocatorPtr(&storage);
}

LargeObject* objectOf(sqludf_locator* locator) {
  return liveSet().contains(locator) ? locator->object : nullptr;
}

int typeOf(sqludf_locator* locator) { return liveSet().contains(locator) ? locator->type : 0; }

std::optional<std::string> takeResult(sqludf_locator* locator) {
  const LocatorPtr owned(objectOf(locator) != nullptr ? locator : nullptr);
  auto* made = owned ? dynamic_cast<GrowingBytes*>(owned->object) : nullptr;
  if (made == nullptr) return std::nullopt;
  return made->take();
}

long liveLocators() { return static_cast<long>(liveSet().size()); }

}  // namespace orx

extern "C" {

int sqludf_length(sqludf_locator* locator, long* length) {
  orx::LargeObject* object = orx::objectOf(locator);
  if (object == nullptr) return orx::kUnknownLocator;
  if (length == nullptr) return orx::kMisuse;
  return object->length(*length);
}

int sqludf_substr(sqludf_locator* locator, long start, long length, unsigned char* buffer,
                  long* copied) {
  orx::LargeObject* object = orx::objectOf(locator);
  if (object == nullptr) return orx::kUnknownLocator;
  if (start < 1 || length < 0 || (buffer == nullptr && length > 0) || copied == nullptr) {
    return orx::kMisuse;
  }
  return object->read(start - 1, {buffer, static_cast<std::size_t>(length)}, *copied);
}

int sqludf_create_locator(int type, sqludf_locator** locator) {
  if (locator == nullptr || (type != SQLUDF_BLOB_LOCATOR && type != SQLUDF_CLOB_LOCATOR)) {
    return orx::kMisuse;
  }
  try {
    *locator = orx::makeLocator(type, std::make_unique<orx::GrowingBytes>()).release();
  } catch (const std::bad_alloc&) {
    return orx::kHostFailure;
  }
  return 0;
}

int sqludf_append(sqludf_locator* locator, const unsigned char* buffer, long length,
                  long* newLength) {
  orx::LargeObject* object = orx::objectOf(locator);
  if (object == nullptr) return orx::kUnknownLocator;
  if (length < 0 || (buffer == nullptr && length > 0) || newLength == nullptr) {
    return orx::kMisuse;
  }
  return object->append({buffer, static_cast<std::size_t>(length)}, *newLength);
}

int sqludf_free_locator(sqludf_locator* locator) {
  if (!orx::liveSet().remove(locator)) return orx::kUnknownLocator;
  if (locator->lent) {
    locator->object = nullptr;
  } else {
    delete locator;
  }
  return 0;
}

}  // extern "C"
