#include "framework/locator_helpers.h"

#include <cstring>

#include <gtest/gtest.h>

#include "framework/host.h"

namespace zor::test {
namespace {

TEST(LocatorHelpers, ReadWholeAndLeadingBytes) {
  HostCallBuffers buffers;
  const HostCall call{buffers.sqlstate, buffers.message, "f"};
  // Starts non-empty, so that reading an empty locator has to clear it.
  std::string bytes = "stale";
  EXPECT_EQ(ZORGetLobFromLocator(call, viewOf("").get(), bytes), kDone);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(*bytes.c_str(), '\0');
  EXPECT_EQ(ZORGetLobFromLocator(call, viewOf("model").get(), bytes), kDone);
  EXPECT_EQ(bytes, "model");
  EXPECT_EQ(ZORGetSubstrFromLocator(call, viewOf("model").get(), 3, bytes), kDone);
  EXPECT_EQ(bytes, "mod");
  // Asking for 3 bytes of a 2-byte value is no error; the result is just shorter.
  EXPECT_EQ(ZORGetSubstrFromLocator(call, viewOf("mo").get(), 3, bytes), kDone);
  EXPECT_EQ(bytes, "mo");
  EXPECT_STREQ(buffers.sqlstate, "00000");
}

TEST(LocatorHelpers, MapTheHostsFailures) {
  // Only -3 tells the operations apart: 38801 for a whole read, 38802 for a leading part, 38803
  // for an append.
  const struct {
    int code;
    const char* whole;
    const char* leading;
    const char* append;
  } cases[] = {
      {-1, "38806", "38806", "38806"},
      {-2, "38800", "38800", "38800"},
      {-3, "38801", "38802", "38803"},
      {-4, "38806", "38806", "38806"},
  };
  for (const auto& c : cases) {
    const orx::LocatorPtr failing = failingLocator(c.code);
    std::string bytes;
    HostCallBuffers buffers;
    const HostCall call{buffers.sqlstate, buffers.message, "f"};
    EXPECT_EQ(ZORGetLobFromLocator(call, failing.get(), bytes), kError);
    EXPECT_STREQ(buffers.sqlstate, c.whole) << c.code;
    EXPECT_FALSE(std::string(buffers.message).empty());
    EXPECT_EQ(ZORGetSubstrFromLocator(call, failing.get(), 4, bytes), kError);
    EXPECT_STREQ(buffers.sqlstate, c.leading) << c.code;
    EXPECT_EQ(ZORAppendLocator(call, failing.get(), "x"), kError);
    EXPECT_STREQ(buffers.sqlstate, c.append) << c.code;
  }
  // Any other code passes as it is, unreported.
  HostCallBuffers buffers;
  std::string bytes;
  const orx::LocatorPtr odd = failingLocator(-5);
  EXPECT_EQ(ZORGetLobFromLocator({buffers.sqlstate, buffers.message, "f"}, odd.get(), bytes), -5);
  EXPECT_STREQ(buffers.sqlstate, "00000");
}

TEST(LocatorHelpers, ALocatorThatIsNotLiveIsUnknown) {
  HostCallBuffers buffers;
  orx::LocatorPtr locator = failingLocator(0);
  // The raw pointer is kept past reset(), so the helpers get the address of a locator that has
  // ended. They must answer with an error.
  sqludf_locator* freed = locator.get();
  locator.reset();
  std::string bytes;
  EXPECT_EQ(ZORGetLobFromLocator({buffers.sqlstate, buffers.message, "f"}, freed, bytes), kError);
  EXPECT_STREQ(buffers.sqlstate, "38800");
  EXPECT_EQ(ZORFreeLocator({buffers.sqlstate, buffers.message, "f"}, freed), kError);
}

TEST(LocatorHelpers, BigEndianOrder) {
  // A little-endian machine loads these bytes as 0x1000, which has to be swapped to give 16; a
  // big-endian one loads 16 at once.
  const unsigned char stored[] = {0x00, 0x10};
  std::uint16_t value = 0;
  std::memcpy(&value, stored, 2);
  EXPECT_EQ(ZORBigEndian16(value), 16);
  const unsigned char stored32[] = {0x01, 0x02, 0x03, 0x04};
  std::uint32_t value32 = 0;
  std::memcpy(&value32, stored32, 4);
  EXPECT_EQ(ZORBigEndian32(value32), 0x01020304u);
}

}  // namespace
}  // namespace zor::test
