// Every allocation of an import, of an apply statement and of a question about a model, made to
// fail in turn: each failure is an error with SQLSTATE 38920, never a crash, a leak, a temporary
// file left behind or a half-made result, and the call that follows works. The library is the
// real build of the one whose cases are given as ZOR_ALLOCATION_CASE, with a model of each of its
// engines.
//
// Only what goes through operator new can be made to fail here: ICU and SQLite allocate with
// malloc, which this test leaves alone.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "anacore/messages/catalogue.h"
#include "framework/host.h"
#include "framework/messages.h"
#include "support/failing_allocator.h"
#include "support/scratch_directory.h"

#include ZOR_ALLOCATION_CASE

namespace zor::test {

std::string temporaryFolder() {
  // Made on first use and removed at exit; the conversions' temporary files go there too.
  static const ScratchDirectory folder;
  static const bool used = setenv("TMPDIR", folder.path().c_str(), 1) == 0;
  return used ? folder.path() : std::string();
}

namespace {

std::string readSeed(std::string_view folder, std::string_view seed) {
  std::ostringstream bytes;
  bytes << std::ifstream(
               std::string(ZOR_SOURCE_DIR "/fuzz/seeds/").append(folder) + "/" + std::string(seed),
               std::ios::binary)
               .rdbuf();
  std::string text = bytes.str();
  // The leading byte chooses the engine or the converter.
  return text.empty() ? text : text.substr(1);
}

}  // namespace

AllocationCase scoringSeed(std::string name, std::string_view seed) {
  const std::string text = readSeed("open_and_score", seed);
  const std::size_t end = std::min(text.find('\0'), text.size());
  AllocationCase found{.name = std::move(name)};
  found.record = text.substr(0, end);
  found.document = text.substr(std::min(end + 1, text.size()));
  return found;
}

std::string oldFileSeed(std::string_view seed) {
  std::string path = temporaryFolder() + "old-" + std::string(seed);
  std::ofstream(path, std::ios::binary) << readSeed("old_files", seed);
  return path;
}

namespace {

// Whether the last call run withFailure reached the allocation that was to fail, and how many
// more allocations it left than it found.
bool failureReached = false;
long allocationsKept = 0;

// Runs a call with the allocation `failing` counts from its start failing, none with -1; the call
// must allocate nothing of its own while the count runs.
template <typename Call>
void withFailure(long failing, Call call) {
  const long live = liveAllocations();
  if (failing >= 0) failAllocation(failing, Failing::kOnce);
  call();
  allocationsKept = liveAllocations() - live;
  failureReached = stopFailing();
}

// The temporary files of conversions that are still there.
std::vector<std::string> conversionFiles() {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(temporaryFolder())) {
    const std::string name = entry.path().filename();
    if (name.starts_with("ZOR")) found.push_back(name);
  }
  return found;
}

// An image with its creation time cleared: two imports of a model differ in nothing else.
std::string withoutCreationTime(std::string image) {
  constexpr std::size_t kCreationTime = 20;
  if (image.size() >= kCreationTime + 4) image.replace(kCreationTime, 4, 4, '\0');
  return image;
}

CallOutcome import(const AllocationCase& model, long failing = -1) {
  HostCallBuffers buffers;
  const orx::LocatorPtr document = viewOf(model.document, SQLUDF_CLOB_LOCATOR);
  sqludf_locator* result = nullptr;
  orx::Indicator inputNull = 0, resultNull = 99;
  withFailure(failing, [&] {
    if (model.file.empty()) {
      kFunctions.importDocument(document.get(), &result, &inputNull, &resultNull, buffers.sqlstate,
                                nullptr, nullptr, buffers.message, &buffers.dbinfo);
    } else {
      kFunctions.importFile(model.file.c_str(), &result, &inputNull, &resultNull, buffers.sqlstate,
                            nullptr, nullptr, buffers.message, &buffers.dbinfo);
    }
  });
  std::optional<std::string> image;
  if (resultNull == 0) image = orx::takeResult(result);
  return buffers.outcome(image ? std::optional(withoutCreationTime(*image)) : std::nullopt);
}

enum class Form { kLocators, kValues };

// Two rows and the final call, with the allocation `failing` counts from the first call failing;
// the outcome of the first row that did not score, or of the second.
CallOutcome apply(const AllocationCase& model, const std::string& image, long failing = -1,
                  Form form = Form::kLocators) {
  HostCallBuffers buffers;
  sqludf_scratchpad scratchpad{};
  std::string result(SQLUDF_CHAR_RESULT_SIZE + 1, '\0');
  const orx::LocatorPtr modelLocator = viewOf(image);
  const orx::LocatorPtr record = viewOf(model.record, SQLUDF_CLOB_LOCATOR);
  LobValue modelValue(image);
  LobValue recordValue(model.record);
  orx::Indicator modelNull = 0, recordNull = 0, resultNull = 0;
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1] = "00000";
  char message[SQLUDF_MSGTEXT_LEN + 1] = "";
  bool scored = false;
  const auto call = [&](int callType) {
    if (form == Form::kValues) {
      kFunctions.applyValue(modelValue.get(), recordValue.get(), result.data(), &modelNull,
                            &recordNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
                            buffers.message, &scratchpad, &callType, &buffers.dbinfo);
    } else {
      kFunctions.apply(modelLocator.get(), record.get(), result.data(), &modelNull, &recordNull,
                       &resultNull, buffers.sqlstate, nullptr, nullptr, buffers.message,
                       &scratchpad, &callType, &buffers.dbinfo);
    }
  };
  withFailure(failing, [&] {
    for (int callType : {SQLUDF_FIRST_CALL, SQLUDF_NORMAL_CALL}) {
      call(callType);
      std::memcpy(sqlstate, buffers.sqlstate, sizeof sqlstate);
      std::memcpy(message, buffers.message, sizeof message);
      scored = resultNull == 0 && std::strcmp(sqlstate, "00000") == 0;
      if (!scored) break;
    }
    call(SQLUDF_FINAL_CALL);
  });
  CallOutcome outcome{sqlstate, message, std::nullopt};
  if (scored) outcome.result = untilZero(result);
  return outcome;
}

CallOutcome modelName(const std::string& image, long failing = -1) {
  HostCallBuffers buffers;
  const orx::LocatorPtr model = viewOf(image);
  std::string result(SQLUDF_CHAR_RESULT_SIZE + 1, '\0');
  orx::Indicator modelNull = 0, resultNull = 99;
  withFailure(failing, [&] {
    kFunctions.modelName(model.get(), result.data(), &modelNull, &resultNull, buffers.sqlstate,
                         nullptr, nullptr, buffers.message, &buffers.dbinfo);
  });
  return buffers.outcome(resultNull == 0 ? std::optional(untilZero(result)) : std::nullopt);
}

// Memory that runs out in the host's own large-object functions is reported as their failure.
const auto hostFailure = testing::MatchesRegex("3880[0-6]");

bool isEngineMemoryError(const CallOutcome& outcome) {
  const std::string_view start = kFunctions.engineMemoryMessage;
  return !start.empty() && outcome.sqlstate == "38900" && outcome.message.starts_with(start);
}

// How many times the error log tells that memory ran out.
long loggedOutOfMemory() {
  std::ifstream log(temporaryFolder() + "zorTQError.log");
  long found = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.find("E38920 ") != std::string::npos) ++found;
  }
  return found;
}

// Fails the first, the second, ... allocation of `call` (which takes the number of the one that
// fails, or -1) until it runs through without failing. Gives the number of calls that failed.
// Each failure that is reported as memory running out is logged too.
template <typename Call>
long failEachAllocation(Call call) {
  const CallOutcome reference = call(-1);
  EXPECT_EQ(reference.sqlstate, "00000") << reference.message;
  if (!reference.result) return 0;
  long failed = 0;
  for (long n = 0; n < 1000000; ++n) {
    {
      const long logged = loggedOutOfMemory();
      const CallOutcome outcome = call(n);
      if (outcome.sqlstate == "38920") {
        EXPECT_EQ(loggedOutOfMemory(), logged + 1) << "failing allocation " << n << " not logged";
        EXPECT_EQ(outcome.message, "There is not enough memory.") << "failing allocation " << n;
      }
      if (!failureReached) {
        EXPECT_TRUE(outcome.result == reference.result) << "without a failure";
        break;
      }
      // A failure that the library makes good inside gives the same outcome.
      if (outcome.result != reference.result || outcome.sqlstate != reference.sqlstate) {
        ++failed;
        EXPECT_EQ(allocationsKept, 0) << "failing allocation " << n << " leaks";
        EXPECT_FALSE(outcome.result) << "failing allocation " << n << ": " << outcome.sqlstate;
        if (!isEngineMemoryError(outcome)) {
          EXPECT_THAT(outcome.sqlstate, testing::AnyOf("38920", hostFailure))
              << "failing allocation " << n << ": " << outcome.message;
        }
      }
    }
    EXPECT_EQ(orx::liveLocators(), 0) << "failing allocation " << n;
    EXPECT_EQ(conversionFiles(), std::vector<std::string>()) << "failing allocation " << n;
    // An image can be long: only whether it is the same is shown.
    EXPECT_TRUE(call(-1).result == reference.result) << "after failing allocation " << n;
    if (testing::Test::HasFailure()) break;
  }
  return failed;
}

class AllocationFailure : public testing::TestWithParam<AllocationCase> {
 protected:
  // The catalogue of messages is read once, with the first message; that is no leak.
  static void SetUpTestSuite() { messageText(framework::msg::kOutOfMemory); }

  // The image of the case's model, with its creation time cleared, which no reader looks at.
  static std::string image() { return import(GetParam()).result.value_or(""); }
};

TEST_P(AllocationFailure, EveryFailedAllocationOfAnImportIsAnError) {
  EXPECT_GT(failEachAllocation([](long n) { return import(GetParam(), n); }), 10);
}

TEST_P(AllocationFailure, EveryFailedAllocationOfAStatementIsAnError) {
  const std::string model = image();
  ASSERT_FALSE(model.empty());
  if (!GetParam().expected.empty()) {
    EXPECT_EQ(apply(GetParam(), model).result, GetParam().expected);
  }
  EXPECT_GT(failEachAllocation([&](long n) { return apply(GetParam(), model, n); }), 10);
}

TEST_P(AllocationFailure, EveryFailedAllocationOfAStatementOnValuesIsAnError) {
  const std::string model = image();
  ASSERT_FALSE(model.empty());
  EXPECT_GT(failEachAllocation([&](long n) { return apply(GetParam(), model, n, Form::kValues); }),
            10);
}

TEST_P(AllocationFailure, EveryFailedAllocationOfAQuestionIsAnError) {
  const std::string model = image();
  ASSERT_FALSE(model.empty());
  EXPECT_GT(failEachAllocation([&](long n) { return modelName(model, n); }), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, AllocationFailure, testing::ValuesIn(allocationCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zor::test
