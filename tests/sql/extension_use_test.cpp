// What the host may rely on besides the results: scoring a model of each of the seven kinds
// through orx_sqlite (import, apply, the accessors of its result, the questions about the model,
// and statements that fail) writes nothing to standard output, and the extension loads and scores
// the same again in a new connection after the last one that had it was closed.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sql/connection.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

// A model of one kind, from a seed of the scoring fuzz target (a byte that chooses the engine,
// the record, a zero byte and the document), and the functions of its family.
struct Kind {
  const char* seed;
  const char* import;
  const char* apply;
  const char* modelName;
  std::vector<const char*> accessors;
};

const std::vector<const char*> kClassAccessors = {"getPredClass", "getClassifConf"};
const std::vector<const char*> kValueAccessors = {"getPredValue", "getUpperQuant", "getLowerQuant",
                                                  "getRegionId"};
const std::vector<const char*> kClusterAccessors = {
    "getClusterId", "getClusterScore", "getClusterId2", "getClusterScore2", "getClusterConf"};

const Kind kKinds[] = {
    {"trained-tree", "impClassifModel", "applyClassifMdl", "getClassifModelName", kClassAccessors},
    {"trained-neural-classification", "impClassifModel", "applyClassifMdl", "getClassifModelName",
     kClassAccessors},
    {"trained-regression", "impRegressModel", "applyRegressMdl", "getRegressModelName",
     kValueAccessors},
    {"trained-rbf", "impRegressModel", "applyRegressMdl", "getRegressModelName", kValueAccessors},
    {"trained-neural-prediction", "impRegressModel", "applyRegressMdl", "getRegressModelName",
     kValueAccessors},
    {"trained-demographic", "impClusterModel", "applyClusterMdl", "getClusterModelType",
     kClusterAccessors},
    {"trained-kohonen", "impClusterModel", "applyClusterMdl", "getClusterModelName",
     kClusterAccessors},
};

std::string seedBytes(const char* seed) {
  std::ostringstream bytes;
  bytes << std::ifstream(std::string(ZOR_SOURCE_DIR "/fuzz/seeds/open_and_score/") + seed,
                         std::ios::binary)
               .rdbuf();
  return bytes.str();
}

// The same work each time: every model imported, applied to its record, its result taken apart
// and the model asked for its name; then old result files and statements that fail.
std::string scoreEveryKind(Connection& connection) {
  if (!connection.loadError().empty()) return "load: " + connection.loadError();
  std::string printed = connection.run("CREATE TABLE models(kind TEXT, image BLOB);");
  for (const Kind& kind : kKinds) {
    const std::string bytes = seedBytes(kind.seed).substr(1);
    const std::size_t end = bytes.find('\0');
    const std::string record = quoted(bytes.substr(0, end));
    const std::string image = "(SELECT image FROM models WHERE kind = " + quoted(kind.seed) + ")";
    const std::string result =
        std::string(kind.apply).append("(").append(image).append(", ").append(record).append(")");
    std::string query = "SELECT " + result;
    query.append(", ").append(kind.modelName).append("(").append(image).append(")");
    for (const char* accessor : kind.accessors) {
      query.append(", ").append(accessor).append("(").append(result).append(")");
    }
    printed +=
        connection.run("INSERT INTO models VALUES (" + quoted(kind.seed) + ", " + kind.import +
                       "(" + quoted(bytes.substr(end + 1)) + "));" + query + ";");
  }
  printed += connection.run(
      "SELECT applyClassifMdl(impClassifFile(" + quoted(ZOR_SOURCE_DIR "/examples/risk-tree.v6") +
      "), '<field name=\"AGE\">22</field>'), getPredValue(applyRegressMdl(impRegressFile(" +
      quoted(ZOR_SOURCE_DIR "/tests/sql/neural_prediction.res") +
      "), '<field name=\"X\">10</field>'));");
  printed += connection.run("SELECT impRegressModel('<PMML');");
  printed += connection.run("SELECT applyClusterMdl(x'00', 'x');");
  printed += connection.run(
      "SELECT applyClassifMdl(image, '<field name=\"x\">') FROM models WHERE kind = "
      "'trained-tree';");
  return printed;
}

// Standard output, sent to a file for as long as this lives.
class CapturedOutput {
 public:
  explicit CapturedOutput(const std::string& path)
      : file_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
    std::cout.flush();
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(file_, STDOUT_FILENO);
  }
  ~CapturedOutput() {
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(file_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

 private:
  int file_;
  int saved_ = -1;
};

class ExtensionUse : public testing::Test {
 protected:
  // The error log of the libraries goes to the temporary folder, the test's own for its length.
  void SetUp() override { setenv("TMPDIR", scratch_.path().c_str(), 1); }
  void TearDown() override {
    if (outer_.empty()) unsetenv("TMPDIR");
    if (!outer_.empty()) setenv("TMPDIR", outer_.c_str(), 1);
  }

  const std::string outer_ = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
  ScratchDirectory scratch_;
};

TEST_F(ExtensionUse, ScoringWritesNothingToStandardOutput) {
  std::string printed;
  {
    const CapturedOutput captured(scratch_.path("stdout"));
    Connection connection;
    printed = scoreEveryKind(connection);
  }
  EXPECT_EQ(scratch_.read("stdout"), "");
  // The work was done: each kind scored, and the three failures were reported to SQLite.
  EXPECT_EQ(printed.find("load:"), std::string::npos) << printed;
  EXPECT_EQ(std::ranges::count(printed, '\n'), 7 + 1 + 3) << printed;
  EXPECT_NE(printed.find("error: SQLSTATE 38904"), std::string::npos) << printed;
  EXPECT_NE(printed.find("error: SQLSTATE 38914"), std::string::npos) << printed;
  EXPECT_NE(printed.find("|distributionBased|"), std::string::npos) << printed;
  // The old neural prediction file gives 166.212 for X = 10, as tests/sql/neural_prediction.sql
  // works out.
  EXPECT_NE(printed.find("<ClassID>high</ClassID><Confidence>0.75</Confidence>|166.21"),
            std::string::npos)
      << printed;
}

TEST_F(ExtensionUse, LoadsAgainOnceTheLastConnectionIsClosed) {
  std::string first;
  {
    Connection connection;
    first = scoreEveryKind(connection);
  }
  ASSERT_EQ(first.find("load:"), std::string::npos) << first;
  // Whether the extension has really gone depends on the loader; it is loaded again either way.
  void* stillLoaded = dlopen(ZOR_ORX_SQLITE, RTLD_NOW | RTLD_NOLOAD);
  RecordProperty("unloaded", stillLoaded == nullptr ? "yes" : "no");
  if (stillLoaded != nullptr) dlclose(stillLoaded);
  Connection again;
  EXPECT_EQ(scoreEveryKind(again), first);
}

}  // namespace
}  // namespace zor::test
