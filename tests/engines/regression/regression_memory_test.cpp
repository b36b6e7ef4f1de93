// Memory that runs out while a regression computation is set up: whichever of its allocations
// fails, the computation says so with its message, and for the flags of the model's terms first
// with the trace line that says so.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "anacore/messages/message_service.h"
#include "engines/regression/training/stepwise_regression.h"
#include "support/failing_allocator.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

TEST(RegressionWithoutMemory, SaysSoWhicheverAllocationFails) {
  ScratchDirectory scratch;
  ZORMsg messages;
  long failures = 0;
  {
    ZORMsg::Scope scope(messages);
    ASSERT_GE(messages.init("", 1, scratch.path("trace")), 0);
    for (long n = 0;; ++n) {
      ZORSPRegression regression;
      messages.clearPending();
      failAllocation(n, Failing::kOnce);
      const ReturnCode code = regression.createCorrelation(5);
      if (!stopFailing()) {
        EXPECT_EQ(code, kDone);
        break;
      }
      EXPECT_EQ(code, kError) << n;
      EXPECT_EQ(messages.pending().number, 7219) << n;
      ++failures;
    }
    messages.exit();
  }
  EXPECT_GT(failures, 12);
  // One allocation each for the flags of the active and of the valid terms.
  std::istringstream trace(scratch.read("trace"));
  long traced = 0;
  for (std::string line; std::getline(trace, line);) {
    traced += line.find("End statistic - insufficient memory") != std::string::npos;
  }
  EXPECT_EQ(traced, 2);
}

}  // namespace
}  // namespace zor::test
