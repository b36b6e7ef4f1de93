// The zormine command line: what a failed run says and leaves behind, and what --help lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "anacore/messages/message_service.h"
#include "support/scratch_directory.h"
#include "zormine/database.h"
#include "zormine/settings.h"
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

// The message names the file or folder and says why, as the system gives the reason.
TEST_F(Zormine, AResultFileThatCannotBeWrittenFailsTheRun) {
  const std::string regression = "zormine regression train --db data.db --table t --target y ";
  const std::string tree = "zormine tree train --db data.db --table t --target c --out m.res ";
  const struct {
    std::string command;
    const char* names;
    const char* why;
  } cases[] = {
      {regression + "--out nosuch/model.res", "\"nosuch/model.res\"", "No such file or directory"},
      {regression + "--out .", "\".\"", "Is a directory"},
      {regression + "--out /dev/null", "\"/dev/null\"", "no regular file"},
      // The scratch result of a run without --out, and the tree's own temporary file.
      {"TMPDIR=\"$PWD/nosuch\" zormine tree test --db data.db --table t --target c --model m.res "
       "--into tested",
       "/nosuch/\"", "No such file or directory"},
      {tree + "--set WorkingDirectory=nosuch", "\"nosuch\"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = scratch_.run(c.command);
    EXPECT_NE(outcome.status, 0) << c.command;
    EXPECT_EQ(lines(outcome.errors), 1U) << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.names), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.why), std::string::npos) << outcome.errors;
  }
  EXPECT_EQ(scratch_.list(), std::vector<std::string>{"data.db"});
}

// With the signal for the limit on file sizes ignored, a write past the limit fails with the
// system's reason, and the message names the file that --out gave, not the name under which the
// result is staged. Scratch files named by WorkingDirectory fail with the folder and the reason;
// the records are buffered in a file only once they outgrow a page of a MiB.
TEST_F(Zormine, AFailedWriteNamesTheFileOrFolderAndTheSystemsReason) {
  ASSERT_EQ(
      scratch_.run("zormine demographic train --db data.db --table t --out groups.res").status, 0);
  ASSERT_EQ(scratch_
                .run("sqlite3 data.db 'CREATE TABLE many(x REAL, c TEXT, y REAL);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     "60000) INSERT INTO many SELECT i % 7, char(97 + i % 3), i % 5 FROM n'")
                .status,
            0);
  const std::string limited = "trap \"\" XFSZ; ulimit -c 0; ulimit -f 1; zormine ";
  const std::string out = " --db data.db --table t --out model.res";
  const struct {
    std::string command;
    const char* names;
    const char* why;
  } cases[] = {
      {limited + "tree train --target c" + out, "\"model.res\"", "File too large"},
      // Two blocks hold the tree's result section, so the write fails in the tree that follows.
      {"trap \"\" XFSZ; ulimit -c 0; ulimit -f 2; zormine tree train --target c" + out,
       "saved in \"model.res\"", "File too large"},
      {limited + "neural train --target c" + out, "\"model.res\"", "File too large"},
      {limited + "demographic train" + out, "\"model.res\"", "File too large"},
      {limited + "kohonen train" + out, "\"model.res\"", "File too large"},
      // The model is converted in a temporary file before it scores the rows.
      {limited + "demographic apply --db data.db --table t --model groups.res --into scored",
       "cannot be written", "File too large"},
      {"zormine neural train --target c --set WorkingDirectory=nosuch" + out, "\"nosuch\"",
       "No such file or directory"},
      {"zormine demographic train --db data.db --table many --out model.res "
       "--set WorkingDirectory=nosuch",
       "\"nosuch\"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = scratch_.run(c.command);
    EXPECT_NE(outcome.status, 0) << c.command;
    EXPECT_EQ(lines(outcome.errors), 1U) << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.names), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.why), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.errors.find(".ZOR"), std::string::npos) << outcome.errors;
  }
  EXPECT_EQ(scratch_.list(), (std::vector<std::string>{"data.db", "groups.res"}));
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

// Whatever name --out gives the model, through a link or another path, the run refuses to write
// its result over it. An apply run writes rows, not a result file, and a test run writes one or the
// other: without either its figures would go nowhere.
TEST_F(Zormine, NoRunWritesItsResultOverTheModelThatItReads) {
  ASSERT_EQ(scratch_
                .run("zormine tree train --db data.db --table t --target c --out model.res && "
                     "ln -s model.res link.res && ln model.res hard.res")
                .status,
            0);
  // The refusal comes before the model is read, so any file stands for the model of another kind.
  scratch_.write("model.rbf", "an rbf model\n");
  const std::string model = scratch_.read("model.res");
  const std::vector<std::string> files = scratch_.list();
  const std::string test = "zormine tree test --db data.db --table t --target c ";
  const struct {
    std::string command;
    const char* says;
  } cases[] = {
      {test + "--model model.res --out model.res", "would replace the model"},
      {test + "--model model.res --out ./model.res", "would replace the model"},
      {test + "--model model.res --out link.res", "would replace the model"},
      {test + "--model hard.res --out model.res", "would replace the model"},
      {"zormine rbf test --db data.db --table t --target y --model model.rbf --out " +
           scratch_.path("model.rbf"),
       "would replace the model"},
      {"zormine tree apply --db data.db --table t --fields x,y --model model.res --into scored "
       "--out model.res",
       "no use for --out"},
      {test + "--model model.res", "This run needs --out or --into."},
      {"zormine rbf test --db data.db --table t --target y --model model.rbf",
       "This run needs --out."},
  };
  for (const auto& c : cases) {
    const Outcome outcome = scratch_.run(c.command);
    EXPECT_NE(outcome.status, 0) << c.command;
    EXPECT_EQ(lines(outcome.errors), 1U) << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << outcome.errors;
    EXPECT_EQ(scratch_.read("model.res"), model) << c.command;
    EXPECT_EQ(scratch_.read("model.rbf"), "an rbf model\n") << c.command;
    EXPECT_EQ(scratch_.list(), files) << c.command;
  }
}

// A write past the limit on file sizes ends the run with the status of the signal that the system
// sends for it, after a line that says so, and leaves no staged result or temporary file and an
// earlier result as it was. The limit is in blocks of 512 bytes, which every result file here
// exceeds. The shell may add its own word on the signal before the status that it is asked for.
TEST_F(Zormine, ARunStoppedByTheLimitOnFileSizesSaysSoAndLeavesNoFileBehind) {
  ASSERT_EQ(
      scratch_.run("zormine demographic train --db data.db --table t --out groups.res").status, 0);
  scratch_.write("model.res", "an earlier result\n");
  const std::vector<std::string> files = scratch_.list();
  for (const char* run :
       {"tree train --db data.db --table t --target c --out model.res",
        "demographic apply --db data.db --table t --model groups.res --into scored",
        "neural train --db data.db --table t --target c --out model.res"}) {
    const Outcome outcome =
        scratch_.run(std::string("ulimit -c 0; ulimit -f 1; zormine ") + run + "; echo $? >&2");
    EXPECT_TRUE(outcome.errors.starts_with(
        "zormine: A file cannot be written beyond the limit on file sizes (ulimit -f), so the run "
        "is stopped; the files that it had begun are removed.\n"))
        << run << ": " << outcome.errors;
    EXPECT_TRUE(outcome.errors.ends_with("\n" + std::to_string(128 + SIGXFSZ) + "\n"))
        << run << ": " << outcome.errors;
    EXPECT_EQ(outcome.errors.find("zormine:", 1), std::string::npos) << outcome.errors;
    EXPECT_EQ(scratch_.list(), files) << run;
    EXPECT_EQ(scratch_.read("model.res"), "an earlier result\n") << run;
  }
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

// A number is read whole and taken only within its range; a value refused leaves the setting as
// it was, and the message and the help both give the range. A text that is no whole number in
// digits is told so, where the range alone would name one that holds it (1e18, or 1e3 of a count
// without a range of its own).
TEST(Settings, TakesNumbersWithinTheirRangeOnly) {
  long passes = 7, count = 0;
  std::optional<long> units;
  double rate = 0.5, momentum = 0.5, percent = -1.0, level = 0.5;
  std::vector<long> widths;
  std::vector<double> weights;
  tool::Settings settings;
  settings.add("Count", count, "count");
  settings.add("Level", level, "level",
               tool::Range<double>{.least = 0.0, .most = 1.0, .leastExcluded = true});
  settings.add("Widths", widths, "widths");
  settings.add("Weights", weights, "weights", tool::Range<double>{-1.0, 1.0});
  settings.add("Passes", passes, "passes", tool::Range<long>{0, 100});
  settings.add("Units", units, "units", tool::Range<long>{0, 16});
  settings.add("Rate", rate, "rate", tool::Range<double>{0.0, 10.0});
  settings.add("Momentum", momentum, "momentum", tool::Range<double>{0.0, 1.0, true});
  settings.add("Percent", percent, "percent",
               tool::Range<double>{std::numeric_limits<double>::lowest(), 100.0});
  const struct {
    const char* assignment;
    const char* range;  // Empty when the value is taken.
  } cases[] = {
      {"Passes=0", ""},
      {"Passes=100", ""},
      {"Passes=-1", "a whole number from 0 to 100"},
      {"Passes=101", "a whole number from 0 to 100"},
      {"Passes=2.5", "a whole number from 0 to 100, written in digits alone, not \"2.5\""},
      {"Passes=1e2", "a whole number from 0 to 100, written in digits alone, not \"1e2\""},
      {"Passes=99999999999999999999", "a whole number from 0 to 100, not \"9999"},
      {"Passes=1x", "a whole number from 0 to 100, written in digits alone, not"},
      {"Count= -12 ", ""},
      {"Count=1e3", "takes a whole number written in digits alone, not \"1e3\""},
      {"Count=99999999999999999999",
       "a whole number from -9223372036854775808 to 9223372036854775807, not"},
      {"Level=0", "a number above 0 and at most 1, not"},
      {"Level=1", ""},
      {"Widths=1,-2", ""},
      {"Widths=1,2.5", "whole numbers written in digits alone, with commas between them, not"},
      {"Widths=1,99999999999999999999", "takes whole numbers with commas between them, not"},
      {"Weights=-1,0.5", ""},
      {"Weights=0.5,2", "numbers from -1 to 1 with commas between them, not \"0.5,2\""},
      {"Units=16", ""},
      {"Units=17", "a whole number from 0 to 16"},
      {"Rate=10", ""},
      {"Rate=1e18", "a number from 0 to 10"},
      {"Rate=-0.001", "a number from 0 to 10"},
      {"Rate=nan", "a number from 0 to 10"},
      {"Momentum=0.999", ""},
      {"Momentum=1", "a number of at least 0 and below 1"},
      {"Percent=-50", ""},
      {"Percent=100.5", "a number of at most 100"},
  };
  for (const auto& c : cases) {
    ZORMsg service;
    ZORMsg::Scope scope(service);
    passes = 7;
    const ReturnCode code = settings.assign(c.assignment);
    if (*c.range == '\0') {
      EXPECT_EQ(code, kDone) << c.assignment;
      continue;
    }
    EXPECT_LT(code, 0) << c.assignment;
    const std::string text = service.pending().text();
    EXPECT_NE(text.find(c.range), std::string::npos) << c.assignment << ": " << text;
    const std::string_view assignment = c.assignment;
    EXPECT_TRUE(
        text.starts_with("The setting " + std::string(assignment.substr(0, assignment.find('=')))))
        << text;
  }
  EXPECT_EQ(passes, 7);  // The last value refused did not reach it.
  EXPECT_EQ(units, 16);
  EXPECT_EQ(rate, 10.0);
  EXPECT_EQ(momentum, 0.999);
  EXPECT_EQ(percent, -50.0);
  std::ostringstream help;
  settings.describe(help);
  EXPECT_NE(help.str().find("passes (from 0 to 100)\n"), std::string::npos) << help.str();
  EXPECT_NE(help.str().find("momentum (at least 0 and below 1)\n"), std::string::npos);
  EXPECT_NE(help.str().find("percent (at most 100)\n"), std::string::npos);
  EXPECT_NE(help.str().find("level (above 0 and at most 1)\n"), std::string::npos);
  EXPECT_NE(help.str().find("weights (each from -1 to 1)\n"), std::string::npos);
  EXPECT_EQ(count, -12);
  EXPECT_EQ(level, 1.0);
  EXPECT_EQ(weights, (std::vector<double>{-1.0, 0.5}));
}

// The numeric settings of the clustering and neural kinds are refused outside their ranges by
// name, in one line and without a result. Each of these once ran: a negative number of clusters
// aborted the demographic run and gave the Kohonen map 9; a negative field weight clustered no
// row; a learning rate of -1 or 1e18 and a momentum of 1 trained networks that classify every row
// alike; a map of rows without columns failed with the network's own words.
TEST_F(Zormine, RefusesSettingsOutsideTheirRangesByName) {
  const std::string demographic = "zormine demographic train --db data.db --table t --fields x,c ";
  const std::string kohonen = "zormine kohonen train --db data.db --table t --fields x,y ";
  const std::string neural = "zormine neural train --db data.db --table t --target c --fields x,y ";
  const std::string regression =
      "zormine regression train --db data.db --table t --target x --fields y ";
  const std::string tree = "zormine tree train --db data.db --table t --target c --fields x,y ";
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {demographic + "--set MaxNumberOfClusters=-1", "MaxNumberOfClusters takes a whole number"},
      {demographic + "--set MaxNumberOfPasses=-1", "MaxNumberOfPasses takes a whole number"},
      {demographic + "--set Accuracy=101", "Accuracy takes a number from 0 to 100"},
      {demographic + "--set FieldWeights=-1,1", "field weight -1 given for the field x"},
      {demographic + "--set WidthUnits=100", "width unit 100 given for the field x"},
      {kohonen + "--set MaxNumberOfClusters=-3", "MaxNumberOfClusters takes a whole number"},
      {kohonen + "--set Rows=2", "Columns takes a whole number from 1 to 1000 when Rows"},
      {kohonen + "--set NormalizeData=2", "NormalizeData takes a whole number from 0 to 1"},
      {neural + "--set LearnRate=-1", "LearnRate takes a number from 0 to 10"},
      {neural + "--set LearnRate=1e18", "LearnRate takes a number from 0 to 10"},
      {neural + "--set Momentum=1", "Momentum takes a number of at least 0 and below 1"},
      {neural + "--set HiddenUnits1=-1", "HiddenUnits1 takes a whole number from 0 to"},
      {neural + "--set Accuracy=150", "Accuracy takes a number of at most 100"},
      {neural + "--set MaxNumberOfPasses=-1", "MaxNumberOfPasses takes a whole number from 0"},
      {regression + "--set EnterLevel=2",
       "The setting EnterLevel takes a number above 0 and below 1, not \"2\""},
      {regression + "--set RemoveLevel=0",
       "The setting RemoveLevel takes a number above 0 and below 1, not \"0\""},
      {regression + "--set PolynomDegree=128", "PolynomDegree takes a whole number from 1 to 127"},
      // The tree's settings with the ranges that the tree run takes them in; a whole number
      // beyond them, or beyond what a long holds, is out of range, and 1e18 is no whole number
      // in digits.
      {tree + "--set MaxTreeDepth=9223372036854775808",
       "MaxTreeDepth takes a whole number from 0 to 2147483647, not \"9223372036854775808\""},
      {tree + "--set MaxTreeDepth=1e18",
       "The setting MaxTreeDepth takes a whole number from 0 to 2147483647, written in digits "
       "alone, not \"1e18\"."},
      {tree + "--set MinRecordsPerNode=2147483648",
       "MinRecordsPerNode takes a whole number from 0 to 2147483647, not"},
      {tree + "--set Purity=100.5", "Purity takes a number from 0 to 100, not"},
      {tree + "--set TreeType=2", "TreeType takes a whole number from 0 to 1, not"},
      {tree + "--set AttributeWeights=1,-1e39",
       "AttributeWeights takes numbers from -3.4028234663852886e+38 to 3.4028234663852886e+38 "
       "with commas between them, not"},
      {tree + "--set MemorySize=8796093022208",
       "MemorySize takes a whole number from 0 to 8796093022207, not"},
      {"zormine rbf train --db data.db --table t --target x --fields y --set MinRegionSize=1e3",
       "The setting MinRegionSize takes a whole number written in digits alone, not \"1e3\"."},
      {"zormine rbf train --db data.db --table t --target x --fields y --set Accuracy=1e400",
       "Accuracy takes a finite number, not"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = scratch_.run(c.arguments + " --out model.res");
    EXPECT_EQ(outcome.status, 1) << c.arguments;
    EXPECT_EQ(lines(outcome.errors), 1U) << c.arguments << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << outcome.errors;
    EXPECT_EQ(scratch_.list(), std::vector<std::string>{"data.db"}) << c.arguments;
  }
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

// An rbf run uses a field named twice once and warns of the repeat; it used the name once without
// a word, the driver having dropped the repeat before the run saw it.
TEST_F(Zormine, RbfWarnsOfAFieldNamedTwice) {
  ASSERT_EQ(scratch_
                .run("sqlite3 data.db 'CREATE TABLE wide(x REAL, z REAL, y REAL);"
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
                     "  WHERE i < 299) INSERT INTO wide"
                     "  SELECT i % 17, i % 5, (i % 17) * 2 + i % 5 FROM n'")
                .status,
            0);
  const Outcome outcome = scratch_.run(
      "zormine rbf train --db data.db --table wide --target y --fields x,z,x --out w.rbf");
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.errors.find("warning: The field \"x\" is named more than once"),
            std::string::npos)
      << outcome.errors;
  const std::string result = scratch_.read("w.rbf");
  EXPECT_NE(result.find("<MiningField name=\"x\" usageType=\"active\""), std::string::npos);
  EXPECT_EQ(result.find("<MiningField name=\"x\"", result.find("<MiningField name=\"x\"") + 1),
            std::string::npos);
}

// An rbf run whose inputs are all dropped is refused in words: it wrote a model of no input,
// which scored every record empty.
TEST_F(Zormine, RbfRefusesARunWithNoInputLeft) {
  ASSERT_EQ(scratch_
                .run("sqlite3 data.db 'CREATE TABLE names(c TEXT, y REAL);"
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
                     "  WHERE i < 89) INSERT INTO names SELECT \"v\" || i, i % 7 FROM n'")
                .status,
            0);
  const Outcome outcome =
      scratch_.run("zormine rbf train --db data.db --table names --target y --out n.rbf");
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.errors.find("too many categories"), std::string::npos) << outcome.errors;
  EXPECT_NE(outcome.errors.find("No input of the RBF run is left"), std::string::npos)
      << outcome.errors;
  EXPECT_EQ(scratch_.list(), std::vector<std::string>{"data.db"});
}

// The rows of an rbf training run's --into keep each value and its type, as the other kinds' do:
// copied from the values that the run played back, a text in a numeric column was NULL, and a
// number in an untyped column that the run takes as categorical became a text.
TEST_F(Zormine, RbfTrainingCopiesTheRowsAsTheTableHoldsThem) {
  ASSERT_EQ(scratch_
                .run("sqlite3 data.db 'CREATE TABLE mixed(id INTEGER, x REAL, u, y REAL);"
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
                     "  WHERE i < 199) INSERT INTO mixed SELECT i,"
                     "  CASE WHEN i % 50 = 0 THEN \"n/a\" ELSE i * 7 % 11 END,"
                     "  CASE i % 4 WHEN 0 THEN \"w\" WHEN 1 THEN 0.25 WHEN 2 THEN \"0012\""
                     "  ELSE i % 3 END, 2 * (i * 7 % 11) + i % 3 FROM n'")
                .status,
            0);
  const Outcome outcome = scratch_.run(
      "zormine rbf train --db data.db --table mixed --target y --fields x,u --out m.rbf --into tr");
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  const Outcome differing = scratch_.run(
      "sqlite3 data.db 'SELECT count(*), sum(t.x IS NOT m.x OR typeof(t.x) <> typeof(m.x)"
      "  OR t.u IS NOT m.u OR typeof(t.u) <> typeof(m.u) OR typeof(t.id) <> \"integer\")"
      "  FROM mixed m JOIN tr t USING(id)'");
  EXPECT_EQ(differing.output, "200|0\n") << differing.errors;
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
