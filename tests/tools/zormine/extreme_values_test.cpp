// Runs of every kind on values near the largest double: each refuses the field in one line that
// names it and writes nothing, or writes a result without inf or nan that its apply run reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace zor::test {
namespace {

// apart: 60 rows of small x, but for two of 1.7e308 and two of -1.7e308 taken in turn, so that
// the sum of all is a double and that of either pair is not. clusters: the sum of all is a double
// and so is each bucket's, but not that of the three large ones, which a map of two units puts
// together. top: one value of 1.7e308 beside small ones.
constexpr const char* kTables =
    "CREATE TABLE apart(x REAL, c TEXT, k TEXT, y REAL);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
    "  INSERT INTO apart SELECT CASE i WHEN 5 THEN 1.7e308 WHEN 11 THEN -1.7e308"
    "    WHEN 17 THEN 1.7e308 WHEN 23 THEN -1.7e308 ELSE i % 9 + 0.5 END,"
    "    char(97 + i % 2), char(112 + i / 3 % 2), i % 7 + 0.5 FROM n;"
    "CREATE TABLE clusters(x REAL, c TEXT, k TEXT);"
    "INSERT INTO clusters VALUES (-8e307, 'a', 'p'), (-8e307, 'b', 'q'), (0, 'a', 'p'),"
    "  (1, 'b', 'q'), (2, 'a', 'p'), (5.5e307, 'b', 'q'), (6.1e307, 'a', 'p'),"
    "  (6.6e307, 'b', 'q');"
    "CREATE TABLE top(x REAL, c TEXT);"
    "INSERT INTO top VALUES (0, 'a'), (1.7e308, 'b'), (1, 'a'), (2, 'b');";

class ExtremeValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(scratch_.run(std::string("sqlite3 data.db \"") + kTables + "\"").status, 0);
  }

  ScratchDirectory scratch_;
};

// The sums of the pairs, or of the cluster, were written as inf with exit status 0 by the map and
// the network, whose checks of their inputs pass such values, and the import and zormine's apply
// then refused the result. A supplementary field, which no check of the inputs looks at, too.
TEST_F(ExtremeValues, EveryKindRefusesAFieldWhoseSumsNoNumberHolds) {
  const std::string sums = "too large for the result to hold their statistics";
  const struct {
    const char* run;
    const char* says;
  } cases[] = {
      {"kohonen train --table apart --fields x,c",
       "The values of the field x lie from -1.7e+308 to 1.7e+308, too large"},
      {"kohonen train --table apart --fields c,x --set SupplementaryFields=x", sums.c_str()},
      {"kohonen train --table apart --fields x,c --set OutlierTreatment=MissingValues",
       sums.c_str()},
      {"kohonen train --table clusters --fields x --set Rows=1 --set Columns=2",
       "The values of the field x in the cluster "},
      {"neural train --table apart --fields x,c --target k", sums.c_str()},
      {"neural train --table apart --fields x --target k --set NormalizeData=0", sums.c_str()},
      {"kohonen train --table apart --fields x --set NormalizeData=0", "field x"},
      {"demographic train --table apart --fields x,c", "field x"},
      {"tree train --table apart --fields x,c --target k", "field x"},
      {"rbf train --table apart --fields x,c --target y", "field \"x\""},
      {"regression train --table apart --fields x --target y", "x"},
  };
  for (const auto& c : cases) {
    const Outcome outcome =
        scratch_.run(std::string("zormine ") + c.run + " --db data.db --out model.res");
    EXPECT_NE(outcome.status, 0) << c.run;
    EXPECT_TRUE(outcome.errors.starts_with("zormine: ")) << c.run << ": " << outcome.errors;
    EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << c.run << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << c.run << ": " << outcome.errors;
    EXPECT_EQ(scratch_.list(), std::vector<std::string>{"data.db"}) << c.run;
  }
}

// The buckets placed over values that reach 1.7e308 ended at inf, which the import refuses.
TEST_F(ExtremeValues, BucketsOverTheLargestValuesEndWithinTheDoubles) {
  for (const char* kind : {"kohonen", "demographic"}) {
    const std::string common = std::string("zormine ") + kind + " ";
    const Outcome trained =
        scratch_.run(common + "train --db data.db --table top --fields x,c --out model.res");
    ASSERT_EQ(trained.status, 0) << kind << ": " << trained.errors;
    const std::string result = scratch_.read("model.res");
    EXPECT_EQ(result.find("inf"), std::string::npos) << kind << ": " << result;
    EXPECT_EQ(result.find("nan"), std::string::npos) << kind;
    const Outcome applied = scratch_.run(
        common + "apply --db data.db --table top --fields x,c --model model.res --into " + kind);
    EXPECT_EQ(applied.status, 0) << kind << ": " << applied.errors;
  }
}

// A map applied to rows whose sums no number holds scores them, as it did when it wrote inf into
// a scratch result that nobody read; an application that keeps its result with --out is refused
// as a training run is.
TEST_F(ExtremeValues, AMapScoresSuchRowsAndKeepsNoResultOfThem) {
  ASSERT_EQ(
      scratch_.run("zormine kohonen train --db data.db --table top --fields x,c --out map.res")
          .status,
      0);
  const std::string apply =
      "zormine kohonen apply --db data.db --table apart --fields x,c --model map.res ";
  const Outcome scored = scratch_.run(apply + "--into scored");
  EXPECT_EQ(scored.status, 0) << scored.errors;
  EXPECT_EQ(scratch_.run("sqlite3 data.db 'SELECT count(*) FROM scored'").output, "60\n");
  const Outcome kept = scratch_.run(apply + "--into kept --out applied.res");
  EXPECT_NE(kept.status, 0);
  EXPECT_NE(kept.errors.find("too large for the result to hold their statistics"),
            std::string::npos)
      << kept.errors;
  EXPECT_EQ(scratch_.list(), (std::vector<std::string>{"data.db", "map.res"}));
}

}  // namespace
}  // namespace zor::test
