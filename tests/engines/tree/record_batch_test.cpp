// The batch through which a tree run reads its training records: what it keeps, when it is full,
// the progress it reports, and the records it scatters into the lists.
#include "engines/tree/training/record_batch.h"

#include <gtest/gtest.h>

#include <vector>

#include "anacore/messages/message_service.h"
#include "support/memory_table.h"
#include "support/scratch_directory.h"

namespace zor::tree {
namespace {

test::MemoryTable numbers(int n) {
  std::vector<test::Row> rows;
  for (int i = 1; i <= n; ++i) rows.push_back({static_cast<double>(i)});
  return test::MemoryTable({{"x", ZOR_FieldType::kContinuous}}, std::move(rows));
}

// The first value of the current record; the record is dropped when it is a multiple of dropEvery.
DataArray::ReadRecord readX(test::MemoryTable& table, int dropEvery = 0) {
  return [&table, dropEvery](std::span<float> values) {
    const double x = std::get<double>(test::currentRow(table.getAllFields())[0]);
    values[0] = static_cast<float>(x);
    return dropEvery > 0 && static_cast<int>(x) % dropEvery == 0 ? -3 : 0;
  };
}

std::vector<float> firstValues(const DataArray& batch) {
  std::vector<float> out;
  for (std::int64_t i = 0; i < batch.count(); ++i) out.push_back(batch[i][0]);
  return out;
}

// Records whose draw is above the fraction are passed over and those the reader drops leave no
// gap; a full batch stops the reading, the next fill goes on where it stopped, and the end of the
// source leaves it rewound. The batch counts its floats and slots while it is allocated.
TEST(RecordBatch, KeepsTheSampleUntilFullAndRewindsAtTheEnd) {
  ZORMsg service;
  const ZORMsg::Scope scope(service);
  MemoryBudget budget(67108864, 1.2F);
  test::MemoryTable table = numbers(10);
  ASSERT_EQ(table.open(), kDone);
  const std::vector<double> draws = {0.1, 0.9, 0.5, 0.2, 0.3, 0.6, 0.1, 0.1, 0.1, 0.7};
  std::size_t drawn = 0;
  const auto prob = [&] { return draws[drawn++ % draws.size()]; };
  DataArray batch(3, budget);
  batch.allocate(2);
  EXPECT_EQ(budget.used(), 4 * 3 * 2 + 4 * 3);
  // Kept by the draws at 0.5: 1, 3, 4, 5, 7, 8, 9; the reader drops 4 and 8.
  EXPECT_FALSE(batch.fill(table, 0.5F, 10, prob, readX(table, 4)));
  EXPECT_EQ(firstValues(batch), (std::vector<float>{1, 3, 5}));
  batch.clear();
  EXPECT_TRUE(batch.fill(table, 0.5F, 10, prob, readX(table, 4)));
  EXPECT_EQ(firstValues(batch), (std::vector<float>{7, 9}));
  EXPECT_EQ(drawn, 10U);
  batch.clear();
  EXPECT_FALSE(batch.fill(table, 0.5F, 10, prob, readX(table, 4)));
  EXPECT_EQ(firstValues(batch), (std::vector<float>{1, 3, 5}));
  batch.deallocate();
  EXPECT_EQ(budget.used(), 0);
}

// 200 records: every second one kept adds a hundredth, checked as the next record comes; the
// end sets 1.
TEST(RecordBatch, ReportsProgressEveryHundredthOfTheRecords) {
  ZORMsg service;
  std::vector<double> heard;
  service.onStatus = [&](const RunStatus& status) { heard.push_back(status.progress); };
  const ZORMsg::Scope scope(service);
  MemoryBudget budget(67108864, 1.2F);
  test::MemoryTable table = numbers(200);
  ASSERT_EQ(table.open(), kDone);
  DataArray batch(1000, budget);
  batch.allocate(1);
  EXPECT_TRUE(batch.fill(
      table, 1.0F, 200, [] { return 0.0; }, readX(table)));
  EXPECT_EQ(batch.count(), 200);
  ASSERT_EQ(heard.size(), 100U);
  EXPECT_DOUBLE_EQ(heard[0], 0.01);
  EXPECT_NEAR(heard[98], 0.99, 1e-12);
  EXPECT_EQ(heard[99], 1.0);
}

// Each record has the same id in every list, its number in the reading order, and carries the
// class value; the class feature has no list, but its statistics are kept with the others'.
TEST(RecordBatch, DistributesRecordsWithTheirReadingNumber) {
  ZORMsg service;
  const ZORMsg::Scope scope(service);
  test::ScratchDirectory dir;
  MemoryBudget budget(67108864, 1.2F);
  ListContext context{budget, dir.path(), 67108864};
  test::MemoryTable table({{"x", ZOR_FieldType::kContinuous},
                           {"c", ZOR_FieldType::kContinuous},
                           {"class", ZOR_FieldType::kContinuous}},
                          {{2.5, 1.0, 0.0}, {-1.0, 0.0, 1.0}, {4.0, 1.0, 1.0}});
  ASSERT_EQ(table.open(), kDone);
  std::vector<std::unique_ptr<Feature>> features;
  features.push_back(std::make_unique<Feature>("x", Continuous));
  features.push_back(std::make_unique<CategFtr>("c", Categorical));
  features.push_back(std::make_unique<CategFtr>("class", Classification));
  std::vector<FeatureStats> stats(3);
  std::vector<std::unique_ptr<AttArray>> lists;
  lists.push_back(std::make_unique<AttArray>(3, 0, false, context));
  lists.push_back(std::make_unique<AttArray>(3, 1, true, context));
  DataArray batch(2, budget);
  batch.allocate(3);
  const auto read = [&](std::span<float> values) {
    const test::Row row = test::currentRow(table.getAllFields());
    for (int i = 0; i < 3; ++i) values[i] = static_cast<float>(std::get<double>(row[i]));
    return 0;
  };
  for (bool done = false; !done; batch.clear()) {
    done = batch.fill(
        table, 1.0F, 3, [] { return 0.0; }, read);
    batch.distribute(2, features, stats, lists);
  }
  const float expected[2][3] = {{2.5F, -1.0F, 4.0F}, {1.0F, 0.0F, 1.0F}};
  const float classes[3] = {0.0F, 1.0F, 1.0F};
  for (int a = 0; a < 2; ++a) {
    ASSERT_EQ(lists[a]->count(), 3) << a;
    ListReader reader(*lists[a]);
    SprintAtt r;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(reader.next(r));
      EXPECT_EQ(r.value, expected[a][i]);
      EXPECT_EQ(r.rid, i);
      EXPECT_EQ(r.classValue, classes[i]);
    }
  }
  EXPECT_EQ(stats[0].minValue, -1.0);
  EXPECT_EQ(stats[0].maxValue, 4.0);
  EXPECT_EQ(stats[2].sum, 2.0);
  EXPECT_EQ(stats[2].count, 3.0);
}

}  // namespace
}  // namespace zor::tree
