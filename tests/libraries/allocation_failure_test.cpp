// Every allocation of an import and of an apply statement, made to fail in turn: each failure is an
// error with its SQLSTATE (38920 for the memory), never a crash, a leak or a half-made result, and
// the statement that follows works. The library is the real build of the one whose case is given
// as ZOR_ALLOCATION_CASE: its document, record and expected result.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "framework/host.h"

#include ZOR_ALLOCATION_CASE

namespace {

// Counts down the allocations while armed; the one that reaches zero fails.
std::atomic<long> allocationsLeft{-1};

void* allocate(std::size_t size) {
  if (allocationsLeft.load(std::memory_order_relaxed) >= 0 &&
      allocationsLeft.fetch_sub(1, std::memory_order_relaxed) == 0) {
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
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace zor::test {
namespace {

// Fails the allocation `failing` counts from the start of the call to the library, none with -1.
template <typename Call>
void withFailure(long failing, Call call) {
  allocationsLeft = failing;
  call();
  allocationsLeft = -1;
}

struct Imported {
  std::string sqlstate;
  std::optional<std::string> image;
};

Imported import(long failing = -1) {
  HostCallBuffers buffers;
  orx::LocatorPtr input = viewOf(kDocument, SQLUDF_CLOB_LOCATOR);
  sqludf_locator* result = nullptr;
  orx::Indicator inputNull = 0, resultNull = 99;
  withFailure(failing, [&] {
    kImport(input.get(), &result, &inputNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
            buffers.message, &buffers.dbinfo);
  });
  return {buffers.sqlstate, resultNull == 0 ? orx::takeResult(result) : std::nullopt};
}

// Two rows and the final call, with the allocation `failing` counts from the first call failing;
// the outcome of the first row that did not score, or of the second. Nothing here allocates while
// the count runs.
CallOutcome apply(const std::string& image, long failing = -1) {
  HostCallBuffers buffers;
  sqludf_scratchpad scratchpad{};
  std::string result(SQLUDF_CHAR_RESULT_SIZE + 1, '\0');
  const orx::LocatorPtr model = viewOf(image);
  const orx::LocatorPtr record = viewOf(kRecord, SQLUDF_CLOB_LOCATOR);
  orx::Indicator modelNull = 0, recordNull = 0, resultNull = 0;
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1] = "00000";
  bool scored = false;
  withFailure(failing, [&] {
    for (int callType : {SQLUDF_FIRST_CALL, SQLUDF_NORMAL_CALL}) {
      kApply(model.get(), record.get(), result.data(), &modelNull, &recordNull, &resultNull,
             buffers.sqlstate, nullptr, nullptr, buffers.message, &scratchpad, &callType,
             &buffers.dbinfo);
      std::memcpy(sqlstate, buffers.sqlstate, sizeof sqlstate);
      scored = resultNull == 0 && std::strcmp(sqlstate, "00000") == 0;
      if (!scored) break;
    }
    int final = SQLUDF_FINAL_CALL;
    kApply(model.get(), record.get(), result.data(), &modelNull, &recordNull, &resultNull,
           buffers.sqlstate, nullptr, nullptr, buffers.message, &scratchpad, &final,
           &buffers.dbinfo);
  });
  CallOutcome outcome;
  outcome.sqlstate = sqlstate;
  if (scored) outcome.result = untilZero(result);
  return outcome;
}

TEST(AllocationFailure, EveryFailedAllocationOfAnImportIsAnError) {
  const Imported reference = import();
  ASSERT_TRUE(reference.image) << reference.sqlstate;
  long failed = 0;
  for (long n = 0; n < 100000; ++n) {
    const Imported imported = import(n);
    if (imported.sqlstate == "00000") {
      EXPECT_EQ(imported.image->size(), reference.image->size()) << n;
      break;
    }
    ++failed;
    EXPECT_FALSE(imported.image) << n;
    EXPECT_EQ(orx::liveLocators(), 0) << n;
    ASSERT_TRUE(import().image) << "after failing allocation " << n;
  }
  EXPECT_GT(failed, 10);
}

TEST(AllocationFailure, EveryFailedAllocationOfAStatementIsAnError) {
  const std::string image = *import().image;
  ASSERT_EQ(apply(image).result, kExpected);
  long failed = 0;
  for (long n = 0; n < 100000; ++n) {
    const CallOutcome outcome = apply(image, n);
    if (outcome.sqlstate == "00000" && outcome.result == kExpected) break;
    ++failed;
    EXPECT_EQ(outcome.result, std::nullopt) << n << ": " << outcome.sqlstate;
    EXPECT_NE(outcome.sqlstate, "00000") << n;
    EXPECT_EQ(apply(image).result, kExpected) << "after failing allocation " << n;
  }
  EXPECT_GT(failed, 10);
}

}  // namespace
}  // namespace zor::test
