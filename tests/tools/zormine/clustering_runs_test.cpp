// The clustering runs of zormine as a user makes them: the values and names of a table reach the
// model as the table and the command line give them, and clusters have the sizes and the
// statistics of their rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "anacore/data/record_text.h"
#include "engines/neural/neural_engines.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

// Two groups of twenty rows, far apart in x and in c; k is a small number of either group.
constexpr const char* kTables =
    "CREATE TABLE t(x REAL, k REAL, c TEXT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
    "  INSERT INTO t SELECT CASE WHEN i <= 20 THEN i % 3 ELSE 100 + i % 3 END, i % 2,"
    "    CASE WHEN i <= 20 THEN 'a' ELSE 'b' END FROM n;"
    "CREATE TABLE first_empty(x REAL, k REAL, c TEXT);"
    "INSERT INTO first_empty VALUES (NULL, NULL, NULL);"
    "INSERT INTO first_empty SELECT * FROM t;"
    "CREATE TABLE texts(id INTEGER, x TEXT, k REAL, c TEXT);"
    "INSERT INTO texts VALUES (1, 'nan', 0, 'a'), (2, '-nan', 0, 'b'), (3, 'NAN', 1, 'a'),"
    "  (4, NULL, 0, 'b'), (5, '101', 1, 'b');";

class ClusteringRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(scratch_.run(std::string("sqlite3 data.db \"") + kTables + "\"").status, 0);
  }

  // The sizes of the clusters in a result file, in the order of the clusters.
  std::vector<long> clusterSizes(const std::string& file) const {
    const std::string text = scratch_.read(file);
    const std::regex partition(R"re(<Partition name="[^"]*" size="([0-9]+)")re");
    std::vector<long> sizes;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), partition);
         it != std::sregex_iterator(); ++it) {
      sizes.push_back(std::stol((*it)[1]));
    }
    return sizes;
  }

  Outcome train(const std::string& table, const std::string& more) const {
    return scratch_.run("zormine demographic train --db data.db --out model.res --table " + table +
                        " " + more);
  }

  ScratchDirectory scratch_;
};

// A row without any value begins no cluster, and without a working directory later passes count
// every row once, as they do with one.
TEST_F(ClusteringRuns, ClusterSizesAreThoseOfTheData) {
  const struct {
    const char* table;
    const char* more;
  } cases[] = {
      {"t", ""},
      {"t", "--set WorkingDirectory="},
      {"first_empty", ""},
      {"first_empty", "--set WorkingDirectory="},
  };
  for (const auto& c : cases) {
    const Outcome outcome =
        train(c.table, std::string("--fields x,c --set MaxNumberOfPasses=4 ") + c.more);
    ASSERT_EQ(outcome.status, 0) << c.table << c.more << outcome.errors;
    EXPECT_EQ(clusterSizes("model.res"), (std::vector<long>{20, 20})) << c.table << " " << c.more;
  }
}

// Groups far apart at any magnitude that a double holds: the clusters have the sizes that the same
// rows have at scale 1, and the result file holds no infinite or undefined figure. At 1e160 the
// squares of the values once overflowed: every row fell into one cluster with a warning that the
// distance unit came out as 0, and the file held inf and -nan.
TEST_F(ClusteringRuns, ClustersOfScaledRowsAreThoseOfTheRows) {
  for (const char* scale : {"1e-200", "1e160", "1e300"}) {
    ASSERT_EQ(scratch_
                  .run(std::string("sqlite3 data.db 'DROP TABLE IF EXISTS s; CREATE TABLE s AS "
                                   "SELECT x * ") +
                       scale + " AS x, k * " + scale + " AS k, c FROM t'")
                  .status,
              0);
    const Outcome outcome = train("s", "--fields x,k,c --set MaxNumberOfPasses=4");
    ASSERT_EQ(outcome.status, 0) << scale << outcome.errors;
    EXPECT_EQ(outcome.errors, "") << scale;
    EXPECT_EQ(clusterSizes("model.res"), (std::vector<long>{20, 20})) << scale;
    const std::string text = scratch_.read("model.res");
    EXPECT_EQ(text.find("inf"), std::string::npos) << scale;
    EXPECT_EQ(text.find("nan"), std::string::npos) << scale;
  }
}

// Thirty rows of 9e306 in group a and thirty of -8.9e306 in group b: every sum of all the rows
// is a double, but group a's sum is not, and the result once held inf for it with exit status 0.
// The run refuses the field by name and writes nothing.
TEST_F(ClusteringRuns, RefusesAClusterWhoseValuesAddUpBeyondTheDoubles) {
  ASSERT_EQ(scratch_
                .run("sqlite3 data.db 'CREATE TABLE far AS WITH RECURSIVE n(i) AS (SELECT 0 "
                     "UNION ALL SELECT i + 1 FROM n WHERE i < 59) SELECT CASE i % 2 WHEN 0 THEN "
                     "9e306 ELSE -8.9e306 END AS x, CASE i % 2 WHEN 0 THEN \"a\" ELSE \"b\" "
                     "END AS c FROM n'")
                .status,
            0);
  const Outcome outcome = train("far", "--fields x,c");
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.errors.find("The values of the field x, from -8.9e+306 to 9e+306, are too "
                                "large for a number to hold their sum"),
            std::string::npos)
      << outcome.errors;
  const std::vector<std::string> files = scratch_.list();
  EXPECT_EQ(std::count(files.begin(), files.end(), "model.res"), 0);
}

// A category that no model can hold (a control character, U+FFFE, a byte that is no UTF-8) is
// refused with the text, and nothing is written.
TEST_F(ClusteringRuns, RefusesACategoryThatNoModelCanHold) {
  for (const char* odd : {"char(1)", "char(65534)", "CAST(X'\\''FF'\\'' AS TEXT)"}) {
    ASSERT_EQ(scratch_
                  .run(std::string("sqlite3 data.db 'DROP TABLE IF EXISTS odd; CREATE TABLE odd AS "
                                   "SELECT x, CASE WHEN x = 1 THEN ") +
                       odd + " ELSE c END AS c FROM t'")
                  .status,
              0)
        << odd;
    const Outcome outcome = train("odd", "--fields x,c");
    EXPECT_NE(outcome.status, 0) << odd;
    EXPECT_NE(outcome.errors.find("is not UTF-8 or holds a control character"), std::string::npos)
        << outcome.errors;
    const std::vector<std::string> files = scratch_.list();
    EXPECT_EQ(std::count(files.begin(), files.end(), "model.res"), 0) << odd;
  }
}

// The second x is a repeat: it goes with its weight, with a warning, and k and c keep theirs.
TEST_F(ClusteringRuns, ARepeatedNameTakesItsSettingsAlong) {
  const Outcome outcome = train("t", "--fields x,x,k,c --discrete k --set FieldWeights=1,5,2,3");
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.errors.find("warning: The field x is named more than once"), std::string::npos)
      << outcome.errors;
  const std::string model = scratch_.read("model.res");
  EXPECT_NE(model.find(R"(<ClusteringField field="x" fieldWeight="1")"), std::string::npos);
  EXPECT_NE(model.find(R"(<ClusteringField field="k" fieldWeight="2")"), std::string::npos);
  EXPECT_NE(model.find(R"(<ClusteringField field="c" fieldWeight="3")"), std::string::npos);
}

// Where x, the only field that weighs, is constant and c weighs 0, no record of a small table
// gives the cluster that it comes nearest a vote: its best cluster is one whose members hold no x.
// Every row then joins no cluster, and the run says so once; with c weighing too, each joins one.
TEST_F(ClusteringRuns, SaysOnceHowManyRowsJoinNoCluster) {
  ASSERT_EQ(scratch_
                .run("sqlite3 data.db 'CREATE TABLE few(x REAL, c INTEGER);"
                     "INSERT INTO few VALUES (5, 0), (NULL, 2), (5, 4), (NULL, 1)'")
                .status,
            0);
  const struct {
    const char* weights;
    const char* warning;
  } cases[] = {{"1,0", "warning: 4 of the 4 rows join no cluster"}, {"1,1", nullptr}};
  for (const auto& c : cases) {
    ASSERT_EQ(train("few", std::string("--fields x,c --discrete c --set FieldWeights=") + c.weights)
                  .status,
              0)
        << c.weights;
    const Outcome outcome = scratch_.run(
        "zormine demographic apply --db data.db --table few --model model.res --into scored_" +
        std::string(c.weights[2] == '0' ? "zero" : "one"));
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    if (c.warning != nullptr) {
      EXPECT_NE(outcome.errors.find(c.warning), std::string::npos) << outcome.errors;
    } else {
      EXPECT_EQ(outcome.errors.find("join no cluster"), std::string::npos) << outcome.errors;
    }
  }
}

// Texts that read as NaN are missing values: the rows are scored by their other fields, as the
// row whose x is NULL is.
TEST_F(ClusteringRuns, NaNTextsApplyAsMissingValues) {
  ASSERT_EQ(train("t", "--fields x,k,c").status, 0);
  const Outcome outcome = scratch_.run(
      "zormine demographic apply --db data.db --table texts --model model.res --into scored");
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  const Outcome rows =
      scratch_.run("sqlite3 data.db 'SELECT id, cluster IS NOT NULL FROM scored ORDER BY id'");
  EXPECT_EQ(rows.output, "1|1\n2|1\n3|1\n4|1\n5|1\n");
  // Each nan row gets what the row with the same k and c and no x gets.
  const Outcome same = scratch_.run(
      "sqlite3 data.db 'SELECT count(*) FROM scored AS a JOIN texts AS r ON r.id = a.id, "
      "scored AS b JOIN texts AS s ON s.id = b.id WHERE s.x IS NULL AND r.x LIKE \"%nan\" AND "
      "r.k = s.k AND r.c = s.c AND a.cluster = b.cluster AND abs(a.score - b.score) < 1e-12'");
  EXPECT_EQ(same.output, "1\n");  // Row 2, -nan and b with k 0, is row 4's twin.
}

// A map of two units: each group of t is one cluster, whose partition describes its twenty rows
// field by field (x of group a: seven 1s, seven 2s and six 0s, mean 1.05; group b 100.95). The
// statistics survive the conversion of the result file on import, and the imported model scores.
TEST_F(ClusteringRuns, KohonenClustersDescribeTheirRows) {
  const Outcome outcome = scratch_.run(
      "zormine kohonen train --db data.db --table t --fields x,c --set Rows=1 --set Columns=2 "
      "--out map.res");
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  const std::string document = scratch_.path("map.xml");
  ASSERT_EQ(zorNeuralClusterConvertV6XML(scratch_.path("map.res").c_str(), document.c_str()), 0);
  for (const char* file : {"map.res", "map.xml"}) {
    EXPECT_EQ(clusterSizes(file), (std::vector<long>{20, 20})) << file;
    const std::string text = scratch_.read(file);
    const auto a = text.find(R"(mean="1.05")");
    const auto b = text.find(R"(mean="100.95")");
    ASSERT_NE(a, std::string::npos) << file;
    ASSERT_NE(b, std::string::npos) << file;
    // Each cluster's c holds its group's twenty values of one category.
    const auto cOf = [&](std::size_t from) {
      const auto at = text.find(R"(<PartitionFieldStats field="c">)", from);
      const auto array = text.find("<Array", at);
      const auto begin = text.find('>', array) + 1;
      return text.substr(begin, text.find("</Array>", begin) - begin);
    };
    // The frequencies stop at the last value that occurs.
    const std::set<std::string> counts{cOf(a), cOf(b)};
    EXPECT_TRUE(counts == std::set<std::string>({"20", "0 20"}) ||
                counts == std::set<std::string>({"20 0", "0 20"}))
        << *counts.begin() << " | " << *counts.rbegin();
  }
  const std::string text = scratch_.read("map.xml");
  const ZORDMemData data{text.data(), text.size(), 0};
  const ZORLangContext context;
  void* handle = nullptr;
  ASSERT_EQ(zorNeuralClusterApply_openL(&data, "", &context, &handle), 0);
  std::string record;
  zorRecordDataNum(record, "x", 101.0);
  zorRecordDataStr(record, "c", "b");
  ZORModelAssignedCluster* result = nullptr;
  EXPECT_EQ(zorNeuralClusterApply_fetch(handle, record.c_str(), &result), 0);
  ASSERT_NE(result, nullptr);
  // Group b's unit is the one whose cluster comes second in the document when b's mean does.
  const bool bSecond = text.find(R"(mean="100.95")") > text.find(R"(mean="1.05")");
  EXPECT_EQ(result->clusId1, bSecond ? 1 : 0);
  zorNeuralClusterApply_close(handle);
}

}  // namespace
}  // namespace zor::test
