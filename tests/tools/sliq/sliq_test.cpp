// The tree training tool: its exit statuses and usage text, and that a run from a parameter file
// is zormine's run with the same arguments, the command line's options having the last word.
#include <gtest/gtest.h>

#include "support/scratch_directory.h"

namespace zor {
namespace {

constexpr int kNoParameterFile = 255;  // -1 as an exit status.
constexpr int kFailed = 254;           // -2.
constexpr const char* kUsage = "sliq usage:\n\n    sliq -par <parfile>\n\n";

TEST(Sliq, EndsWithTheStatusOfTheToolsConventions) {
  test::ScratchDirectory dir;
  const auto none = dir.run("sliq");
  EXPECT_EQ(none.status, kNoParameterFile);
  EXPECT_NE(none.errors.find(kUsage), std::string::npos) << none.errors;
  EXPECT_EQ(dir.run("sliq -growthSize 3 -par").status, kNoParameterFile);

  const auto help = dir.run("sliq -par missing -help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output, kUsage);

  dir.write("regression", "regression train --db data.db --table t --target y --fields x");
  const struct {
    const char* command;
    const char* shown;
  } failures[] = {
      {"sliq -par p -nonsense", "-nonsense"},
      {"sliq -par missing", "missing"},
      {"sliq -par regression", "no tree run"},
  };
  for (const auto& failure : failures) {
    const auto outcome = dir.run(failure.command);
    EXPECT_EQ(outcome.status, kFailed) << failure.command;
    EXPECT_NE(outcome.errors.find(failure.shown), std::string::npos)
        << failure.command << ": " << outcome.errors;
  }
}

// The part of a result file from the pruned tree's label on: the result section before it names
// the run's settings, which differ in their order of words.
std::string prunedTree(const std::string& file) {
  const auto at = file.find("ZORSLIQLABEL___  pruned.tree");
  return at == std::string::npos ? "" : file.substr(file.find("\nmode ", at));
}

TEST(Sliq, RunsTheParameterFilesTreeRun) {
  test::ScratchDirectory dir;
  ASSERT_EQ(dir.run("sqlite3 data.db \"CREATE TABLE t (x REAL, class TEXT); INSERT INTO t VALUES "
                    "(1,'a'),(2,'a'),(3,'a'),(4,'b'),(5,'b'),(6,'b'),(7,'b'),(8,'b');\"")
                .status,
            0);
  const std::string arguments = "tree train --db data.db --table t --target class --fields x";
  // The file's --options first, then the command line's: the prune factor of 0.5 wins, and the
  // split x < 3.5 stays.
  dir.write("params",
            arguments + "\n  --out sliq.res\n--options \"-pruneFactor 2 -growthSize 2\"\n");
  const auto run = dir.run("sliq -pruneFactor 0.5 -par params");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(dir.run("zormine " + arguments +
                    " --out zormine.res --options '-growthSize 2 -pruneFactor 0.5'")
                .status,
            0);
  const std::string tree = prunedTree(dir.read("sliq.res"));
  EXPECT_NE(tree.find("x\n < 3.5\n"), std::string::npos) << tree;
  EXPECT_EQ(tree, prunedTree(dir.read("zormine.res")));
}

}  // namespace
}  // namespace zor
