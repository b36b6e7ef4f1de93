#include <gtest/gtest.h>

#include "engines/demographic/training/best_records.h"
#include "engines/demographic/training/demographic_run.h"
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

}  // namespace
}  // namespace zor
