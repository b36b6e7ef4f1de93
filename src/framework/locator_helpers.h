// Reading and writing the host's large objects through locators. A failure of the host is
// reported as the SQLSTATE 38800 to 38806 of what failed, a buffer that cannot be had as 38920;
// either way the helper returns -2. A code of the host that means none of these passes unchanged
// and unreported.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/host_call.h"
#include "orx/sqludf.h"

namespace zor {

// The whole object, into `bytes`, which keeps its capacity from call to call.
ReturnCode ZORGetLobFromLocator(const HostCall& call, sqludf_locator* locator, std::string& bytes);
// The first `count` bytes, or as many as there are.
ReturnCode ZORGetSubstrFromLocator(const HostCall& call, sqludf_locator* locator, long count,
                                   std::string& bytes);
ReturnCode ZORCreateLocator(const HostCall& call, int type, sqludf_locator** result);
ReturnCode ZORAppendLocator(const HostCall& call, sqludf_locator* locator, std::string_view bytes);
ReturnCode ZORFreeLocator(const HostCall& call, sqludf_locator* locator);

constexpr std::uint16_t ZORBigEndian16(std::uint16_t value) {
  return std::endian::native == std::endian::big ? value : __builtin_bswap16(value);
}
constexpr std::uint32_t ZORBigEndian32(std::uint32_t value) {
  return std::endian::native == std::endian::big ? value : __builtin_bswap32(value);
}

// A locator that the function made for its result: freed unless handed to the host.
class ResultLocator {
 public:
  explicit ResultLocator(const HostCall& call) : call_(call) {}
  ResultLocator(const ResultLocator&) = delete;
  ResultLocator& operator=(const ResultLocator&) = delete;
  ~ResultLocator() {
    if (locator_ != nullptr) ZORFreeLocator(call_, locator_);
  }

  ReturnCode create(int type) { return ZORCreateLocator(call_, type, &locator_); }
  ReturnCode append(std::string_view bytes) { return ZORAppendLocator(call_, locator_, bytes); }
  // Hands the locator to the host.
  void release(sqludf_locator** result) {
    *result = locator_;
    locator_ = nullptr;
  }

 private:
  const HostCall& call_;
  sqludf_locator* locator_ = nullptr;
};

}  // namespace zor
