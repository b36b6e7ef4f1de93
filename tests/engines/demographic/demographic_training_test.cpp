#include <gtest/gtest.h>

#include "engines/demographic/training/best_records.h"
#include "engines/demographic/training/demographic_run.h"
#include "engines/demographic/training/statistics_helpers.h"
#include "support/scratch_directory.h"

#include <cmath>
#include <fstream>
#include "support/memory_table.h"

namespace zor {
namespace {

using test::MemoryTable;

TEST(BestRecords, KeepsTheFiveBestAndPutsNewTiesFirst) {
  ZORCategoricalField label("label");
  const CategoricalFieldList fields{&label};
  ZORSBestRecords best;
  for (const auto& [score, text] : std::vector<std::pair<double, std::string>>{
           {10, "a"}, {9, "b"}, {8, "c"}, {9, "d"}, {1, "e"}, {0.5, "f"}, {7, "g"}}) {
    label.setValue(text);
    best.addRecord(score, fields, {}, {});
  }
  std::string order;
  for (const auto& record : best.records()) order += *record.catValues[0];
  // f, the lowest, was dropped; g replaced e, then the lowest.
  EXPECT_EQ(order, "adbcg");
}

// Two groups far apart in both fields; the second name of x is a repeat whose weight must go
// with it, so that y keeps its own.
TEST(DemographicTraining, SeparatesGroupsAndDropsRepeatedNamesWithTheirSettings) {
  std::vector<test::Row> rows;
  rows.reserve(12);
  for (int i = 0; i < 6; ++i) rows.push_back({double(i % 3), std::string("a")});
  for (int i = 0; i < 6; ++i) rows.push_back({100.0 + i % 3, std::string("b")});
  MemoryTable table({{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kCategorical}}, rows);
  ZORDemoClusteringParameters p;
  p.pcvDataSourceInput = &table;
  p.pcvWorkingDirectory = ZORUFile::getTempDirectory();
  p.pcvActiveFields = {"x", "x", "y"};
  p.pcvStatisticsFields = {"x", "y"};
  p.pcvFieldWeights = {1.0, 5.0, 2.0};
  ReturnCode code = kDone;
  ZORSSegmentationModel model(p, code);
  EXPECT_EQ(code, 1);  // The warning of the repeated name.
  ASSERT_EQ(model.catWeights().size(), 1u);
  EXPECT_EQ(model.catWeights()[0], 2.0);
  EXPECT_EQ(model.contWeights()[0], 1.0);

  ASSERT_EQ(model.beginPass(), kDone);
  ASSERT_EQ(model.buildFirstSegment(), kDone);
  ZORDataInput& input = *model.miningInput();
  for (int pass = 0; pass < 3; ++pass) {
    if (pass > 0) {
      ASSERT_EQ(model.beginPass(), kDone);
    }
    int newSegment = 0;
    while (input.getNextRecord()) ASSERT_GE(model.processOneRecord(1, newSegment), 0);
    double S = 0, T = 0, c = 0;
    model.calculateCondorcetOfModel(S, T, c);
  }
  model.dropEmptySegments();
  ASSERT_EQ(model.segments().size(), 2u);
  // Every record is counted once, however many passes were made.
  EXPECT_EQ(model.segments()[0]->ivNumberOfMembers, 6);
  EXPECT_EQ(model.segments()[1]->ivNumberOfMembers, 6);
  EXPECT_EQ(model.segments()[0]->ivCatDistributions[0].getFrequency(0), 6);
  EXPECT_EQ(model.segments()[1]->ivCatDistributions[0].getFrequency(1), 6);
}

// Mean 50 and (sample) standard deviation 10 from 50 ± √50, valid limits 0 and 100, ten buckets:
// the range narrows to [30, 70], 40/10 = 4 rounds to the width 5 (log10 4 lies between log10 2
// and log10 5), the limits run from 30 to 30 + 10·5 = 80, and the buckets above 70 go: eight.
TEST(StatisticsHelpers, ComputesRoundDefaultLimits) {
  ZORContinuousStatistics stats(10, 0.0, 100.0);
  stats.update(50.0 - std::sqrt(50.0));
  stats.update(50.0 + std::sqrt(50.0));
  double lower = 0.0, upper = 0.0;
  computeContinuousDefaults(stats, lower, upper);
  EXPECT_NEAR(lower, 30.0, 1e-12);
  EXPECT_NEAR(upper, 70.0, 1e-12);
  EXPECT_EQ(stats.getNumberOfHistoBuckets(), 8);
  // Without spread the valid limits stay.
  ZORContinuousStatistics flat(10, 0.0, 100.0);
  flat.update(5.0);
  computeContinuousDefaults(flat, lower, upper);
  EXPECT_EQ(lower, 0.0);
  EXPECT_EQ(upper, 100.0);
  EXPECT_EQ(flat.getNumberOfHistoBuckets(), 10);
}

TEST(StatisticsHelpers, CopyRangesAndStatisticsFromTheFieldOfTheSameName) {
  ZORCategoricalField other("other"), colour("colour");
  colour.setValueRange({"red", "blue"});
  colour.discreteStatistics() = ZORDiscreteStatistics({2, 5});
  const CategoricalFieldList cats{&other, &colour};
  ZORCategoricalField rangeOnly("colour"), both("colour"), unknown("size");
  setCatStatistics(rangeOnly, cats, false);
  setCatStatistics(both, cats, true);
  setCatStatistics(unknown, cats, true);
  EXPECT_EQ(rangeOnly.getCategoryRange(), (std::vector<std::string>{"red", "blue"}));
  EXPECT_EQ(rangeOnly.discreteStatistics().getSumOfFrequencies(), 0);
  EXPECT_EQ(both.discreteStatistics().getFrequency(1), 5);
  EXPECT_TRUE(unknown.getCategoryRange().empty());

  ZORNumericField age("age", ZOR_FieldType::kDiscreteNumeric);
  age.setValueRange({1.0, 4.0});
  age.discreteStatistics() = ZORDiscreteStatistics({3, 1});
  ZORNumericField ageTarget("age", ZOR_FieldType::kDiscreteNumeric);
  setNumStatistics(ageTarget, {&age}, true);
  EXPECT_EQ(ageTarget.getNumericRange(), (std::vector{1.0, 4.0}));
  EXPECT_EQ(ageTarget.discreteStatistics().getFrequency(0), 3);

  ZORNumericField x("x", ZOR_FieldType::kContinuous);
  x.continuousStatistics() = ZORContinuousStatistics(4, 0.0, 8.0);
  x.continuousStatistics().update(1.0);
  ZORNumericField shape("x", ZOR_FieldType::kContinuous), whole("x", ZOR_FieldType::kContinuous);
  setContStatistics(shape, {&x}, false);
  setContStatistics(whole, {&x}, true);
  EXPECT_EQ(std::vector(shape.continuousStatistics().getLimits().begin(),
                        shape.continuousStatistics().getLimits().end()),
            (std::vector{0.0, 2.0, 4.0, 6.0, 8.0}));
  EXPECT_EQ(shape.continuousStatistics().getNumberOfValues(), 0);
  EXPECT_EQ(whole.continuousStatistics().getNumberOfValues(), 1);
}

// A result of two clusters over C (A, B): A=3 B=1 and A=1 B=3.
void writeTwoClusterResult(const std::string& path) {
  ZORCategoricalField c("C");
  c.setValueRange({"A", "B"});
  c.discreteStatistics() = ZORDiscreteStatistics({4, 4});
  ZORDClusteringResult result(ZORV6ResultKind::kDemographicClustering, "two", path);
  result.initialize({}, {&c}, {}, {0});
  result.clusters().emplace_back("0", 4, std::vector<ZORContinuousStatistics>{},
                                 std::vector{ZORDiscreteStatistics({3, 1})});
  result.clusters().emplace_back("1", 4, std::vector<ZORContinuousStatistics>{},
                                 std::vector{ZORDiscreteStatistics({1, 3})});
  std::ofstream out(path, std::ios::binary);
  ASSERT_GE(result.save(out), 0);
}

// An application run of the clusters in a result file over the active field C, which it also
// writes.
ZORDemoClusteringParameters applicationOfC(ZORDataInput& table, test::MemoryOutput& output,
                                           const std::string& resultFile) {
  ZORDemoClusteringParameters p;
  p.cvUseMode = ZOR_UseMode::kApplication;
  p.pcvDataSourceInput = &table;
  p.pcvOutputCursor = &output;
  p.pcvOutputFields = {"C"};
  p.pcvActiveFields = {"C"};
  p.pcvInputResultFile = resultFile;
  return p;
}

// An application run with an input result file takes its clusters as segments: A votes s = 3,
// d = 1 in cluster 0 (score 0.75) and s = 1, d = 3 in cluster 1 (0.25); B the other way round;
// conf = 0.5 + 0.75 − 0.25 = 1.0. A record without C has no cluster.
TEST(DemographicTraining, AppliesTheClustersOfAnInputResultFile) {
  test::ScratchDirectory directory;
  const std::string path = directory.path("two.v6");
  writeTwoClusterResult(path);
  MemoryTable table({{"C", ZOR_FieldType::kCategorical}},
                    {{std::string("B")}, {std::string("A")}, {std::monostate()}});
  test::MemoryOutput output;
  const ZORDemoClusteringParameters p = applicationOfC(table, output, path);
  ReturnCode code = kDone;
  ZORSSegmentationModel model(p, code);
  ASSERT_GE(code, 0);
  ASSERT_EQ(model.segments().size(), 2u);
  ZORDataInput& input = *model.miningInput();
  ASSERT_EQ(input.open(), kDone);
  while (input.getNextRecord()) {
    int newSegment = 0;
    ASSERT_GE(model.processOneRecord(1, newSegment), 0);
    ASSERT_EQ(model.writeOutputFields(), kDone);
  }
  ASSERT_EQ(output.rows.size(), 3u);
  // C, then cluster, score, second cluster, second score and confidence.
  const std::vector<test::Row> expected{
      {std::string("B"), std::string("1"), 0.75, std::string("0"), 0.25, 1.0},
      {std::string("A"), std::string("0"), 0.75, std::string("1"), 0.25, 1.0},
      {std::monostate(), std::string(" "), -1.0, std::string(" "), -1.0, -1.0},
  };
  EXPECT_EQ(output.rows, expected);
}

TEST(DemographicTraining, RefusesAnInputResultFileThatCannotBeRead) {
  test::ScratchDirectory directory;
  MemoryTable table({{"C", ZOR_FieldType::kCategorical}}, {{std::string("A")}});
  test::MemoryOutput output;
  const ZORDemoClusteringParameters p =
      applicationOfC(table, output, directory.write("bad.v6", "not a result\n"));
  ReturnCode code = kDone;
  ZORSSegmentationModel model(p, code);
  EXPECT_LT(code, 0);
}

}  // namespace
}  // namespace zor
