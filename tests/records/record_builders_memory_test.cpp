// Memory that runs out while a record is built and does not come back: from the first, the
// second, ... allocation of a call on, every allocation fails. The builder then has next to
// nothing left to report with, and still throws nothing into the host and leaves no result.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/host.h"

extern "C" orx::TextToRecordLocatorUdf udf_char2xml;
extern "C" orx::NumberToRecordValueUdf udf_double2xmlF;

namespace {

// The allocations left before they start failing while armed; -1 when not armed.
std::atomic<long> allocationsLeft{-1};
std::atomic<bool> allocationFailed{false};

void* allocate(std::size_t size) {
  if (allocationsLeft.load(std::memory_order_relaxed) >= 0 &&
      allocationsLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) {
    allocationsLeft.store(0, std::memory_order_relaxed);
    allocationFailed.store(true, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace zor::test {
namespace {

constexpr orx::Indicator kPresent = SQLUDF_NOT_NULL;

struct Outcome {
  bool threw = false;
  // Whether an allocation of the call failed.
  bool ranOut = false;
  bool resultMade = false;
  std::string sqlstate;
};

// Runs `call` with the allocations from the `n`-th on failing.
template <typename Call>
Outcome withMemoryGoneFrom(long n, HostCallBuffers& buffers, Call call) {
  Outcome outcome;
  allocationFailed = false;
  allocationsLeft = n;
  try {
    outcome.resultMade = call();
  } catch (...) {
    outcome.threw = true;
  }
  allocationsLeft = -1;
  outcome.ranOut = allocationFailed;
  outcome.sqlstate = buffers.sqlstate;
  return outcome;
}

TEST(RecordBuildersWithoutMemory, ReportWithoutThrowingIntoTheHost) {
  const std::string record = R"(<field name="A">1</field>)";
  const auto toLocator = [&](long n) {
    HostCallBuffers buffers;
    const orx::LocatorPtr input = viewOf(record);
    sqludf_locator* result = nullptr;
    orx::Indicator recordNull = kPresent, nameNull = kPresent, valueNull = kPresent,
                   resultNull = 99;
    Outcome outcome = withMemoryGoneFrom(n, buffers, [&] {
      udf_char2xml(input.get(), "B", "v", &result, &recordNull, &nameNull, &valueNull, &resultNull,
                   buffers.sqlstate, nullptr, nullptr, buffers.message);
      return resultNull == kPresent;
    });
    if (outcome.resultMade) orx::takeResult(result);
    return outcome;
  };
  LobValue input(record);
  const auto toValue = [&](long n) {
    HostCallBuffers buffers;
    LobValue result = LobValue::withRoom(1000);
    const double number = 2.5;
    orx::Indicator recordNull = kPresent, nameNull = kPresent, valueNull = kPresent,
                   resultNull = 99;
    return withMemoryGoneFrom(n, buffers, [&] {
      udf_double2xmlF(input.get(), "B", &number, result.get(), &recordNull, &nameNull, &valueNull,
                      &resultNull, buffers.sqlstate, nullptr, nullptr, buffers.message);
      return resultNull == kPresent;
    });
  };
  for (const auto& [form, build] :
       {std::pair<const char*, std::function<Outcome(long)>>{"locator", toLocator},
        {"value", toValue}}) {
    long failed = 0;
    for (long n = 0; n < 10000; ++n) {
      const Outcome outcome = build(n);
      EXPECT_FALSE(outcome.threw) << form << ", memory gone from allocation " << n;
      if (!outcome.ranOut) break;
      ++failed;
      EXPECT_FALSE(outcome.resultMade) << form << ", memory gone from allocation " << n;
      EXPECT_THAT(outcome.sqlstate, testing::MatchesRegex("38920|3880[0-6]"))
          << form << ", memory gone from allocation " << n;
    }
    EXPECT_GT(failed, 0) << form;
    EXPECT_EQ(orx::liveLocators(), 0) << form;
  }
}

}  // namespace
}  // namespace zor::test
