// Connections of their own on several threads at once, each importing models of all seven kinds
// through orx_sqlite and scoring a table with them, some statements failing on purpose: every
// thread must print what the same work prints when it runs alone. The models are trained here by
// zormine, apart from the neural prediction, which comes from a version-6 result file.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sql/connection.h"

namespace {

using zor::test::Connection;
using zor::test::quoted;
namespace fs = std::filesystem;

// The table that the models are trained on and that each connection scores: the class is "a"
// exactly when x > y, the value grows with x and y, and the colour takes three turns.
constexpr const char* kRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
    "SELECT i AS id, (i * 37 % 101) / 10.0 AS x, (i * 61 % 103) / 10.0 AS y, "
    "CASE i % 3 WHEN 0 THEN 'red' WHEN 1 THEN 'green' ELSE 'blue' END AS colour, "
    "CASE WHEN (i * 37 % 101) > (i * 61 % 103) THEN 'a' ELSE 'b' END AS class, "
    "3 * (i * 37 % 101) / 10.0 + (i * 61 % 103) / 20.0 + 5 AS value FROM n";

class ThreadedConnections : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(fs::temp_directory_path() / ("threaded." + std::to_string(getpid())));
    fs::create_directories(*folder_);
    // The engines log their errors in the temporary folder: keep that one here too.
    setenv("TMPDIR", folder_->c_str(), 1);
    const fs::path data = *folder_ / "rows.db";
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(data.c_str(), &db), SQLITE_OK);
      const std::string create = std::string("CREATE TABLE rows AS ") + kRows;
      EXPECT_EQ(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    const std::string common = std::string(ZOR_ZORMINE) + " %s train --db " + data.string() +
                               " --table rows --out " + folder_->string() + "/%s.res %s";
    const std::pair<const char*, const char*> runs[] = {
        {"tree", "--target class --fields x,colour"},
        {"regression", "--target value --fields x,y"},
        {"rbf",
         "--target value --fields x,y --set MaxNumberOfPasses=3 --set InSample=2 --set "
         "OutOfSample=1"},
        {"demographic", "--fields x,colour"},
        {"neural", "--target class --fields x,y,colour --set MaxNumberOfPasses=20"},
        {"kohonen", "--fields x,y --set Rows=2 --set Columns=2"},
    };
    for (const auto& [kind, arguments] : runs) {
      std::vector<char> line(common.size() + 200);
      std::snprintf(line.data(), line.size(), common.c_str(), kind, kind, arguments);
      const std::string quiet = std::string(line.data()) + " >/dev/null 2>&1";
      const int status = std::system(quiet.c_str());
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << line.data();
    }
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*folder_, ignored);
    delete folder_;
  }

  // What one connection does: imports the seven models, scores the table with each, and runs
  // statements that must fail: a document that is no model, an image that is no image, and
  // models given to functions of another family.
  static std::string work() {
    Connection connection;
    if (!connection.loadError().empty()) return "load: " + connection.loadError();
    const std::string at = folder_->string() + "/";
    std::string printed = connection.run(std::string("CREATE TABLE rows AS ") + kRows + ";" +
                                         "CREATE TABLE models(kind TEXT, image BLOB);");
    printed += connection.run(
        "INSERT INTO models VALUES"
        "('tree', impClassifFile(" +
        quoted(at + "tree.res") +
        ")),"
        "('neural', impClassifFile(" +
        quoted(at + "neural.res") +
        ")),"
        "('regression', impRegressFile(" +
        quoted(at + "regression.res") +
        ")),"
        "('rbf', impRegressFile(" +
        quoted(at + "rbf.res") +
        ")),"
        "('prediction', impRegressFile(" +
        quoted(ZOR_SOURCE_DIR "/tests/sql/neural_prediction.res") +
        ")),"
        "('demographic', impClusterFile(" +
        quoted(at + "demographic.res") +
        ")),"
        "('kohonen', impClusterFile(" +
        quoted(at + "kohonen.res") +
        "));"
        "SELECT kind, length(image) > 0 FROM models ORDER BY kind;");
    const std::string record =
        "DM_applData('x', r.x) || DM_applData('y', r.y) || DM_applData('colour', r.colour)";
    const auto score = [&](const char* function, const char* kind,
                           const std::string& row = std::string()) {
      return connection.run(
          std::string("SELECT r.id, ") + function + "(m.image, " + (row.empty() ? record : row) +
          ") FROM rows AS r, models AS m WHERE m.kind = '" + kind + "' ORDER BY r.id;");
    };
    printed += score("applyClassifMdl", "tree");
    printed += score("applyClassifMdl", "neural");
    printed += score("applyRegressMdl", "regression");
    printed += score("applyRegressMdl", "rbf");
    printed += score("applyRegressMdl", "prediction", "DM_applData('X', r.x)");
    printed += score("applyClusterMdl", "demographic");
    printed += score("applyClusterMdl", "kohonen");
    // These fail.
    printed += connection.run("SELECT impClassifModel('<PMML version=\"1.1\"><Header/>');");
    printed += connection.run("SELECT applyRegressMdl(x'00010203040506070809', 'x');");
    printed += score("applyRegressMdl", "tree");
    printed += score("applyClassifMdl", "kohonen");
    printed += score("applyClusterMdl", "rbf");
    printed += connection.run("SELECT impClusterFile(" + quoted(at + "tree.res") + ");");
    // Records that are cut short fail on the first row. One whose text ends at once, at a zero
    // byte, has no values: each row is scored with all of them missing.
    printed += score("applyClassifMdl", "tree", "'<field name=\"x\">' || r.x");
    printed += score("applyRegressMdl", "rbf", "'<field name=\"x\">' || r.x");
    printed += score("applyClusterMdl", "kohonen", "x'00ff' || r.x");
    printed += score("applyRegressMdl", "prediction", "'<field name=\"X\"' || r.x || '/>'");
    // And the connection still scores afterwards.
    printed += score("applyClusterMdl", "demographic");
    return printed;
  }

  static fs::path* folder_;
};

fs::path* ThreadedConnections::folder_ = nullptr;

TEST_F(ThreadedConnections, EachThreadGetsWhatItGetsAlone) {
  const std::string alone = work();
  ASSERT_EQ(alone.find("load:"), std::string::npos) << alone;
  // The work imports seven models, scores the 60 rows with each (the demographic model twice,
  // the Kohonen map also with empty records), and the nine statements meant to fail fail, each
  // for its own reason.
  std::vector<std::string> states;
  int scored = 0;
  for (std::size_t at = 0, end = 0; at < alone.size(); at = end + 1) {
    end = alone.find('\n', at);
    const std::string line = alone.substr(at, end - at);
    if (line.starts_with("error: SQLSTATE ")) states.push_back(line.substr(16, 5));
    scored += line.find("|<") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(scored, 9 * 60);
  EXPECT_EQ(states, (std::vector<std::string>{"38904", "38914", "38903", "38902", "38901", "38901",
                                              "38900", "38900", "38900"}))
      << alone;
  EXPECT_NE(alone.find("demographic|1\nkohonen|1\nneural|1\nprediction|1\nrbf|1\n"
                       "regression|1\ntree|1\n"),
            std::string::npos)
      << alone;
  // The value is 3x + y/2 + 5 exactly, so the regression finds it: for the first row, x = 3.7
  // and y = 6.1 give 19.15.
  EXPECT_NE(alone.find("1|<predVal>19.15</predVal>\n"), std::string::npos) << alone;

  constexpr int kThreads = 6;
  constexpr int kRounds = 2;
  std::vector<std::vector<std::string>> printed(kThreads);
  {
    std::vector<std::jthread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&printed, t] {
        for (int round = 0; round < kRounds; ++round) printed[t].push_back(work());
      });
    }
  }
  for (int t = 0; t < kThreads; ++t) {
    for (int round = 0; round < kRounds; ++round) {
      EXPECT_EQ(printed[t][round], alone) << "thread " << t << ", round " << round;
    }
  }
}

}  // namespace
