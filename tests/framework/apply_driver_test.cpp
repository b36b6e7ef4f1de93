/*
 * Plays the database host for the two entry points that score a record against a stored model, and
 * checks SQLSTATEs, results and messages beside the scripted engine's counts. The first row with
 * both inputs opens the engine, later rows fetch from it and must bring the same model bytes, and
 * the final call closes it. The calls of a statement share a scratchpad, which two of the tests
 * pass by hand. Words in the data steer the engine: those in a record act on the fetch, those in
 * the model's content on the open.
 */
#include <gtest/gtest.h>

#include "anacore/text/zor_string.h"
#include "framework/documents.h"
#include "framework/host.h"
#include "framework/model_image.h"
#include "framework/scripted_engine.h"

// The first entry point takes model and record through locators, the second takes their bytes as
// values.
extern "C" orx::ApplyLocatorUdf udf_applyClassifMdl;
extern "C" orx::ApplyValueUdf udf_applyClassifMdlF;

namespace zor::test {
namespace {

constexpr std::string_view kRecord = R"(<field name="c">x</field>)";
constexpr std::string_view kYes = "<ClassID>yes</ClassID><Confidence>0.75</Confidence>";

// An image written as the import writes it, but without the import's open: the engine's counts are
// the statement's alone, and a model that fails to open, as one stored by an earlier version may,
// can be had too.
std::string treeImage(std::string_view content = "") {
  const std::vector<std::byte> image =
      writeModelImage(ZORAlgorithmCode::kDecisionTree, u"tree",
                      ZORString::asUTF16(pmmlDocument({.content = content})), 1);
  // Built from pointer and size, because the image holds zero bytes, as in its UTF-16 name, and a
  // string made from the pointer alone would end at the first of them.
  return {reinterpret_cast<const char*>(image.data()), image.size()};
}

// Works on its own copy, so the caller's image stays whole for comparison. The offset must lie
// within the image, as operator[] does not check it.
std::string withByte(std::string image, std::size_t offset, char value) {
  image[offset] = value;
  return image;
}

class ApplyDriver : public ::testing::Test {
 protected:
  // The counts outlive a test, so each one starts them from zero; the exact numbers expected below
  // would otherwise include the calls of tests run before.
  void SetUp() override { scriptedEngineCounts() = {}; }

  ApplyStatement statement{udf_applyClassifMdl};
};

TEST_F(ApplyDriver, ScoresEveryRowAndClosesOnce) {
  const std::string image = treeImage();
  for (int row = 0; row < 3; ++row) {
    const CallOutcome outcome = statement.row(image, kRecord);
    EXPECT_EQ(outcome.sqlstate, "00000");
    EXPECT_EQ(outcome.result, kYes);
  }
  EXPECT_TRUE(statement.finish().result.has_value());
  EXPECT_EQ(scriptedEngineCounts().opens, 1);
  EXPECT_EQ(scriptedEngineCounts().fetches, 3);
  EXPECT_EQ(scriptedEngineCounts().closes, 1);
  EXPECT_EQ(orx::liveLocators(), 0);
}

TEST_F(ApplyDriver, NullInputsGiveNullAndTouchNothing) {
  const std::string image = treeImage();
  const CallOutcome noModel = statement.row(std::nullopt, kRecord);
  EXPECT_EQ(noModel.result, std::nullopt);
  EXPECT_EQ(noModel.sqlstate, "00000");
  EXPECT_EQ(statement.row(image, std::nullopt).result, std::nullopt);
  // A null input ends the row before the engine is opened, so the open is still to come.
  EXPECT_EQ(scriptedEngineCounts().opens, 0);
  // A later row with both scores, since it is the statement's first call.
  EXPECT_EQ(statement.row(image, kRecord).result, kYes);
  statement.finish();
  EXPECT_EQ(scriptedEngineCounts().closes, 1);
}

TEST_F(ApplyDriver, RefusesWhatIsNoModelImage) {
  const std::string image = treeImage();
  // 36 bytes stand before the name, and UTF-16 takes two bytes for each of its four letters, so
  // the body begins at 36 + 8 = 44.
  const std::size_t bodyOffset = 36 + 2 * 4;  // The name "tree".
  // Byte 12 leads the body offset: 0xff there makes it negative, 0x7f makes it far larger than the
  // image. The truncated image keeps 44 + 20 = 64 bytes, which is less than the body header needs.
  const struct {
    const char* what;
    std::string image;
    const char* sqlstate;
  } cases[] = {
      {"no image", "<PMML/>", "38914"},
      {"truncated in the body header", image.substr(0, bodyOffset + 20), "38914"},
      {"negative body offset", withByte(image, 12, '\xff'), "38914"},
      {"body offset past the end", withByte(image, 12, '\x7f'), "38914"},
      {"wrong body magic", withByte(image, bodyOffset, 'Z'), "38914"},
      {"compressed", withByte(image, bodyOffset + 17, 1), "38915"},
      {"algorithm of another library", withByte(image, 9, 24), "38902"},
  };
  for (const auto& c : cases) {
    // Each case needs a new statement, since a second image on a used one would be judged as a
    // later row.
    ApplyStatement other(udf_applyClassifMdl);
    const CallOutcome outcome = other.row(c.image, kRecord);
    EXPECT_EQ(outcome.sqlstate, c.sqlstate) << c.what;
    EXPECT_EQ(outcome.result, std::nullopt) << c.what;
    EXPECT_FALSE(outcome.message.empty()) << c.what;
    EXPECT_EQ(other.finish().sqlstate, "00000") << c.what;
  }
  EXPECT_EQ(scriptedEngineCounts().opens, 0);
  EXPECT_EQ(scriptedEngineCounts().closes, 0);
}

TEST_F(ApplyDriver, AFetchWithoutAnOpenEngineIsASevereError) {
  const std::string other = withByte(treeImage(), 9, 24);
  statement.row(other, kRecord);
  // The first row was refused with 38902 and left no engine. The same bytes again are no change of
  // model, so the row is not refused with 38916 but fails for want of an open engine.
  const CallOutcome outcome = statement.row(other, kRecord);
  EXPECT_EQ(outcome.sqlstate, "38905");
  EXPECT_EQ(outcome.result, std::nullopt);
}

TEST_F(ApplyDriver, AnotherModelOnALaterRowIsRefused) {
  const std::string first = treeImage();
  // Another import of the same document differs in its creation time at least.
  const std::string second = withByte(first, 23, static_cast<char>(first[23] ^ 1));
  EXPECT_EQ(statement.row(first, kRecord).result, kYes);
  const CallOutcome outcome = statement.row(second, kRecord);
  EXPECT_EQ(outcome.sqlstate, "38916");
  EXPECT_EQ(outcome.result, std::nullopt);
}

TEST_F(ApplyDriver, ALaterRowComparesTheModelBeforeReadingItsRecord) {
  const std::string first = treeImage();
  // Flipping the lowest bit makes the byte differ whatever its value was, and leaves the rest of
  // the image alone.
  const std::string second = withByte(first, 23, static_cast<char>(first[23] ^ 1));
  HostCallBuffers buffers;
  // Starts as zeros and is passed to each call below, since the engine opened by the first call
  // must be found again by the later ones.
  sqludf_scratchpad scratchpad{};
  std::string result(SQLUDF_CHAR_RESULT_SIZE + 1, '\0');
  const auto call = [&](std::string_view model, const orx::LocatorPtr& record, int callType) {
    const orx::LocatorPtr modelLocator = viewOf(model);
    // Zero means not null. The result's indicator decides whether the buffer counts, because the
    // buffer is shared by the calls and may still hold the text of an earlier row.
    orx::Indicator modelNull = 0, recordNull = 0, resultNull = 0;
    udf_applyClassifMdl(modelLocator.get(), record.get(), result.data(), &modelNull, &recordNull,
                        &resultNull, buffers.sqlstate, nullptr, nullptr, buffers.message,
                        &scratchpad, &callType, &buffers.dbinfo);
    return buffers.outcome(resultNull == 0 ? std::optional(untilZero(result)) : std::nullopt);
  };
  EXPECT_EQ(call(first, viewOf(kRecord, SQLUDF_CLOB_LOCATOR), SQLUDF_FIRST_CALL).result, kYes);
  // The record cannot be read (38801), but the model is not the statement's.
  const CallOutcome outcome = call(second, failingLocator(-3), SQLUDF_NORMAL_CALL);
  EXPECT_EQ(outcome.sqlstate, "38916");
  EXPECT_EQ(outcome.result, std::nullopt);
  // The same unreadable record with the right model does give 38801, which shows that the model
  // was compared first in the call above.
  EXPECT_EQ(call(first, failingLocator(-3), SQLUDF_NORMAL_CALL).sqlstate, "38801");
  call({}, viewOf(""), SQLUDF_FINAL_CALL);
  EXPECT_EQ(scriptedEngineCounts().closes, 1);
}

TEST_F(ApplyDriver, ReportsOnlyTheFirstWarningOfAStatement) {
  const std::string image = treeImage();
  const CallOutcome first = statement.row(image, R"(<field name="c">warns</field>)");
  EXPECT_EQ(first.sqlstate, "01H00");
  EXPECT_TRUE(first.message.starts_with("W9002 %1=")) << first.message;
  EXPECT_EQ(first.result, kYes);
  const CallOutcome second = statement.row(image, R"(<field name="c">warns</field>)");
  EXPECT_EQ(second.sqlstate, "00000");
  EXPECT_EQ(second.message, "");
  EXPECT_EQ(second.result, kYes);
}

TEST_F(ApplyDriver, AnOpenWarningLeavesTheRowsTheirOwn) {
  const std::string image = treeImage("<Extension>open-warns</Extension>");
  // The open happens within this row, yet its warning is neither reported here nor counted as the
  // one warning a statement may report: the next row still gives 01H00.
  EXPECT_EQ(statement.row(image, kRecord).sqlstate, "00000");
  EXPECT_EQ(statement.row(image, R"(<field name="c">warns</field>)").sqlstate, "01H00");
}

TEST_F(ApplyDriver, EngineErrorsGive38900) {
  const std::string image = treeImage();
  const CallOutcome failed = statement.row(image, R"(<field name="c">fails</field>)");
  EXPECT_EQ(failed.sqlstate, "38900");
  EXPECT_TRUE(failed.message.starts_with("E9001 ")) << failed.message;
  EXPECT_EQ(failed.result, std::nullopt);
  // A code above 1 is an error too, but the result stands.
  const CallOutcome two = statement.row(image, R"(<field name="c">returns-2</field>)");
  EXPECT_EQ(two.sqlstate, "38900");
  EXPECT_EQ(two.result, kYes);
}

TEST_F(ApplyDriver, AnExceptionOfTheEngineEndsTheRowNotTheProcess) {
  const std::string image = treeImage();
  const CallOutcome thrown = statement.row(image, R"(<field name="c">throws</field>)");
  EXPECT_EQ(thrown.sqlstate, "38923");
  EXPECT_EQ(thrown.message, "The call failed unexpectedly: scripted");
  EXPECT_EQ(thrown.result, std::nullopt);
  // The exception cost one row only: the engine stays open, scores the next record and is closed
  // once at the end.
  EXPECT_EQ(statement.row(image, kRecord).result, kYes);
  statement.finish();
  EXPECT_EQ(scriptedEngineCounts().closes, 1);
}

TEST_F(ApplyDriver, TheFinalCallReleasesWhatAFailedOpenLeft) {
  const CallOutcome outcome =
      statement.row(treeImage("<Extension>open-fails</Extension>"), kRecord);
  EXPECT_EQ(outcome.sqlstate, "38900");
  EXPECT_EQ(outcome.result, std::nullopt);
  statement.finish();
  // The failed open still left something to release, unlike an image refused before the open,
  // where the count of closes stays at 0.
  EXPECT_EQ(scriptedEngineCounts().closes, 1);
  EXPECT_EQ(scriptedEngineCounts().closedNull, 0);
}

TEST_F(ApplyDriver, StatementsInTurnKeepTheirOwnOutcomes) {
  const std::string image = treeImage();
  ApplyStatement other(udf_applyClassifMdl);
  EXPECT_EQ(statement.row(image, kRecord).result, kYes);
  // The other statement fails and ends while this one is open.
  EXPECT_EQ(other.row(image, R"(<field name="c">fails</field>)").sqlstate, "38900");
  other.finish();
  const CallOutcome after = statement.row(image, kRecord);
  EXPECT_EQ(after.sqlstate, "00000");
  EXPECT_EQ(after.result, kYes);
  // Its first warning is still its own to report.
  EXPECT_EQ(statement.row(image, R"(<field name="c">warns</field>)").sqlstate, "01H00");
}

TEST_F(ApplyDriver, AnUnknownCallTypeDoesNothing) {
  const CallOutcome outcome = statement.call(treeImage(), kRecord, 5);
  // Question marks over the whole length, the place of the terminating zero included, show that
  // the call wrote nothing into the result buffer.
  EXPECT_EQ(outcome.result, std::string(SQLUDF_CHAR_RESULT_SIZE + 1, '?'));
  EXPECT_EQ(scriptedEngineCounts().opens, 0);
}

TEST_F(ApplyDriver, TheValueFormComparesItsOwnBytes) {
  const std::string image = treeImage();
  HostCallBuffers buffers;
  sqludf_scratchpad scratchpad{};
  std::string result(SQLUDF_CHAR_RESULT_SIZE + 1, '\0');
  const auto call = [&](std::string_view model, int callType) {
    LobValue modelValue(model);
    LobValue recordValue(kRecord);
    orx::Indicator modelNull = 0, recordNull = 0, resultNull = 0;
    udf_applyClassifMdlF(modelValue.get(), recordValue.get(), result.data(), &modelNull,
                         &recordNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
                         buffers.message, &scratchpad, &callType, &buffers.dbinfo);
    return buffers.outcome(resultNull == 0 ? std::optional(untilZero(result)) : std::nullopt);
  };
  EXPECT_EQ(call(image, SQLUDF_FIRST_CALL).result, kYes);
  EXPECT_EQ(call(image, SQLUDF_NORMAL_CALL).result, kYes);
  // 40 bytes are a prefix of the first row's image, so a comparison over the shorter length alone
  // would take the two for the same model. The length has to count as well.
  EXPECT_EQ(call(image.substr(0, 40), SQLUDF_NORMAL_CALL).sqlstate, "38916");
  call({}, SQLUDF_FINAL_CALL);
  EXPECT_EQ(scriptedEngineCounts().closes, 1);
}

}  // namespace
}  // namespace zor::test
