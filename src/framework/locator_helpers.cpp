/*
 * Wraps the host's locator functions so that their failures become framework messages. Each
 * wrapper returns kDone on success and otherwise passes the host's code to hostFailure, together
 * with the message number for its own operation. Reads share readInto, which sizes the buffer
 * before the host fills it.
 */
#include "framework/locator_helpers.h"

#include <new>

#include "framework/messages.h"
#include "framework/messaging.h"

namespace zor {
namespace {

enum HostCode : int {
  kMisuse = -1,
  kUnknownLocator = -2,
  kHostFailure = -3,
  kOtherMisuse = -4,
};

// The SQLSTATE of a failed host function, where `own` is the one for its failure.
ReturnCode hostFailure(const HostCall& call, int code, long own) {
  // The operation's own number is used for a host failure alone. An unknown locator gives 38800
  // and both misuse codes give 38806, whichever function failed.
  switch (code) {
    case kUnknownLocator:
      return ZORGenerateMessage(call, framework::msg::kLobNotKnown);
    case kHostFailure:
      return ZORGenerateMessage(call, own);
    case kMisuse:
    case kOtherMisuse:
      return ZORGenerateMessage(call, framework::msg::kLobMisused);
    default:
      return static_cast<ReturnCode>(code);
  }
}

// The count must not be negative: the cast would turn it into a huge size. After a failure the
// string is empty, so no partial data is left in it.
ReturnCode readInto(const HostCall& call, sqludf_locator* locator, long count, std::string& bytes) {
  try {
    // A size beyond what a string can hold throws length_error and not bad_alloc; both are
    // reported as memory that ran out.
    bytes.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    bytes.clear();
    return ZORGenerateMessage(call, framework::msg::kOutOfMemory);
  } catch (const std::length_error&) {
    bytes.clear();
    return ZORGenerateMessage(call, framework::msg::kOutOfMemory);
  }
  long copied = 0;
  const int code =
      sqludf_substr(locator, 1, count, reinterpret_cast<unsigned char*>(bytes.data()), &copied);
  if (code != 0) {
    bytes.clear();
    return hostFailure(call, code, framework::msg::kLobReadFailed);
  }
  // Trims the buffer to what arrived: with a count of 100 and 40 bytes copied, 40 remain. The
  // clamp keeps the size between zero and the count.
  bytes.resize(static_cast<std::size_t>(std::clamp(copied, 0L, count)));
  return kDone;
}

}  // namespace

ReturnCode ZORGetLobFromLocator(const HostCall& call, sqludf_locator* locator, std::string& bytes) {
  long length = 0;
  if (const int code = sqludf_length(locator, &length); code != 0) {
    bytes.clear();
    return hostFailure(call, code, framework::msg::kLobLengthFailed);
  }
  // The host reported success, so there is no code to translate; a negative length is treated as
  // misuse, and 38806 is reported.
  if (length < 0) return hostFailure(call, kMisuse, framework::msg::kLobLengthFailed);
  return readInto(call, locator, length, bytes);
}

ReturnCode ZORGetSubstrFromLocator(const HostCall& call, sqludf_locator* locator, long count,
                                   std::string& bytes) {
  return readInto(call, locator, count, bytes);
}

ReturnCode ZORCreateLocator(const HostCall& call, int type, sqludf_locator** result) {
  const int code = sqludf_create_locator(type, result);
  return code == 0 ? kDone : hostFailure(call, code, framework::msg::kLobNotCreated);
}

ReturnCode ZORAppendLocator(const HostCall& call, sqludf_locator* locator, std::string_view bytes) {
  long length = 0;
  const int code = sqludf_append(locator, reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<long>(bytes.size()), &length);
  return code == 0 ? kDone : hostFailure(call, code, framework::msg::kLobAppendFailed);
}

ReturnCode ZORFreeLocator(const HostCall& call, sqludf_locator* locator) {
  const int code = sqludf_free_locator(locator);
  return code == 0 ? kDone : hostFailure(call, code, framework::msg::kLobNotFreed);
}

}  // namespace zor
