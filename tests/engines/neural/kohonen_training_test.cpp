// The Kohonen-map run: what it refuses rather than train a map whose figures are no finite numbers.
#include <gtest/gtest.h>

#include "anacore/messages/message_service.h"
#include "engines/neural/training/kohonen_run.h"
#include "support/memory_table.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

// Rows of x and y in [0, 1], times the scale.
MemoryTable points(double scale, int count = 40) {
  std::vector<Row> rows;
  rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    rows.push_back({(i * 37 % 41) / 40.0 * scale, (i * 13 % 43) / 42.0 * scale});
  }
  return MemoryTable({{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kContinuous}},
                     std::move(rows));
}

class KohonenTraining : public ::testing::Test {
 protected:
  // The codes of initParameters, train and finalPass, as far as each is done.
  std::vector<ReturnCode> run(double scale, long normalize, const std::string& options = "",
                              int rows = 40) {
    MemoryTable table = points(scale, rows);
    ZORNeuralClusteringParameters p;
    p.pcvDataSourceInput = &table;
    p.pcvActiveFields = {"x", "y"};
    p.pcvStatisticsFields = {"x", "y"};
    p.cvMaxNumberOfClusters = 4;
    p.cvNormalizeData = normalize;
    p.pcvOptions = options;
    p.pcvResultFile = scratch.path("map.res");
    ZORRClusterRun map(p);
    std::vector<ReturnCode> codes{map.initParameters()};
    if (codes.back() == kDone) codes.push_back(map.train());
    if (codes.back() == kDone) codes.push_back(map.finalPass());
    return codes;
  }
  bool resultIsFinite() const {
    const std::string result = scratch.read("map.res");
    return result.find("inf") == std::string::npos && result.find("nan") == std::string::npos;
  }

  ScratchDirectory scratch;
  ZORMsg messages;
  ZORMsg::Scope scope{messages};
};

// Without normalisation the map measures the raw values. Over 2 inputs their squared distances
// stay finite within sqrt(DBL_MAX / 16) = 3.35e153 of 0: up to there the run trains a map of finite
// figures (at 3e153 the sum of the scores of 400 rows once made its quantisation error infinite);
// beyond it the run is refused, naming the field.
TEST_F(KohonenTraining, MapWithoutNormalisationTrainsWithinItsRoomAndRefusesBeyond) {
  ASSERT_EQ(run(3e153, 0, "", 400), (std::vector<ReturnCode>(3, kDone)))
      << messages.pending().text();
  EXPECT_TRUE(resultIsFinite());
  EXPECT_EQ(run(3.4e153, 0), (std::vector<ReturnCode>{kDone, kError}));
  EXPECT_EQ(messages.pending().number, 4460);
  EXPECT_EQ(messages.pending().tokens, (Tokens{"x", "3.4e+153", "3.351951982485649e+153", "2"}));
  // A normalised map holds its inputs to [0, 1] and trains on them.
  ASSERT_EQ(run(1e300, 1), (std::vector<ReturnCode>(3, kDone))) << messages.pending().text();
  EXPECT_TRUE(resultIsFinite());
}

// Rows whose inputs differ by less than sqrt(DBL_MIN) = 1.49e-154 have squared distances that
// round to 0: every row once went to one unit. Such a run is refused, naming the widest input.
TEST_F(KohonenTraining, MapWithoutNormalisationRefusesRowsTooCloseToTellApart) {
  ASSERT_EQ(run(1e-150, 0), (std::vector<ReturnCode>(3, kDone))) << messages.pending().text();
  EXPECT_TRUE(resultIsFinite());
  EXPECT_EQ(run(1e-200, 0), (std::vector<ReturnCode>{kDone, kError}));
  EXPECT_EQ(messages.pending().number, 4462);
  EXPECT_EQ(messages.pending().tokens.at(0), "x");
  ASSERT_EQ(run(1e-200, 1), (std::vector<ReturnCode>(3, kDone))) << messages.pending().text();
}

// A width or a learning rate that leaves the units no finite weights is refused; the narrowest
// width that is a number still pulls the winner by the whole rate.
TEST_F(KohonenTraining, RefusesOptionsThatLeaveTheUnitsNoFiniteWeights) {
  for (const char* options :
       {"-sigma inf", "-sigma nan", "-winner inf", "-winner nan", "-winner 100", "-winner 1.01"}) {
    EXPECT_EQ(run(1.0, 1, options), (std::vector<ReturnCode>{kError})) << options;
    EXPECT_EQ(messages.pending().number, 4461) << options;
    EXPECT_EQ(messages.pending().tokens.at(0),
              std::string(options).substr(0, std::string(options).find(' ')))
        << options;
  }
  for (const char* options : {"-sigma 1e-300", "-sigma 1e308", "-winner 1", "-winner 1e-300"}) {
    EXPECT_EQ(run(1.0, 1, options), (std::vector<ReturnCode>(3, kDone))) << options;
    EXPECT_TRUE(resultIsFinite()) << options;
  }
}

}  // namespace
}  // namespace zor::test
