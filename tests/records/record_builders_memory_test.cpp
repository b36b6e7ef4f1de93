// Memory that runs out while a record is built and does not come back: from the first, the
// second, ... allocation of a call on, every allocation fails. The builder then has next to
// nothing left to report with, and still throws nothing into the host and leaves no result.
#include <functional>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/host.h"
#include "support/failing_allocator.h"

extern "C" orx::TextToRecordLocatorUdf udf_char2xml;
extern "C" orx::NumberToRecordValueUdf udf_double2xmlF;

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
  failAllocation(n, Failing::kFromThenOn);
  try {
    outcome.resultMade = call();
  } catch (...) {
    outcome.threw = true;
  }
  outcome.ranOut = stopFailing();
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
