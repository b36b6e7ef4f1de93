// The host's side of locators: the large objects that they stand for.
//
// The host makes a locator for each large-object argument of a call, over an object of its own,
// and takes over the contents of each locator that a function hands back as its result. The
// functions in sqludf.h reach the objects. A locator is known only to the thread that made it, and
// only until it is freed: the functions answer -2 for any other, and never touch it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orx/sqludf.h"

namespace orx {

class LargeObject {
 public:
  virtual ~LargeObject() = default;

  // Each returns 0 or a negative code of sqludf.h.
  virtual int length(long& length) = 0;
  // Copies what lies at `offset` into `buffer`, as far as it reaches.
  virtual int read(long offset, std::span<unsigned char> buffer, long& copied) = 0;
  // An argument cannot grow: -1.
  virtual int append(std::span<const unsigned char> bytes, long& newLength);
};

// Bytes that the host keeps alive while the locator is in use.
class BorrowedBytes final : public LargeObject {
 public:
  BorrowedBytes() = default;
  explicit BorrowedBytes(std::string_view bytes) : bytes_(bytes) {}

  int length(long& length) override;
  int read(long offset, std::span<unsigned char> buffer, long& copied) override;

 private:
  std::string_view bytes_;
};

// What sqludf_create_locator makes: an object that starts empty and grows.
class GrowingBytes final : public LargeObject {
 public:
  int length(long& length) override;
  int read(long offset, std::span<unsigned char> buffer, long& copied) override;
  int append(std::span<const unsigned char> bytes, long& newLength) override;

  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace orx

// What a locator stands for. Made on the heap with an object of its own, or kept by the host in
// storage of its own and lent over an object that the host keeps for one call.
struct sqludf_locator {
  int type = 0;
  orx::LargeObject* object = nullptr;
  std::unique_ptr<orx::LargeObject> owned;
  bool lent = false;
};

namespace orx {

struct FreeLocator {
  void operator()(sqludf_locator* locator) const { sqludf_free_locator(locator); }
};
using LocatorPtr = std::unique_ptr<sqludf_locator, FreeLocator>;

// A new locator of a SQLUDF_…_LOCATOR type over `object`.
LocatorPtr makeLocator(int type, std::unique_ptr<LargeObject> object);
// `storage` made live as a locator over `object`, which needs no allocation: for the arguments of
// every call. Freeing it ends the loan and leaves `storage` and `object` to the host, which keeps
// both until then.
LocatorPtr lendLocator(sqludf_locator& storage, int type, LargeObject& object);

// The object behind a live locator of this thread, or null.
LargeObject* objectOf(sqludf_locator* locator);
int typeOf(sqludf_locator* locator);

// The contents of a locator that a function made and handed back, which is freed. Nothing for a
// locator that is not live or was not made by sqludf_create_locator.
std::optional<std::string> takeResult(sqludf_locator* locator);

// How many locators this thread has made and not freed.
long liveLocators();

}  // namespace orx
