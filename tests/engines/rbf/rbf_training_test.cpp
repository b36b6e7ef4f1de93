#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "anacore/messages/message_service.h"
#include "engines/rbf/messages.h"
#include "engines/rbf/rbf_control.h"
#include "engines/rbf/rbf_model.h"
#include "engines/rbf/region_model.h"
#include "engines/rbf/training/messages.h"
#include "engines/rbf/training/rbf_run.h"
#include "engines/rbf/training/rbf_run_state.h"
#include "engines/rbf/training/region_statistics.h"
#include "engines/rbf/training/weight_solver.h"
#include "support/memory_table.h"
#include "support/scratch_directory.h"

namespace zor {
namespace {

using test::MemoryTable;
using ::testing::ElementsAre;

// Collects the numbers and tokens of the messages raised while it lives.
class MessageLog {
 public:
  MessageLog() : scope_(service_) {
    service_.onMessage = [this](const Message& m) { messages.push_back(m); };
  }
  std::vector<long> numbers() const {
    std::vector<long> result;
    for (const Message& m : messages) result.push_back(m.number);
    return result;
  }
  Tokens tokensOf(long number) const {
    for (const Message& m : messages) {
      if (m.number == number) return m.tokens;
    }
    return {};
  }
  void clear() { messages.clear(); }
  std::vector<Message> messages;

 private:
  ZORMsg service_;
  ZORMsg::Scope scope_;
};

// ---- Weight solver, every figure solved by hand.

TEST(WeightSolver, SolvesByCholeskyOrFallsBackToLU) {
  const struct {
    const char* what;
    WeightMatrix a;
    std::vector<double> b;
    std::vector<double> x;
    std::vector<long> messages;
  } cases[] = {
      // 4x + 2y = 2, 2x + 3y = 1.
      {"positive definite", {{4, 2}, {2, 3}}, {2, 1}, {0.5, 0.0}, {}},
      // L = ((2), (1, 2), (1, 1, 2)); b = a·(1, 1, 1).
      {"three by three", {{4, 2, 2}, {2, 5, 3}, {2, 3, 6}}, {8, 10, 11}, {1, 1, 1}, {}},
      // Eigenvalues 3 and -1; x + 2y = 3, 2x + y = 3.
      {"indefinite", {{1, 2}, {2, 1}}, {3, 3}, {1, 1}, {3223}},
      // A zero first pivot: the rows are exchanged. y = 2, x = 3.
      {"row exchange", {{0, 1}, {1, 0}}, {2, 3}, {3, 2}, {3223}},
  };
  for (const auto& c : cases) {
    MessageLog log;
    WeightMatrix a = c.a;
    std::vector<double> b = c.b;
    std::vector<double> x;
    EXPECT_EQ(solveWeightEquation(a, b, x), kDone) << c.what;
    ASSERT_EQ(x.size(), c.x.size()) << c.what;
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-12) << c.what;
    EXPECT_EQ(log.numbers(), c.messages) << c.what;
  }
}

TEST(WeightSolver, CholeskyKeepsTheUpperTriangleAndLeavesTheFactorBelow) {
  WeightMatrix a{{4, 2, 2}, {2, 5, 3}, {2, 3, 6}};
  std::vector<double> b{8, 10, 11};
  std::vector<double> x;
  ASSERT_EQ(solveWeightEquation(a, b, x), kDone);
  EXPECT_THAT(a[0], ElementsAre(4, 2, 2));
  EXPECT_THAT(a[1], ElementsAre(1, 5, 3));
  EXPECT_THAT(a[2], ElementsAre(1, 1, 6));
  EXPECT_THAT(b, ElementsAre(8, 10, 11));
}

TEST(WeightSolver, RefusesSingularSystems) {
  const struct {
    const char* what;
    WeightMatrix a;
    bool luAlone;
    std::vector<long> messages;
  } cases[] = {
      {"singular", {{1, 1}, {1, 1}}, false, {3223, 3225}},
      {"row of zeros", {{1, 0}, {0, 0}}, false, {3223, 3224}},
      {"row of zeros, LU alone", {{1, 0}, {0, 0}}, true, {3224}},
  };
  for (const auto& c : cases) {
    MessageLog log;
    WeightMatrix a = c.a;
    std::vector<double> b{1, 1};
    std::vector<double> x;
    EXPECT_EQ(c.luAlone ? ludcmp(a, b, x) : solveWeightEquation(a, b, x), -3) << c.what;
    EXPECT_EQ(log.numbers(), c.messages) << c.what;
  }
}

// ---- A training model over 30 records: x = 0..29 continuous, c in {a, b, c}, target y = x.

class TrainingModel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<test::Row> rows;
    rows.reserve(30);
    const char* categories[] = {"a", "b", "c"};
    for (int i = 0; i < 30; ++i) {
      rows.push_back({double(i), std::string(categories[i % 3]), double(i)});
    }
    table_ = std::make_unique<MemoryTable>(
        std::vector<std::pair<std::string, ZOR_FieldType>>{{"x", ZOR_FieldType::kContinuous},
                                                           {"c", ZOR_FieldType::kCategorical},
                                                           {"y", ZOR_FieldType::kContinuous}},
        std::move(rows));
    p_.pcvDataSourceInput = table_.get();
    p_.pcvActiveFields = {"x", "c"};
    p_.pcvPredictedField = "y";
    ASSERT_EQ(model_.initialize(p_), kDone);
    ASSERT_EQ(model_.openDataCursor(), kDone);
    ASSERT_EQ(model_.doPrePass(), kDone);
    ASSERT_EQ(model_.vectorSize(), 4);
    log_.clear();
  }

  ZORRBFRunState& run() { return model_.run(); }

  // A region model whose root has seen every record, so that its variances are all positive.
  std::unique_ptr<ZORRegionModel> newRegionModel() {
    auto regions = std::make_unique<ZORRegionModel>(&model_);
    regions->attachTrainingData();
    ZORRegion& root = *regions->currentRegion();
    for (int i = 0; i < 30; ++i) feed(root, i, i % 3, i);
    return regions;
  }

  // One in-sample record of a region's statistics, as the statistics pass counts it.
  static void feed(const ZORRegion& region, double x, long category, double y) {
    ZORRStatisticsBearer& s = statisticsOf(region);
    s.continuous[0].update(x);
    s.categorical[0].update(category);
    s.crossSums[0] += x * y;
    s.crossSums[1 + category] += y;
    s.targetSum += y;
    s.targetSquareSum += y * y;
    s.recordCount += 1.0;
    ++errorsOf(region).inSampleCount;
  }

  static ZORRegion& regionOf(ZORTree* node) { return *static_cast<ZORRBFTree*>(node)->getRegion(); }

  // Every summed region knows its place in the sum.
  static void expectSumConsistent(const ZORRegionModel& regions) {
    for (std::size_t i = 0; i < regions.summedRegions().size(); ++i) {
      EXPECT_EQ(regions.summedRegions()[i]->index(), static_cast<long>(i));
    }
  }

  MessageLog log_;
  std::unique_ptr<MemoryTable> table_;
  ZORValuePredictionParameters p_;
  ZORRBFModel model_;
};

TEST_F(TrainingModel, RecordsInSampleAndOutOfSampleErrors) {
  ZORRErrorAdministrator errors(&model_);
  errors.updateErrors(3.0, 0.0, true);  // e 3, r is the prediction itself: 3
  errors.updateErrors(2.0, 4.0, true);  // e -2, r -0.5
  errors.updateErrors(1.0, 2.0, false);
  errors.updateErrors(4.0, 1.0, false);
  EXPECT_EQ(errors.inSampleCount, 2);
  EXPECT_DOUBLE_EQ(errors.inSampleErrorSum, 1.0);
  EXPECT_DOUBLE_EQ(errors.inSampleSquaredErrorSum, 13.0);
  EXPECT_DOUBLE_EQ(errors.inSampleRelativeErrorSum, 3.5);
  EXPECT_DOUBLE_EQ(errors.inSampleSquaredRelativeErrorSum, 9.25);
  EXPECT_DOUBLE_EQ(errors.inSampleAbsoluteErrorSum, 5.0);
  // 13/2 - 1/4.
  EXPECT_DOUBLE_EQ(errors.getErrorVariance(true), 6.25);
  EXPECT_EQ(errors.outOfSampleCount, 2);
  EXPECT_DOUBLE_EQ(errors.outOfSampleSquares(), 10.0);
  EXPECT_DOUBLE_EQ(errors.outOfSampleAbsoluteErrorSum, 4.0);
  EXPECT_DOUBLE_EQ(errors.outOfSampleProductSum, 6.0);

  errors.resetErrors();
  EXPECT_EQ(errors.inSampleCount, 0);
  EXPECT_EQ(errors.outOfSampleCount, 0);
  EXPECT_EQ(errors.outOfSampleSquares(), 0.0);
  EXPECT_EQ(errors.getErrorVariance(true), 0.0);
  // Not reset, as it never was.
  EXPECT_DOUBLE_EQ(errors.outOfSampleProductSum, 6.0);
}

TEST_F(TrainingModel, JudgesRegionsByTheirErrors) {
  auto regions = newRegionModel();
  ZORRegion& root = *regions->currentRegion();
  ZORRErrorAdministrator& e = errorsOf(root);
  e.resetErrors();
  // No out-of-sample record: never accurate, nothing printed, not overtrained.
  EXPECT_TRUE(toBeSplit(root, 1.0, 50.0));
  printErrors(root, 1.0);
  EXPECT_TRUE(log_.messages.empty());

  // One error 0 in the sample, one error 2 out of it: out 0.25·2/sqrt(v), in 0.
  e.updateErrors(1.0, 1.0, true);
  e.updateErrors(3.0, 1.0, false);
  EXPECT_TRUE(isOvertrained(root, 16.0));   // 0.125 > 0.1
  EXPECT_FALSE(isOvertrained(root, 36.0));  // 0.0833
  EXPECT_FALSE(toBeSplit(root, 16.0, 0.0));
  EXPECT_EQ(log_.numbers(), std::vector<long>{3245});

  // Errors 0.42 in and out of the sample: normalised error 25·0.42 = 10.5, not overtrained.
  run().accuracy = 10.7;
  root.setTargetVariance(1.0);
  e.resetErrors();
  e.updateErrors(1.42, 1.0, true);
  e.updateErrors(1.42, 1.0, false);
  log_.clear();
  EXPECT_TRUE(toBeSplit(root, 1.0, run().accuracy));  // the region's limit is 10
  EXPECT_TRUE(regions->fitIsAccurate());              // the fit's is 10.7
  EXPECT_TRUE(log_.messages.empty());

  // 25·0.38 = 9.5 is within 10.
  e.resetErrors();
  e.updateErrors(1.38, 1.0, true);
  e.updateErrors(1.38, 1.0, false);
  EXPECT_FALSE(toBeSplit(root, 1.0, run().accuracy));
  EXPECT_THAT(log_.tokensOf(3244), ElementsAre("1", "9.500"));
}

TEST_F(TrainingModel, CategoryMeansAndEmptyCovariances) {
  auto regions = newRegionModel();
  ZORRegion& root = *regions->currentRegion();
  const ZORRStatisticsBearer& s = statisticsOf(root);
  // 10 of 30 records per category; y = x has mean 14.5; x·y sums to Σi² = 8555.
  EXPECT_DOUBLE_EQ(s.getCatMean(0, 1), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(s.getCatVariance(0, 1), 2.0 / 9.0);
  // Σ x·y / n - mean x · mean y = 8555/30 - 14.5² = 74.91666...
  EXPECT_NEAR(s.getContCovariance(0), 8555.0 / 30.0 - 14.5 * 14.5, 1e-9);
  // Category b holds 1, 4, ..., 28: Σy = 145, so 145/30 - 1/3 · 14.5 = 0.
  EXPECT_NEAR(s.getCatCovariance(0, 1), 0.0, 1e-12);

  ZORRStatisticsBearer empty(&model_);
  EXPECT_EQ(empty.getContCovariance(0), 0.0);
  EXPECT_EQ(empty.getCatCovariance(0, 2), 0.0);
  EXPECT_EQ(empty.targetMean(), 0.0);
  // 3 of 12: mean 0.25, variance 0.1875.
  for (int i = 0; i < 12; ++i) empty.categorical[0].update(i < 3 ? 0 : 2);
  EXPECT_DOUBLE_EQ(empty.getCatMean(0, 0), 0.25);
  EXPECT_DOUBLE_EQ(empty.getCatVariance(0, 0), 0.1875);
}

// A discrete numeric input h, with the values 1, 5 and 23, beside a varying target.
TEST(RegionStatistics, DiscreteNumericMomentsUnwrapACycle) {
  const double hours[] = {1, 5, 23};
  std::vector<test::Row> rows;
  rows.reserve(12);
  for (int i = 0; i < 12; ++i) rows.push_back({hours[i % 3], double(i)});
  MemoryTable table({{"h", ZOR_FieldType::kDiscreteNumeric}, {"y", ZOR_FieldType::kContinuous}},
                    std::move(rows));
  ZORValuePredictionParameters p;
  p.pcvDataSourceInput = &table;
  p.pcvActiveFields = {"h"};
  p.pcvPredictedField = "y";
  MessageLog log;
  ZORRBFModel model;
  ASSERT_EQ(model.initialize(p), kDone);
  ASSERT_EQ(model.openDataCursor(), kDone);
  ASSERT_EQ(model.doPrePass(), kDone);
  ASSERT_EQ(model.discreteNumericFields().size(), 1u);
  ZORNumericField& h = *model.discreteNumericFields()[0];
  const auto indexOf = [&h](double value) {
    return static_cast<long>(std::ranges::find(h.getNumericRange(), value) -
                             h.getNumericRange().begin());
  };

  // Twice 23 and once 1.
  ZORRStatisticsBearer s(&model);
  s.discreteNumeric[0].update(indexOf(23.0), 2);
  s.discreteNumeric[0].update(indexOf(1.0));
  s.crossSums[0] = 100.0;
  s.targetSum = 30.0;
  s.recordCount = 3.0;
  // (2·23 + 1)/3; (2·529 + 1)/2 - 47²/6; 100/3 - (47/3)·10.
  EXPECT_DOUBLE_EQ(s.getNumMean(0), 47.0 / 3.0);
  EXPECT_DOUBLE_EQ(s.getNumVariance(0), 1059.0 / 2.0 - 47.0 * 47.0 / 6.0);
  EXPECT_DOUBLE_EQ(s.getNumCovariance(0), 100.0 / 3.0 - 470.0 / 3.0);

  // On a 24-hour cycle 1 lies next to 23, as 25: (2·23 + 25)/3; (2·529 + 625)/2 - 71²/6.
  h.setCycle(0.0, 24.0);
  EXPECT_DOUBLE_EQ(s.getNumMean(0), 71.0 / 3.0);
  EXPECT_DOUBLE_EQ(s.getNumVariance(0), 1683.0 / 2.0 - 71.0 * 71.0 / 6.0);

  // Around twice 1, 23 counts as -1: the mean 1/3 lies before the cycle's start 2, so it moves on
  // by a period.
  ZORRStatisticsBearer t(&model);
  t.discreteNumeric[0].update(indexOf(1.0), 2);
  t.discreteNumeric[0].update(indexOf(23.0));
  h.setCycle(2.0, 24.0);
  EXPECT_DOUBLE_EQ(t.getNumMean(0), 1.0 / 3.0 + 24.0);
  EXPECT_EQ(ZORRStatisticsBearer(&model).getNumMean(0), 0.0);
  EXPECT_EQ(ZORRStatisticsBearer(&model).getNumCovariance(0), 0.0);
}

TEST_F(TrainingModel, SmallRootIsNotSplitAndFrozenLeavesStay) {
  auto regions = newRegionModel();
  run().minRegionSize = 50;
  errorsOf(*regions->currentRegion()).inSampleCount = 80;  // 80 < 2·50
  errorsOf(*regions->currentRegion()).outOfSampleCount = 40;
  int done = 0;
  ASSERT_EQ(regions->updateAndRefineRegions(1, done), kDone);
  EXPECT_EQ(done, 1);
  EXPECT_THAT(log_.tokensOf(3243), ElementsAre("1", "80"));
  EXPECT_FALSE(regions->currentRegion()->isRefinable());
  ASSERT_EQ(regions->updateAndRefineRegions(1, done), kDone);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(regions->root()->isLeaf());
  EXPECT_EQ(regions->numberOfSummedRegions(), 1);
}

TEST_F(TrainingModel, RootWithoutTargetVarianceStopsTheRun) {
  auto regions = std::make_unique<ZORRegionModel>(&model_);
  regions->attachTrainingData();
  for (int i = 0; i < 30; ++i) feed(*regions->currentRegion(), i, i % 3, 7.0);
  run().minRegionSize = 2;
  int done = 0;
  EXPECT_EQ(regions->updateAndRefineRegions(-1, done), kError);
  EXPECT_EQ(log_.numbers(), std::vector<long>{3237});
}

TEST_F(TrainingModel, GrowsSonsWithTheParentsVectorsAndNeverMergesIntoTheRoot) {
  auto regions = newRegionModel();
  run().minRegionSize = 5;
  int done = 1;
  ASSERT_EQ(regions->updateAndRefineRegions(-1, done), kDone);
  EXPECT_EQ(done, 0);
  ZORRBFTree& root = *regions->root();
  ASSERT_FALSE(root.isLeaf());
  const ZORRegion& son = *root.son(0)->getRegion();
  EXPECT_EQ(son.getRegionNumber(), 2);
  EXPECT_EQ(root.son(1)->getRegion()->getRegionNumber(), 3);
  EXPECT_THAT(std::vector<double>(son.centre().begin(), son.centre().end()),
              ElementsAre(14.5, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0));
  EXPECT_EQ(std::vector<double>(son.variance().begin(), son.variance().end()),
            std::vector<double>(root.getRegion()->variance().begin(),
                                root.getRegion()->variance().end()));
  EXPECT_EQ(regions->numberOfSummedRegions(), 3);

  // Son 2 has 4 records, fewer than 5: it would merge into the root.
  for (int i = 0; i < 4; ++i) feed(son, i, i % 3, i);
  EXPECT_EQ(regions->updateAndRefineRegions(-1, done), kError);
  EXPECT_EQ(log_.numbers().back(), 3274);
}

// Region 4 is constant: it predicts its mean less the offset (the offset is added to every
// prediction) and leaves the sum. Its sibling 5 is too small, so both merge into region 2, and
// the constant one, no longer summed, is passed over.
TEST_F(TrainingModel, ConstantLeafLeavesTheSumAndMergesWithItsSibling) {
  auto regions = newRegionModel();
  run().minRegionSize = 5;
  model_.setOffset(2.0);
  int done = 1;
  ASSERT_EQ(regions->updateAndRefineRegions(-1, done), kDone);
  ZORRBFTree& root = *regions->root();
  for (int i = 0; i < 12; ++i) feed(*root.son(0)->getRegion(), i, i % 3, i);
  root.son(1)->getRegion()->setRefinable(false);
  ASSERT_EQ(regions->updateAndRefineRegions(-1, done), kDone);
  ASSERT_FALSE(root.son(0)->isLeaf());
  EXPECT_EQ(regions->numberOfSummedRegions(), 5);

  ZORRegion& constant = *root.son(0)->son(0)->getRegion();
  ZORRegion& small = *root.son(0)->son(1)->getRegion();
  ASSERT_EQ(constant.getRegionNumber(), 4);
  // Seven times 1.1: the sums leave a variance of about 3e-16, which is rounding alone.
  for (int i = 0; i < 7; ++i) feed(constant, i, i % 3, 1.1);
  for (int i = 0; i < 3; ++i) feed(small, i, i % 3, i);
  log_.clear();
  ASSERT_EQ(regions->updateAndRefineRegions(-1, done), kDone);
  EXPECT_EQ(done, 1);
  EXPECT_THAT(log_.numbers(), ElementsAre(3234, 3243));
  EXPECT_THAT(log_.tokensOf(3243), ElementsAre("5", "3"));
  EXPECT_TRUE(root.son(0)->isLeaf());
  EXPECT_EQ(regions->numberOfSummedRegions(), 3);
  expectSumConsistent(*regions);
}

TEST_F(TrainingModel, ConstantLeafStoresItsMeanLessTheOffset) {
  auto regions = newRegionModel();
  run().minRegionSize = 5;
  model_.setOffset(2.0);
  int done = 1;
  ASSERT_EQ(regions->updateAndRefineRegions(-1, done), kDone);
  ZORRegion& son = *regions->root()->son(0)->getRegion();
  for (int i = 0; i < 7; ++i) feed(son, i, i % 3, 1.1);
  regions->root()->son(1)->getRegion()->setRefinable(false);
  ASSERT_EQ(regions->updateAndRefineRegions(-1, done), kDone);
  EXPECT_TRUE(son.isConstant());
  EXPECT_EQ(son.targetVariance(), 0.0);
  EXPECT_NEAR(son.weight(), 1.1 - 2.0, 1e-12);
  EXPECT_EQ(son.index(), -1);
  EXPECT_TRUE(regions->hasConstantLeaves());
  EXPECT_EQ(regions->numberOfSummedRegions(), 2);
  expectSumConsistent(*regions);
}

// A data source that only tells its size.
class SizedInput final : public ZORDataInput {
 public:
  explicit SizedInput(long size) : size_(size) {}
  ReturnCode open() override { return kDone; }
  ReturnCode rewind() override { return kDone; }
  ReturnCode close() override { return kDone; }
  bool getNextRecord() override { return false; }
  State getState() const override { return State::kEndOfData; }
  long getInputSize() override { return size_; }
  long getRecordNumber() const override { return 0; }
  const FieldList& getAllFields() const override { return fields_; }

 private:
  long size_;
  FieldList fields_;
};

// Four dimensions, in 200 and out 100: needed = 40·300/200 + 1 = 61. Region size 15.
TEST_F(TrainingModel, DerivesTrainingLimitsFromTheAmountOfData) {
  const struct {
    long records;
    long passes, centres, minPasses;
  } cases[] = {
      // L = int(log2(1000/15) + 1) = 7, H = 3, T = 2.
      {1000, 3, 8, 2},
      // n·in = 4e9 passes 32 bits. L = int(log2(20e6/15) + 1) = 21, H = 10, T = 7.
      {20'000'000, 10, 1024, 7},
  };
  for (const auto& c : cases) {
    SizedInput input(c.records);
    run().dataSource = &input;
    run().inCount = 200;
    run().outCount = 100;
    run().minRegionSize = run().minPasses = run().maxPasses = run().maxCentres = 0;
    run().accuracy = 0.0;
    log_.clear();
    EXPECT_EQ(model_.computeDefaults(), kDone) << c.records;
    EXPECT_EQ(run().minRegionSize, 15) << c.records;
    EXPECT_EQ(run().maxPasses, c.passes) << c.records;
    EXPECT_EQ(run().maxCentres, c.centres) << c.records;
    EXPECT_EQ(run().minPasses, c.minPasses) << c.records;
    EXPECT_EQ(log_.numbers(), std::vector<long>{3210}) << c.records;
  }
  SizedInput few(50);
  run().dataSource = &few;
  log_.clear();
  model_.computeDefaults();
  EXPECT_THAT(log_.tokensOf(3220), ElementsAre("50", "61"));
}

// ---- Whole passes over a step: y is 1 for x above 100 and 0 up to it, x = 1..150.

std::unique_ptr<MemoryTable> stepTable() {
  std::vector<test::Row> rows;
  for (int x = 1; x <= 150; ++x) rows.push_back({double(x), x > 100 ? 1.0 : 0.0});
  return std::make_unique<MemoryTable>(
      std::vector<std::pair<std::string, ZOR_FieldType>>{{"x", ZOR_FieldType::kContinuous},
                                                         {"y", ZOR_FieldType::kContinuous}},
      std::move(rows));
}

ZORValuePredictionParameters stepParameters(ZORDataInput* input) {
  ZORValuePredictionParameters p;
  p.pcvDataSourceInput = input;
  p.pcvActiveFields = {"x"};
  p.pcvPredictedField = "y";
  p.cvMaxNumberOfPasses = 4;
  p.cvInFraction = 2;
  p.cvOutFraction = 1;
  return p;
}

// A run's first steps: its parameters read, its data opened and the pre-pass made.
::testing::AssertionResult prePassDone(ZORRBFModel& model, const ZORValuePredictionParameters& p) {
  if (const ReturnCode code = model.initialize(p); code != kDone) {
    return ::testing::AssertionFailure() << "initialize: " << code;
  }
  if (const ReturnCode code = model.openDataCursor(); code != kDone) {
    return ::testing::AssertionFailure() << "openDataCursor: " << code;
  }
  if (const ReturnCode code = model.doPrePass(); code != kDone) {
    return ::testing::AssertionFailure() << "doPrePass: " << code;
  }
  return ::testing::AssertionSuccess();
}

// Passes on a table: from the chosen pass on, each pass ends in a read error after 3 records.
class FailingPasses final : public ZORDataInput {
 public:
  explicit FailingPasses(MemoryTable& table) : table_(table) {}
  void failFromPass(long pass) { failFrom_ = passes_ + pass; }
  long passes() const { return passes_; }
  ReturnCode open() override { return start(table_.open()); }
  ReturnCode rewind() override { return start(table_.rewind()); }
  ReturnCode close() override { return table_.close(); }
  bool getNextRecord() override { return table_.getNextRecord(); }
  State getState() const override { return table_.getState(); }
  long getInputSize() override { return table_.getInputSize(); }
  long getRecordNumber() const override { return table_.getRecordNumber(); }
  const FieldList& getAllFields() const override { return table_.getAllFields(); }

 private:
  ReturnCode start(ReturnCode code) {
    ++passes_;
    table_.failAfter(failFrom_ > 0 && passes_ >= failFrom_ ? 3 : -1);
    return code;
  }
  MemoryTable& table_;
  long passes_ = 0;
  long failFrom_ = 0;
};

// A failed weight pass ends the fit with its -2 before the pass is announced; a read error in
// the statistics pass ends it with 2 before any stop reason is weighed.
TEST(RBFFit, EndsWithTheCodeOfAFailedPass) {
  const struct {
    long failingPass;
    ReturnCode code;
    std::vector<long> messages;
  } cases[] = {
      {1, kError, {rbf::msg::kReadError}},
      {2, 2, {rbf::msg::kPass, rbf::msg::kReadError}},
  };
  for (const auto& c : cases) {
    auto table = stepTable();
    FailingPasses input(*table);
    const ZORValuePredictionParameters p = stepParameters(&input);
    MessageLog log;
    ZORRBFModel model;
    ASSERT_TRUE(prePassDone(model, p));
    ZORRBFControl control(&model);
    ASSERT_EQ(control.doInitialDecomposition(), kDone);
    input.failFromPass(c.failingPass);
    log.clear();
    EXPECT_EQ(control.fit(), c.code) << c.failingPass;
    std::vector<long> raised;
    for (long number : log.numbers()) {
      if (number < rbf::msg::kPhasePrePass) raised.push_back(number);
    }
    EXPECT_EQ(raised, c.messages) << c.failingPass;
  }
}

// The fit makes rounds of a weight and a statistics pass. Over the step, its first round splits a
// region (regions 4 and 5 are made), so the weights and errors are measured once more; a second
// round splits nothing (a constant leaf and one too small to split). The last round stops.
TEST(RBFFit, MeasuresAgainOnlyAfterASplit) {
  const struct {
    long maxPasses;
    long rounds;
    long passes;
  } cases[] = {
      {4, 2, 2 * 2 + 2},
      {6, 3, 3 * 2 + 2},
  };
  for (const auto& c : cases) {
    auto table = stepTable();
    FailingPasses input(*table);
    ZORValuePredictionParameters p = stepParameters(&input);
    p.cvMinNumberOfPasses = 2;
    p.cvMaxNumberOfPasses = c.maxPasses;
    MessageLog log;
    ZORRBFModel model;
    ASSERT_TRUE(prePassDone(model, p));
    ZORRBFControl control(&model);
    ASSERT_EQ(control.doInitialDecomposition(), kDone);
    ASSERT_EQ(control.regionModel()->regionCount(), 3);
    const long before = input.passes();
    log.clear();
    ASSERT_EQ(control.fit(), kDone) << c.maxPasses;
    EXPECT_EQ(control.regionModel()->regionCount(), 5) << c.maxPasses;
    const std::vector<long> raised = log.numbers();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), rbf::msg::kPass), c.rounds) << c.maxPasses;
    EXPECT_EQ(input.passes() - before, c.passes) << c.maxPasses;
  }
}

// However many passes are allowed, the fit ends once no region is left to refine: each further
// round would solve the same weights again. Over the step the third round is the first with
// nothing to refine (see above), so a huge allowance gives the model of six passes.
TEST(RBFFit, EndsWhenNoRegionIsLeftToRefine) {
  std::vector<double> weights[2];
  const long allowed[] = {6, 2147483647};
  for (int k = 0; k < 2; ++k) {
    auto table = stepTable();
    ZORValuePredictionParameters p = stepParameters(table.get());
    p.cvMinNumberOfPasses = 2;
    p.cvMaxNumberOfPasses = allowed[k];
    MessageLog log;
    ZORRBFModel model;
    ASSERT_TRUE(prePassDone(model, p));
    ZORRBFControl control(&model);
    ASSERT_EQ(control.doInitialDecomposition(), kDone);
    log.clear();
    ASSERT_EQ(control.fit(), kDone) << allowed[k];
    const std::vector<long> raised = log.numbers();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), rbf::msg::kPass), 3) << allowed[k];
    const long stop = k == 0 ? rbf::msg::kStopPasses : rbf::msg::kStopNothingToRefine;
    EXPECT_EQ(std::count(raised.begin(), raised.end(), stop), 1) << allowed[k];
    for (const ZORRegion* region : control.regionModel()->summedRegions()) {
      weights[k].push_back(region->weight());
    }
  }
  EXPECT_EQ(weights[0], weights[1]);
}

// The limits of a training run are counts of 32 bits, and a negative maximum number of centres
// has no logarithm to take the fewest passes from; quantiles are ascending percentages. Each
// refusal names the setting, the value and what the setting takes.
TEST(RBFFit, RefusesSettingsOutOfTheirRange) {
  constexpr long kHuge = 2147483648;
  const struct {
    const char* setting;
    void (*set)(ZORValuePredictionParameters&);
    const char* value;
  } cases[] = {
      {"MaxNumberOfCenters", [](auto& p) { p.cvMaxNumberOfCenters = -1; }, "-1"},
      {"MaxNumberOfCenters", [](auto& p) { p.cvMaxNumberOfCenters = kHuge; }, "2147483648"},
      {"MaxNumberOfPasses", [](auto& p) { p.cvMaxNumberOfPasses = kHuge; }, "2147483648"},
      {"MinNumberOfPasses", [](auto& p) { p.cvMinNumberOfPasses = kHuge; }, "2147483648"},
      {"MinRegionSize", [](auto& p) { p.cvMinRegionSize = kHuge; }, "2147483648"},
      {"InSample", [](auto& p) { p.cvInFraction = kHuge; }, "2147483648"},
      {"OutOfSample", [](auto& p) { p.cvOutFraction = kHuge; }, "2147483648"},
      {"QuantileLimits",
       [](auto& p) {
         p.pcvQuantileLimits = {-5, 50};
       },
       "-5"},
      {"QuantileLimits",
       [](auto& p) {
         p.pcvQuantileLimits = {50, 150};
       },
       "150"},
      {"QuantileLimits",
       [](auto& p) {
         p.pcvQuantileLimits = {50, 10, 90};
       },
       "10"},
      {"-quantiles", [](auto& p) { p.pcvOptions = "-quantiles 5;101"; }, "101"},
  };
  for (const auto& c : cases) {
    auto table = stepTable();
    ZORValuePredictionParameters p = stepParameters(table.get());
    p.cvComputeQuantiles = true;
    c.set(p);
    MessageLog log;
    RBFRunOutcome outcome;
    EXPECT_EQ(zorRunRBF(p, outcome), kError) << c.setting << " " << c.value;
    ASSERT_FALSE(log.messages.empty()) << c.setting;
    const Message& refusal = log.messages.back();
    EXPECT_EQ(refusal.number, rbf::msg::kSettingOutOfRange) << c.setting;
    ASSERT_EQ(refusal.tokens.size(), 3U) << c.setting;
    EXPECT_EQ(refusal.tokens[0], c.setting);
    EXPECT_EQ(refusal.tokens[1], c.value) << c.setting;
    EXPECT_NE(refusal.text().find(c.value), std::string::npos) << refusal.text();
  }
  // Below their ranges the other counts are raised or replaced as the defaults say.
  auto table = stepTable();
  ZORValuePredictionParameters p = stepParameters(table.get());
  p.cvMinNumberOfPasses = p.cvMaxNumberOfPasses = p.cvMinRegionSize = -1;
  p.cvInFraction = p.cvOutFraction = -1;
  MessageLog log;
  ZORRBFModel model;
  EXPECT_EQ(model.initialize(p), kDone);
  EXPECT_EQ(model.run().inCount, 200);
}

// Where a setting leaves the first passes with one region, the refusal names it: one centre
// lowers the minimum passes to 0, and a region size of 60 cannot split the root's 100 sample rows
// (of 150, two in three). By default the same step splits.
TEST(RBFFit, NamesTheSettingThatLeftOneRegion) {
  const struct {
    const char* what;
    void (*set)(ZORValuePredictionParameters&);
    long message;
    Tokens tokens;
  } cases[] = {
      {"one centre",
       [](auto& p) { p.cvMaxNumberOfCenters = 1; },
       rbf::msg::kTooFewRegionsForCentres,
       {"1", "0"}},
      {"regions of 60",
       [](auto& p) { p.cvMinRegionSize = 60; },
       rbf::msg::kTooFewRegionsForRegionSize,
       {"60", "100"}},
      {"regions of 60 over three passes",
       [](auto& p) {
         p.cvMinRegionSize = 60;
         p.cvMinNumberOfPasses = 3;
       },
       rbf::msg::kTooFewRegionsForRegionSize,
       {"60", "100"}},
  };
  for (const auto& c : cases) {
    auto table = stepTable();
    ZORValuePredictionParameters p = stepParameters(table.get());
    c.set(p);
    MessageLog log;
    RBFRunOutcome outcome;
    EXPECT_EQ(zorRunRBF(p, outcome), kError) << c.what;
    ASSERT_FALSE(log.messages.empty()) << c.what;
    EXPECT_EQ(log.messages.back().number, c.message) << c.what;
    EXPECT_EQ(log.messages.back().tokens, c.tokens) << c.what;
  }
  test::ScratchDirectory scratch;
  auto table = stepTable();
  ZORValuePredictionParameters p = stepParameters(table.get());
  p.pcvResultFile = scratch.path("step.rbf");
  MessageLog log;
  RBFRunOutcome outcome;
  EXPECT_EQ(zorRunRBF(p, outcome), kDone);
}

// ---- Magnitudes: the step with x or y scaled, or one row replaced.

struct Scaled {
  double x = 1.0;
  double y = 1.0;
  // A row whose x or y is replaced: the third, which the sample of two in and one out holds out.
  long row = -1;
  double rowX = 0.0;
  double rowY = 0.0;
};

std::unique_ptr<MemoryTable> scaledStep(const Scaled& s) {
  std::vector<test::Row> rows;
  for (int x = 1; x <= 150; ++x) {
    double rx = s.x * x;
    double ry = s.y * (x > 100 ? 1.0 : 0.0);
    if (x - 1 == s.row) {
      rx = s.rowX != 0.0 ? s.rowX : rx;
      ry = s.rowY != 0.0 ? s.rowY : ry;
    }
    rows.push_back({rx, ry});
  }
  return std::make_unique<MemoryTable>(
      std::vector<std::pair<std::string, ZOR_FieldType>>{{"x", ZOR_FieldType::kContinuous},
                                                         {"y", ZOR_FieldType::kContinuous}},
      std::move(rows));
}

// The weights of a result file's regions, or nothing when it cannot be read back.
std::optional<std::vector<double>> storedWeights(const std::string& path) {
  MessageLog quiet;
  ReturnCode code = kDone;
  ZORDPredictionResult result(code, path);
  if (code < 0) return std::nullopt;
  std::vector<double> weights;
  for (const auto& region : result.getRegions()) weights.push_back(region->weight);
  return weights;
}

// Within about 1e±150 (1e150 squared and summed over the rows must stay below 1e307, a standard
// deviation of 1e-150 has a normal variance) a step gives the model of scale 1; beyond, the run
// refuses in words, naming the field, where it trained on squares that overflowed to inf (a
// result that the import refuses) or on variances that underflowed to 0 ("no positive variance").
TEST(RBFMagnitudes, TrainTheModelOfScaleOneOrSayWhatTheyCannotCarry) {
  test::ScratchDirectory scratch;
  const auto train = [&scratch](const Scaled& s, ReturnCode& code) {
    auto table = scaledStep(s);
    ZORValuePredictionParameters p = stepParameters(table.get());
    p.pcvResultFile = scratch.path("scaled.rbf");
    std::remove(p.pcvResultFile.c_str());
    RBFRunOutcome outcome;
    code = zorRunRBF(p, outcome);
    return storedWeights(p.pcvResultFile);
  };
  ReturnCode code = kDone;
  MessageLog log;
  const auto one = train({}, code);
  ASSERT_EQ(code, kDone);
  ASSERT_TRUE(one);
  for (const Scaled& s :
       {Scaled{.x = 1e149}, Scaled{.x = 1e-149}, Scaled{.y = 1e149}, Scaled{.y = 1e-149}}) {
    MessageLog scaledLog;
    const auto weights = train(s, code);
    EXPECT_EQ(code, kDone) << s.x << " " << s.y;
    ASSERT_TRUE(weights) << s.x << " " << s.y;
    ASSERT_EQ(weights->size(), one->size()) << s.x << " " << s.y;
    for (std::size_t i = 0; i < one->size(); ++i) {
      EXPECT_NEAR((*weights)[i], (*one)[i] * s.y, 1e-9 * std::fabs((*one)[i] * s.y))
          << s.x << " " << s.y << " region " << i;
    }
  }
  const struct {
    const char* what;
    Scaled scaled;
    long message;
    const char* field;
  } refused[] = {
      {"x times 1e160", {.x = 1e160}, rbf::msg::kNumbersTooLarge, "x"},
      {"x times 1e300", {.x = 1e300}, rbf::msg::kNumbersTooLarge, "x"},
      {"y times 1e200", {.y = 1e200}, rbf::msg::kNumbersTooLarge, "y"},
      {"one x of -1e300 in the sample",
       {.row = 0, .rowX = -1e300},
       rbf::msg::kNumbersTooLarge,
       "x"},
      {"one y of 1e300 held out", {.row = 2, .rowY = 1e300}, rbf::msg::kNumbersTooLarge, "y"},
      {"x times 1e-200", {.x = 1e-200}, rbf::msg::kNumbersTooClose, "x"},
      {"x times 1e-160", {.x = 1e-160}, rbf::msg::kNumbersTooClose, "x"},
      {"y times 1e-200", {.y = 1e-200}, rbf::msg::kNumbersTooClose, "y"},
  };
  for (const auto& c : refused) {
    MessageLog refusedLog;
    EXPECT_FALSE(train(c.scaled, code)) << c.what;
    EXPECT_LT(code, 0) << c.what;
    ASSERT_FALSE(refusedLog.messages.empty()) << c.what;
    EXPECT_EQ(refusedLog.messages.back().number, c.message) << c.what;
    EXPECT_EQ(refusedLog.messages.back().tokens.front(), c.field) << c.what;
  }
}

// A cyclic field's numbers move by its period as they wrap around, and its means are kept within
// its cycle: a cycle beyond what the run carries wrote inf into the centres, which the import
// refuses. The hours of the step wrap around a day.
TEST(RBFMagnitudes, RefusesACycleThatTheRunCannotCarry) {
  test::ScratchDirectory scratch;
  const struct {
    double start;
    double period;
    bool trains;
  } cases[] = {
      {0, 24, true},     {0, 1e100, true},    {-1.7e308, 1.7e308, false}, {-1.5e308, 1e308, false},
      {0, 1e200, false}, {-1e200, 24, false},
  };
  for (const auto& c : cases) {
    std::vector<test::Row> rows;
    for (int x = 1; x <= 150; ++x) rows.push_back({double(x), double(x % 24), x > 100 ? 1.0 : 0.0});
    MemoryTable table({{"x", ZOR_FieldType::kContinuous},
                       {"h", ZOR_FieldType::kDiscreteNumeric},
                       {"y", ZOR_FieldType::kContinuous}},
                      std::move(rows));
    table.getField("h")->asNumeric()->setCycle(c.start, c.period);
    ZORValuePredictionParameters p = stepParameters(&table);
    p.pcvActiveFields = {"x", "h"};
    p.pcvResultFile = scratch.path("cyclic.rbf");
    std::remove(p.pcvResultFile.c_str());
    MessageLog log;
    RBFRunOutcome outcome;
    const ReturnCode code = zorRunRBF(p, outcome);
    const auto weights = storedWeights(p.pcvResultFile);
    if (c.trains) {
      EXPECT_EQ(code, kDone) << c.start << " " << c.period;
      EXPECT_TRUE(weights) << c.start << " " << c.period;
      continue;
    }
    EXPECT_LT(code, 0) << c.start << " " << c.period;
    EXPECT_FALSE(weights) << c.start << " " << c.period;
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages.back().number, rbf::msg::kCycleTooLarge);
    EXPECT_THAT(log.messages.back().tokens, ::testing::Contains("h"));
  }
}

// A test run writes its target's statistics into its result: a target that the result cannot
// carry is refused, and nothing is written.
TEST(RBFMagnitudes, TestRunRefusesATargetItCannotCarry) {
  test::ScratchDirectory scratch;
  auto table = stepTable();
  ZORValuePredictionParameters p = stepParameters(table.get());
  p.pcvResultFile = scratch.path("step.rbf");
  RBFRunOutcome outcome;
  ASSERT_EQ(zorRunRBF(p, outcome), kDone);
  auto huge = scaledStep({.y = 1e200});
  p.pcvDataSourceInput = huge.get();
  p.cvUseMode = ZOR_UseMode::kTest;
  p.pcvInputResultFile = p.pcvResultFile;
  p.pcvResultFile = scratch.path("tested.rbf");
  MessageLog log;
  EXPECT_LT(zorRunRBF(p, outcome), 0);
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages.back().number, rbf::msg::kNumbersTooLarge);
  EXPECT_FALSE(std::ifstream(p.pcvResultFile).good());
}

// Under "MissingValues" a pass of its own gives x its valid range first. Its sample (two in, one
// out) holds 100 of the 150 step records and 1e6: mean 9975 and standard deviation about 99000,
// so the range ends near 208000. 1e6 is marked missing and leaves its record out; the pre-pass's
// sample is then the 100 records of x = 1..149 with x not divisible by 3, 33 of them above 100.
TEST(RBFPrePass, MarksOutliersMissingOnceTheRangesAreKnown) {
  std::vector<test::Row> rows;
  for (int x = 1; x <= 150; ++x) rows.push_back({double(x), x > 100 ? 1.0 : 0.0});
  rows.push_back({1e6, 1.0});
  MemoryTable table({{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kContinuous}},
                    std::move(rows));
  ZORValuePredictionParameters p = stepParameters(&table);
  p.pcvOptions = "-outliers MissingValues";
  MessageLog log;
  ZORRBFModel model;
  ASSERT_TRUE(prePassDone(model, p));
  ASSERT_EQ(model.continuousFields().size(), 1U);
  const ZORContinuousStatistics& x = model.continuousFields()[0]->continuousStatistics();
  EXPECT_EQ(x.getNumberOfValues(), 100);
  EXPECT_EQ(x.getHighestValue(), 149.0);
  const ZORContinuousStatistics& y = model.run().predicted->continuousStatistics();
  EXPECT_EQ(y.getNumberOfValues(), 100);
  EXPECT_DOUBLE_EQ(y.getMean(), 0.33);
}

// The errors of a continuous target are histogrammed over half its valid width either side of 0.
// The step's sample target has mean 0.33 and a reach of two deviations (0.94) past both ends of
// 0..1: buckets of 1/20 from 0 to the first limit above 1 make the width 1.05.
TEST(RBFPrePass, SpreadsTheErrorsOverTheTargetsValidRange) {
  auto table = stepTable();
  const ZORValuePredictionParameters p = stepParameters(table.get());
  MessageLog log;
  ZORRBFModel model;
  ASSERT_TRUE(prePassDone(model, p));
  const ZORContinuousStatistics& errors = model.errorField().continuousStatistics();
  EXPECT_NEAR(errors.getLowerValidLimit(), -0.525, 1e-12);
  EXPECT_NEAR(errors.getUpperValidLimit(), 0.525, 1e-12);
  EXPECT_EQ(errors.getNumberOfHistoBuckets(), 20);
  EXPECT_DOUBLE_EQ(model.offset(), 0.33);
}

// Adds up what a test pass left in the leaves of the tree.
struct LeafTotals {
  double records = 0.0;
  double targetSum = 0.0;
  long targetValues = 0;
  long errors = 0;
};
void addLeaves(const ZORRBFTree& node, LeafTotals& totals) {
  if (!node.isLeaf()) {
    addLeaves(*node.son(0), totals);
    addLeaves(*node.son(1), totals);
    return;
  }
  const ZORRStatisticsBearer& s = statisticsOf(*node.getRegion());
  totals.records += s.recordCount;
  totals.targetSum += s.targetSum;
  totals.targetValues += s.targetContinuous.getNumberOfValues();
  totals.errors += errorsOf(*node.getRegion()).errorHistogram.getNumberOfValues();
}

// A test scores every record in the leaf that owns it: the leaves hold the 150 records, the 50
// targets of 1, and an error each, on the scale of the training's (see the pre-pass above).
TEST(RBFTestPass, GivesEachLeafItsRecordsTargetsAndErrors) {
  test::ScratchDirectory scratch;
  auto table = stepTable();
  ZORValuePredictionParameters p = stepParameters(table.get());
  p.pcvResultFile = scratch.path("step.rbf");
  RBFRunOutcome outcome;
  ASSERT_EQ(zorRunRBF(p, outcome), kDone);
  p.cvUseMode = ZOR_UseMode::kTest;
  p.pcvInputResultFile = p.pcvResultFile;
  MessageLog log;
  ZORRBFModel model;
  ASSERT_EQ(model.initialize(p), kDone);
  ASSERT_EQ(model.openDataCursor(), kDone);
  ASSERT_EQ(model.readResultStatistics(), kDone);
  // The errors are histogrammed over the target's valid range, as in training.
  const ZORContinuousStatistics& errors = model.errorField().continuousStatistics();
  EXPECT_NEAR(errors.getLowerValidLimit(), -0.525, 1e-12);
  EXPECT_NEAR(errors.getUpperValidLimit(), 0.525, 1e-12);
  model.computeVectorSize();
  ZORRBFControl control(&model);
  ASSERT_EQ(control.buildResultRegions(model.loadedResult()), kDone);
  control.regionModel()->attachTrainingData();
  // The training sample's target, 33 of 100 at 1: variance 0.33 · 0.67 · 100 / 99.
  EXPECT_NEAR(control.regionModel()->currentRegion()->targetVariance(), 0.2211 * 100.0 / 99.0,
              1e-12);
  ASSERT_EQ(control.doPassTestAndApplication(), kDone);
  LeafTotals totals;
  addLeaves(*control.regionModel()->root(), totals);
  EXPECT_EQ(totals.records, 150.0);
  EXPECT_EQ(totals.targetSum, 50.0);
  EXPECT_EQ(totals.targetValues, 150);
  EXPECT_EQ(totals.errors, 150);
}

// With quantiles, a test measures the quantile regions of the result again: one for each that the
// result stores, in its order and with its weight, numbered after the regions read.
TEST(RBFTestPass, MeasuresTheQuantileRegionsOfTheResult) {
  test::ScratchDirectory scratch;
  auto table = stepTable();
  ZORValuePredictionParameters p = stepParameters(table.get());
  p.pcvResultFile = scratch.path("step.rbf");
  p.cvComputeQuantiles = true;
  p.pcvQuantileLimits = {25, 50, 75};
  RBFRunOutcome outcome;
  ASSERT_EQ(zorRunRBF(p, outcome), kDone);
  ReturnCode code = kDone;
  const ZORDPredictionResult stored(code, p.pcvResultFile);
  ASSERT_GE(code, 0);
  std::vector<double> weights;
  for (const auto& region : stored.getRegions()) {
    if (region->type == static_cast<long>(ZOR_RegionType::kQuantile)) {
      weights.push_back(region->weight);
    }
  }
  ASSERT_FALSE(weights.empty());
  const long regions = std::ssize(stored.getRegions());
  p.cvUseMode = ZOR_UseMode::kTest;
  p.pcvInputResultFile = p.pcvResultFile;
  MessageLog log;
  ZORRBFModel model;
  ASSERT_EQ(model.initialize(p), kDone);
  ASSERT_EQ(model.openDataCursor(), kDone);
  ASSERT_EQ(model.readResultStatistics(), kDone);
  model.computeVectorSize();
  ZORRBFControl control(&model);
  ASSERT_EQ(control.buildResultRegions(model.loadedResult()), kDone);
  control.regionModel()->attachTrainingData();
  const auto& measured = control.regionModel()->quantileRegions();
  ASSERT_EQ(measured.size(), weights.size());
  for (std::size_t i = 0; i < measured.size(); ++i) {
    EXPECT_EQ(measured[i]->weight(), weights[i]) << i;
    EXPECT_EQ(measured[i]->getRegionNumber(), regions + 1 + static_cast<long>(i)) << i;
  }
  ASSERT_EQ(control.doPassTestAndApplication(), kDone);
  long records = 0;
  for (const auto& region : measured) records += errorsOf(*region).outOfSampleCount;
  EXPECT_EQ(records, 150);
}

// A test or application run reports why it cannot read its result file: the file's name where the
// file cannot be had, the reader's words where its document cannot be read. Message 3226 after
// them hid them.
TEST(RBFTestPass, SaysWhyItCannotReadItsResultFile) {
  test::ScratchDirectory scratch;
  auto table = stepTable();
  const struct {
    const char* what;
    std::string file;
    long number;
    std::string text;
  } cases[] = {
      {"no file", scratch.path("none.rbf"), 2025,
       "The file \"" + scratch.path("none.rbf") + "\" cannot be opened."},
      {"no result file", scratch.write("other.rbf", "ZOR-TREE-RESULTS\n"), 2038,
       "\"" + scratch.path("other.rbf") +
           "\" cannot be read as a result file of the expected kind."},
      {"a broken document",
       scratch.write("broken.rbf", "ZOR-RBF-PREDICTION-RESULTS\nbroken\n5\n<PMML\n"), 2101,
       "The document cannot be parsed: unexpected end of input (line 1)."},
  };
  for (const auto& c : cases) {
    ZORValuePredictionParameters p = stepParameters(table.get());
    p.cvUseMode = ZOR_UseMode::kTest;
    p.pcvInputResultFile = c.file;
    MessageLog log;
    RBFRunOutcome outcome;
    EXPECT_LT(zorRunRBF(p, outcome), 0) << c.what;
    ASSERT_FALSE(log.messages.empty()) << c.what;
    EXPECT_EQ(log.messages.back().number, c.number) << c.what;
    EXPECT_EQ(log.messages.back().text(), c.text) << c.what;
  }
}

// The "record" lines of the data sample that follows the line "ZOR-DATA-SAMPLE".
std::vector<std::string> sampleRecords(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> records;
  bool inSample = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ZOR-DATA-SAMPLE", 0) == 0) inSample = true;
    if (inSample && line.rfind("record", 0) == 0) records.push_back(line);
  }
  return records;
}

// The chart's columns are shares of all 150 records and of the 50 true ones. The fit ranks every
// true record above every other, so "% of true" reaches 100 with the 50th record (33 of all), and
// both columns end at 100.
TEST(RBFGainsChart, GivesSharesOfAllRecordsAndOfTheTrueOnes) {
  test::ScratchDirectory scratch;
  auto table = stepTable();
  RBFRunOutcome outcome;
  ZORValuePredictionParameters p = stepParameters(table.get());
  p.pcvResultFile = scratch.path("step.rbf");
  ASSERT_EQ(zorRunRBF(p, outcome), kDone);
  p.cvUseMode = ZOR_UseMode::kTest;
  p.pcvInputResultFile = p.pcvResultFile;
  p.pcvResultFile = scratch.path("tested.rbf");
  p.cvProduceGainChart = true;
  ASSERT_EQ(zorRunRBF(p, outcome), kDone);
  const std::vector<std::string> records = sampleRecords(p.pcvResultFile);
  ASSERT_EQ(records.size(), 100U);
  const auto allTrue =
      std::ranges::find_if(records, [](const std::string& r) { return r.ends_with("\t100"); });
  ASSERT_NE(allTrue, records.end());
  EXPECT_EQ(*allTrue, "record\t33\t100");
  EXPECT_EQ(records[99], "record\t100\t100");
}

// The chart ranks the records by their prediction, whatever the target's values: a step from 100
// to 150 gives the chart of the step from 0 to 1 above, where every record used to fall into the
// one bucket of predictions at or above 1, and no target was the true value 1.
TEST(RBFGainsChart, RanksTheRecordsOfAnyNumericTarget) {
  test::ScratchDirectory scratch;
  std::vector<std::string> charts[2];
  const double steps[2][2] = {{0.0, 1.0}, {100.0, 150.0}};
  for (int k = 0; k < 2; ++k) {
    std::vector<test::Row> rows;
    for (int x = 1; x <= 150; ++x) rows.push_back({double(x), steps[k][x > 100 ? 1 : 0]});
    auto table = std::make_unique<MemoryTable>(
        std::vector<std::pair<std::string, ZOR_FieldType>>{{"x", ZOR_FieldType::kContinuous},
                                                           {"y", ZOR_FieldType::kContinuous}},
        std::move(rows));
    ZORValuePredictionParameters p = stepParameters(table.get());
    p.pcvResultFile = scratch.path("step.rbf");
    RBFRunOutcome outcome;
    ASSERT_EQ(zorRunRBF(p, outcome), kDone);
    p.cvUseMode = ZOR_UseMode::kTest;
    p.pcvInputResultFile = p.pcvResultFile;
    p.pcvResultFile = scratch.path("tested.rbf");
    p.cvProduceGainChart = true;
    ASSERT_EQ(zorRunRBF(p, outcome), kDone);
    charts[k] = sampleRecords(p.pcvResultFile);
  }
  ASSERT_EQ(charts[1].size(), 100U);
  EXPECT_EQ(charts[1], charts[0]);
  // The first 33 percent are the 50 records of the upper step.
  EXPECT_EQ(charts[1][32], "record\t33\t100");
  EXPECT_EQ(charts[1][31], "record\t32\t96");
}

// With a working directory the later passes read the records back from the buffer, which must
// keep the columns that the output copies as well as those the model reads.
TEST(RBFOutputTable, CopiesTheColumnsThatAreNoInputsFromTheBuffer) {
  test::ScratchDirectory scratch;
  std::vector<test::Row> rows;
  for (int x = 1; x <= 150; ++x) {
    rows.push_back({double(1000 + x), double(x), std::string(x % 2 == 0 ? "even" : "odd"),
                    x > 100 ? 1.0 : 0.0});
  }
  MemoryTable table({{"id", ZOR_FieldType::kContinuous},
                     {"x", ZOR_FieldType::kContinuous},
                     {"label", ZOR_FieldType::kCategorical},
                     {"y", ZOR_FieldType::kContinuous}},
                    std::move(rows));
  test::MemoryOutput output;
  ZORValuePredictionParameters p = stepParameters(&table);
  p.pcvResultFile = scratch.path("step.rbf");
  p.pcvWorkingDirectory = scratch.path("");
  p.pcvOutputFields = {"id", "label", "x"};
  p.pcvOutputCursor = &output;
  MessageLog log;
  RBFRunOutcome outcome;
  ASSERT_EQ(zorRunRBF(p, outcome), kDone);
  ASSERT_EQ(output.rows.size(), 150U);
  EXPECT_THAT(output.columns, ElementsAre("id", "label", "x", "predicted", "region"));
  for (int x = 1; x <= 150; ++x) {
    const test::Row& row = output.rows[x - 1];
    EXPECT_EQ(row[0], test::Cell(double(1000 + x))) << x;
    EXPECT_EQ(row[1], test::Cell(std::string(x % 2 == 0 ? "even" : "odd"))) << x;
    EXPECT_EQ(row[2], test::Cell(double(x))) << x;
  }
}

// The rows of a training run's output are labelled with the quantiles that its model keeps once
// the empty ones are dropped, as an application of the model labels them: they were labelled with
// those before, and 19 of these 80 rows differed.
TEST(RBFOutputTable, LabelsRowsWithTheQuantilesThatTheModelKeeps) {
  test::ScratchDirectory scratch;
  std::vector<test::Row> rows;
  for (int x = 1; x <= 80; ++x) rows.push_back({double(x), x > 60 ? 1.0 : 0.0});
  MemoryTable table({{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kContinuous}},
                    std::move(rows));
  ZORValuePredictionParameters p = stepParameters(&table);
  p.pcvResultFile = scratch.path("step.rbf");
  p.cvComputeQuantiles = true;
  p.pcvQuantileLimits.clear();
  for (int q = 4; q <= 96; q += 4) p.pcvQuantileLimits.push_back(q);
  p.pcvLowerQuantileField = "lo";
  p.pcvUpperQuantileField = "hi";
  p.pcvOutputFields = {"x"};
  test::MemoryOutput trained;
  p.pcvOutputCursor = &trained;
  MessageLog log;
  RBFRunOutcome outcome;
  ASSERT_EQ(zorRunRBF(p, outcome), kDone);
  ReturnCode code = kDone;
  const ZORDPredictionResult stored(code, p.pcvResultFile);
  ASSERT_GE(code, 0);
  // The fixture drops some.
  EXPECT_LT(stored.getQuantileLabels().size(), p.pcvQuantileLimits.size());

  p.cvUseMode = ZOR_UseMode::kApplication;
  p.pcvInputResultFile = p.pcvResultFile;
  p.pcvResultFile.clear();
  test::MemoryOutput applied;
  p.pcvOutputCursor = &applied;
  ASSERT_EQ(zorRunRBF(p, outcome), kDone);
  EXPECT_THAT(trained.columns, ElementsAre("x", "predicted", "region", "lo", "hi"));
  EXPECT_EQ(applied.columns, trained.columns);
  ASSERT_EQ(trained.rows.size(), 80U);
  EXPECT_EQ(applied.rows, trained.rows);
}

// A test run keeps the quantile regions of its model, and so their labels: -quantiles renamed
// them (50 named the regions 0-50, 50-100 and 100-100 six times) and is now passed over with a
// warning. Words of the options that no option takes, NORMALIZED_ERROR= (the setting Accuracy
// gives a training run its accuracy) and the options of an application are reported.
TEST(RBFTestPass, KeepsTheQuantileLabelsOfItsModelAndReportsOptionsItDoesNotUse) {
  test::ScratchDirectory scratch;
  auto table = stepTable();
  ZORValuePredictionParameters p = stepParameters(table.get());
  p.pcvResultFile = scratch.path("step.rbf");
  p.cvComputeQuantiles = true;
  p.pcvQuantileLimits = {25, 50, 75};
  RBFRunOutcome outcome;
  {
    MessageLog log;
    p.pcvOptions = "NORMALIZED_ERROR=3 -outliers a MinMax b";
    ASSERT_EQ(zorRunRBF(p, outcome), kDone);
    EXPECT_EQ(log.tokensOf(rbf::msg::kOptionNotUsed), (Tokens{"NORMALIZED_ERROR=3 a b"}));
  }
  ReturnCode code = kDone;
  const ZORDPredictionResult model(code, p.pcvResultFile);
  ASSERT_GE(code, 0);
  EXPECT_EQ(model.getOutlierTreatment(), ZOR_OutlierTreatment::kMinMax);
  for (const char* option : {"-quantiles 50", "-quantiles 5;10;25;50;75;90;95"}) {
    ZORValuePredictionParameters t = p;
    t.cvUseMode = ZOR_UseMode::kTest;
    t.pcvInputResultFile = p.pcvResultFile;
    t.pcvResultFile = scratch.path("tested.rbf");
    t.pcvOptions = option;
    MessageLog log;
    ASSERT_EQ(zorRunRBF(t, outcome), kDone) << option;
    EXPECT_EQ(log.tokensOf(rbf::msg::kQuantileOptionOfTest), (Tokens{option + 11})) << option;
    EXPECT_TRUE(log.tokensOf(rbf::msg::kOptionNotUsed).empty()) << option;
    const ZORDPredictionResult tested(code, t.pcvResultFile);
    ASSERT_GE(code, 0);
    EXPECT_EQ(tested.getQuantileLabels(), model.getQuantileLabels()) << option;
    NameList names;
    for (const auto& region : tested.getRegions()) {
      if (region->type == static_cast<long>(ZOR_RegionType::kQuantile)) {
        names.push_back(region->number);
      }
    }
    NameList stored;
    for (const auto& region : model.getRegions()) {
      if (region->type == static_cast<long>(ZOR_RegionType::kQuantile)) {
        stored.push_back(region->number);
      }
    }
    EXPECT_EQ(names, stored) << option;
  }
  ZORValuePredictionParameters a = p;
  a.cvUseMode = ZOR_UseMode::kApplication;
  a.pcvInputResultFile = p.pcvResultFile;
  a.pcvResultFile.clear();
  a.pcvOutputFields = {"x"};
  test::MemoryOutput output;
  a.pcvOutputCursor = &output;
  a.pcvOptions = " -outliers MinMax ";
  MessageLog log;
  ASSERT_EQ(zorRunRBF(a, outcome), kDone);
  EXPECT_EQ(log.tokensOf(rbf::msg::kOptionNotUsed), (Tokens{"-outliers MinMax"}));
}

}  // namespace
}  // namespace zor
