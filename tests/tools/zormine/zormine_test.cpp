// The zormine command line: what a failed run says and leaves behind, and what --help lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "anacore/messages/message_service.h"
#include "support/scratch_directory.h"
#include "zormine/database.h"
#include "zormine/table_input.h"
#include "zormine/table_output.h"

namespace zor::test {
namespace {

constexpr const char* kTables =
    "CREATE TABLE t(x REAL, c TEXT, y REAL);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)"
    "  INSERT INTO t SELECT i, char(97 + i % 3), 2 * i + (i * 7 % 5) * 0.1 FROM n;"
    "CREATE TABLE empty(x REAL, y REAL);"
    "CREATE TABLE flat(x REAL, y REAL);"
    "INSERT INTO flat VALUES (1, 4), (2, 4), (3, 4), (4, 4);"
    "CREATE TABLE scores(id INTEGER);";

class Zormine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(scratch_.run(std::string("sqlite3 data.db '") + kTables + "'").status, 0);
  }

  static std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::ranges::count(text, '\n'));
  }

  ScratchDirectory scratch_;
};

TEST_F(Zormine, AFailedRunSaysWhyInOneLineAndLeavesTheResultFileAsItWas) {
  const std::string train = "zormine regression train --db data.db --out model.res ";
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"--table nosuch --target y", "nosuch"},
      {"--table t --target z", "\"z\""},
      {"--table t --target y --fields x,w", "\"w\""},
      {"--table t --target y --set Degree=2", "\"Degree\""},
      {"--table t --target y --set PolynomDegree=0", "PolynomDegree"},
      {"--table t --target y --set Method=Best", "Method"},
      {"--table empty --target y", "no rows"},
      {"--table flat --target y", "same value"},
      {"--table t --target c", "must be numeric"},
      {"--table t --target y --into scores", "--into"},
  };
  for (const auto& c : cases) {
    scratch_.write("model.res", "an earlier result\n");
    const Outcome outcome = scratch_.run(train + c.arguments);
    EXPECT_NE(outcome.status, 0) << c.arguments;
    EXPECT_EQ(lines(outcome.errors), 1U) << c.arguments << ": " << outcome.errors;
    EXPECT_TRUE(outcome.errors.starts_with("zormine: ")) << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << outcome.errors;
    EXPECT_EQ(scratch_.read("model.res"), "an earlier result\n") << c.arguments;
    EXPECT_EQ(scratch_.list(), (std::vector<std::string>{"data.db", "model.res"})) << c.arguments;
  }
  // The table that --into named is still there, and empty.
  EXPECT_EQ(scratch_.run("sqlite3 data.db 'SELECT count(*) FROM scores'").output, "0\n");
}

TEST_F(Zormine, AResultFileThatCannotBeWrittenFailsTheRun) {
  for (const char* out : {"nosuch/model.res", "."}) {
    const Outcome outcome =
        scratch_.run(std::string("zormine regression train --db data.db --table t --target y "
                                 "--out ") +
                     out);
    EXPECT_NE(outcome.status, 0) << out;
    EXPECT_EQ(lines(outcome.errors), 1U) << outcome.errors;
    EXPECT_NE(outcome.errors.find(out), std::string::npos) << outcome.errors;
  }
  EXPECT_EQ(scratch_.list(), std::vector<std::string>{"data.db"});
}

TEST_F(Zormine, ASuccessfulRunWritesOnlyItsResult) {
  const Outcome outcome = scratch_.run(
      "zormine regression train --db data.db --table t --target y --out model.res "
      "--set Method=Stepwise --set PolynomDegree=2");
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors, "");
  EXPECT_TRUE(scratch_.read("model.res").starts_with("STAT Statistic result"));
  EXPECT_EQ(scratch_.list(), (std::vector<std::string>{"data.db", "model.res"}));
}

TEST_F(Zormine, HelpListsEveryModeAndSettingWithItsDefault) {
  const Outcome outcome = scratch_.run("zormine --help");
  ASSERT_EQ(outcome.status, 0);
  for (const char* shown :
       {"zormine regression train --target --out", "Method=Full ", "PolynomDegree=1 ",
        "WithConstant=1 ", "EnterLevel=0.05 ", "RemoveLevel=0.1 ", "TraceLevel=0 ",
        "SettingsName= ", "RSquared|AdjustedRSquared|Stepwise|Full"}) {
    EXPECT_NE(outcome.output.find(shown), std::string::npos) << shown;
  }
  const Outcome bare = scratch_.run("zormine");
  EXPECT_NE(bare.status, 0);
  EXPECT_NE(bare.errors.find("Usage: zormine"), std::string::npos);
}

// A hidden size given alone builds one layer of that size: the sizes not given are 0, and they
// close up as the run's own rule has it.
TEST_F(Zormine, NeuralHiddenSizesThatAreNotGivenAreZero) {
  const std::string train = "zormine neural train --db data.db --table t --target c --fields x,y ";
  const struct {
    const char* settings;
    const char* architecture;
  } cases[] = {
      {"--set HiddenUnits1=10", "Hidden1 10 Hidden2 0 Hidden3 0"},
      {"--set HiddenUnits2=4", "Hidden1 4 Hidden2 0 Hidden3 0"},
      {"--set HiddenUnits1=6 --set HiddenUnits3=2", "Hidden1 6 Hidden2 2 Hidden3 0"},
      {"--set HiddenUnits1=0", "Hidden1 0 Hidden2 0 Hidden3 0"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = scratch_.run(train + "--out model.res " + c.settings);
    ASSERT_EQ(outcome.status, 0) << c.settings << ": " << outcome.errors;
    EXPECT_NE(scratch_.read("model.res").find(c.architecture), std::string::npos) << c.settings;
  }
}

// An rbf input named by --discrete keeps its numbers, and CyclicFields makes it wrap around; a
// text column stays categorical.
TEST_F(Zormine, RbfTrainsDiscreteNumericAndCyclicInputs) {
  ASSERT_EQ(scratch_
                .run("sqlite3 data.db 'CREATE TABLE hours(h INTEGER, c TEXT, y REAL);"
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
                     "  WHERE i < 479) INSERT INTO hours"
                     "  SELECT i % 24, char(97 + i % 2), abs(i % 24 - 12) + i % 2 FROM n'")
                .status,
            0);
  const struct {
    const char* arguments;
    const char* field;
  } cases[] = {
      {"--discrete h", "<DataField name=\"h\" optype=\"categorical\" x-isNumeric=\"1\">"},
      {"--set CyclicFields=h:0:24",
       "<DataField name=\"h\" optype=\"categorical\" x-isNumeric=\"1\" isCyclic=\"1\" "
       "x-cycleStart=\"0\" x-cyclePeriod=\"24\">"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = scratch_.run(
        std::string("zormine rbf train --db data.db --table hours --target y --out h.rbf ") +
        c.arguments);
    ASSERT_EQ(outcome.status, 0) << c.arguments << ": " << outcome.errors;
    const std::string result = scratch_.read("h.rbf");
    EXPECT_NE(result.find(c.field), std::string::npos) << c.arguments << ": " << result;
    EXPECT_NE(result.find("<DataField name=\"c\" optype=\"categorical\">"), std::string::npos)
        << c.arguments;
  }
}

// An rbf setting out of its range is refused in one line that names it, before any pass: a
// maximum of -1 centres used to leave a run that never ended.
TEST_F(Zormine, RbfRefusesSettingsOutOfTheirRange) {
  const std::string train = "zormine rbf train --db data.db --table t --target y --out model.res ";
  for (const char* setting :
       {"MaxNumberOfCenters=-1", "MaxNumberOfPasses=99999999999", "InSample=99999999999",
        "QuantileLimits=50,10 --set ComputeQuantiles=1"}) {
    const Outcome outcome = scratch_.run(train + "--set " + setting);
    EXPECT_NE(outcome.status, 0) << setting;
    EXPECT_EQ(lines(outcome.errors), 1U) << setting << ": " << outcome.errors;
    const std::string name(setting, std::string_view(setting).find('='));
    EXPECT_NE(outcome.errors.find("The setting " + name), std::string::npos) << outcome.errors;
    EXPECT_EQ(scratch_.list(), std::vector<std::string>{"data.db"}) << setting;
  }
}

// No kind takes --into yet, so the guard of the output table is tried on its own.
TEST(TableOutput, RefusesANameThatIsTaken) {
  ZORMsg messages;
  ZORMsg::Scope scope(messages);
  ScratchDirectory scratch;
  ASSERT_EQ(
      scratch.run("sqlite3 data.db 'CREATE TABLE t(x REAL); CREATE VIEW v AS SELECT 1'").status, 0);
  auto database = tool::Database::open(scratch.path("data.db"), true);
  ASSERT_TRUE(database);
  auto source = tool::ZORDataSourceInput::create(*database, "t");
  ASSERT_NE(source, nullptr);
  for (const char* taken : {"t", "v", "T"}) {
    tool::TableOutput output(*database, taken, *source);
    EXPECT_LT(output.checkNameIsFree(), 0) << taken;
  }
  tool::TableOutput free(*database, "u", *source);
  EXPECT_EQ(free.checkNameIsFree(), kDone);
}

}  // namespace
}  // namespace zor::test
