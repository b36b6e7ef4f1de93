// The pieces of a regression run around the computation: the scan of the categorical inputs, the
// check of a run's inputs, the model-fitting table, the older term table and the device's model.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "anacore/messages/message_service.h"
#include "engines/regression/legacy/categorical_variables.h"
#include "engines/regression/legacy/regression_tables.h"
#include "engines/regression/regression_document.h"
#include "engines/regression/training/model_fitting.h"
#include "engines/regression/training/stepwise_regression.h"
#include "support/memory_table.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

// Collects the messages of the code under test. scope_ is built from messages_ and must be
// declared after it, so that it is built later and destroyed first.
class TrainingParts : public ::testing::Test {
 protected:
  ZORMsg messages_;
  ZORMsg::Scope scope_{messages_};
};

MemoryTable targetTable(const std::vector<double>& targets) {
  std::vector<Row> rows;
  rows.reserve(targets.size());
  for (double y : targets) rows.push_back({y, std::string("a")});
  return MemoryTable({{"y", ZOR_FieldType::kContinuous}, {"c", ZOR_FieldType::kCategorical}}, rows);
}

TEST_F(TrainingParts, SortFieldsMovesCategoricalFieldsToTheEnd) {
  MemoryTable table({{"n1", ZOR_FieldType::kContinuous},
                     {"c1", ZOR_FieldType::kCategorical},
                     {"n2", ZOR_FieldType::kContinuous},
                     {"c2", ZOR_FieldType::kDiscrete}},
                    {});
  // The numeric fields may change their order. The first case follows from walking back from the
  // end and swapping each categorical field with the last one not yet placed: c2 swaps with n2,
  // giving c1 n1 n2 c2, then c1 swaps with n2, giving n2 n1 c1 c2. A discrete field such as c2
  // counts as categorical.
  const struct {
    NameList names;
    long first;
    NameList sorted;
    long count;
  } cases[] = {
      {{"c1", "n1", "c2", "n2"}, 0, {"n2", "n1", "c1", "c2"}, 2},
      {{"n1", "n2", "c1"}, 0, {"n1", "n2", "c1"}, 1},
      {{"c1", "n1", "n2"}, 1, {"c1", "n1", "n2"}, 0},  // Before `first` nothing moves.
      {{"n1", "c1", "n2", "c2"}, 1, {"n1", "n2", "c1", "c2"}, 2},
      {{"n1", "n2"}, 0, {"n1", "n2"}, 0},
  };
  for (const auto& c : cases) {
    NameList names = c.names;
    // Starts at -1 so that a count of 0 must have been written by sortFields.
    long count = -1;
    ZORCAVarList::sortFields(table, names, count, c.first);
    EXPECT_EQ(names, c.sorted) << c.names.front() << " " << c.first;
    EXPECT_EQ(count, c.count) << c.names.front() << " " << c.first;
  }
}

TEST_F(TrainingParts, InitGathersMembersAndTargetFigures) {
  std::vector<Row> rows = {{1.0, std::string("b"), 0.0},
                           {1.0, std::monostate(), 1.0},
                           {2.0, std::string("a"), 2.0},
                           {std::monostate(), std::string("c"), 3.0}};
  MemoryTable table({{"y", ZOR_FieldType::kContinuous},
                     {"c", ZOR_FieldType::kCategorical},
                     {"x", ZOR_FieldType::kContinuous}},
                    rows);
  ZORCAVarList list;
  NameList names{"y", "c", "x"};
  long count = 0;
  ASSERT_EQ(list.init(table, names, count, 1), kDone);
  EXPECT_EQ(names, (NameList{"y", "x", "c"}));
  EXPECT_EQ(count, 1);
  // Targets 1, 1, 2: mean 4/3, population deviation sqrt(2)/3; the first value is not counted
  // among the smallest, so each extreme has a share of 1/3.
  EXPECT_NEAR(list.getTargetMean(), 4.0 / 3.0, 1e-15);
  EXPECT_NEAR(list.getTargetStdDev(), std::sqrt(2.0) / 3.0, 1e-15);
  EXPECT_EQ(list.getConcentrationFlag(), 1.0);
  EXPECT_EQ(list.getExtremesFlag(), 1.0);
  // Members are numbered as they appear: b is 0, a is 1, c is 2. The missing entry in the second
  // row is no member, while c counts although its row has no target.
  EXPECT_EQ(list.getTotalNumberOfMembers(), 3);
  EXPECT_EQ(list.getMapping("c", "b"), 0);
  EXPECT_EQ(list.getMapping("c", "c"), 2);
  EXPECT_EQ(table.getState(), ZORDataInput::State::kClosed);

  // A third value above a largest that differs from the smallest clears the extremes flag. A
  // target far from zero keeps its spread.
  MemoryTable rising = targetTable({1e9 + 1.0, 1e9 + 2.0, 1e9 + 3.0});
  ZORCAVarList risingList;
  names = {"y", "c"};
  ASSERT_EQ(risingList.init(rising, names, count, 1), kDone);
  EXPECT_EQ(risingList.getExtremesFlag(), 0.0);
  EXPECT_NEAR(risingList.getTargetMean(), 1e9 + 2.0, 1e-6);
  // The squares lie near 1e18, where doubles are 128 apart, so a plain sum of squares would
  // swallow the variance of 2/3. The tolerance of 1e-12 rules out such a shortcut.
  EXPECT_NEAR(risingList.getTargetStdDev(), std::sqrt(2.0 / 3.0), 1e-12);
}

TEST_F(TrainingParts, InitRefusesTargetsThatCannotBeFitted) {
  // A target without spread is refused with its own number. The case of 1e12 checks that rounding
  // in large equal values is not taken for a spread.
  const struct {
    std::vector<double> targets;
    long number;
  } cases[] = {
      {{5.0}, 7279},  // Fewer values than the two names.
      {{5.0, 5.0, 5.0}, 7280},
      {{1e12, 1e12, 1e12}, 7280},
  };
  for (const auto& c : cases) {
    MemoryTable table = targetTable(c.targets);
    ZORCAVarList list;
    NameList names{"y", "c"};
    long count = 0;
    EXPECT_EQ(list.init(table, names, count, 1), kError) << c.number;
    EXPECT_EQ(messages_.pending().number, c.number);
    EXPECT_EQ(messages_.pending().tokens, Tokens{"y"});
    EXPECT_EQ(table.getState(), ZORDataInput::State::kClosed);
  }
  MemoryTable broken = targetTable({1.0, 2.0, 3.0, 4.0});
  // A read that fails midway must come back as a negative code, not as figures from the rows read
  // so far.
  broken.failAfter(2);
  ZORCAVarList list;
  NameList names{"y", "c"};
  long count = 0;
  EXPECT_LT(list.init(broken, names, count, 1), 0);
}

TEST(CategoricalVariables, CountTheMembersOfEachVariable) {
  ZORCAVarList list;
  list.updateVariable("c", "a");
  list.updateVariable("c", "b");
  // A known name adds nothing; a new one adds a variable without members.
  EXPECT_EQ(list.updateVariable("c"), kDone);
  EXPECT_EQ(list.updateVariable("e"), kDone);
  ASSERT_EQ(list.getNumberOfVariables(), 2);
  long index = 0;
  std::vector<long> members;
  // The call returns the member count at index and moves index on. Zero is a valid count, here for
  // e, so only a negative result ends the loop. index then stays at 2, and a negative index is
  // left as it is.
  for (long n = list.getNextNbOfMembers(index); n >= 0; n = list.getNextNbOfMembers(index)) {
    members.push_back(n);
  }
  EXPECT_EQ(members, (std::vector<long>{2, 0}));
  EXPECT_EQ(index, 2);
  index = -1;
  EXPECT_EQ(list.getNextNbOfMembers(index), -1);
  EXPECT_EQ(index, -1);
}

TEST_F(TrainingParts, WriteMappingAddsIndicatorColumns) {
  MemoryTable table({{"x", ZOR_FieldType::kContinuous},
                     {"c", ZOR_FieldType::kCategorical},
                     {"d", ZOR_FieldType::kCategorical}},
                    {{1.0, std::string("a"), std::string("p")},
                     {2.0, std::string("b"), std::monostate()},
                     {3.0, std::string("z"), std::string("p")}});
  ZORCAVarList list;
  list.updateVariable("c", "a");
  list.updateVariable("c", "b");
  list.updateVariable("d", "p");
  list.initArrayOffsets();
  MemoryOutput out;
  ASSERT_EQ(list.writeMapping(table, {"x", "c", "d"}, &out, 1), kDone);
  EXPECT_EQ(out.columns, (NameList{"x", "c", "d", "c(a)", "c(b)", "d(p)"}));
  ASSERT_EQ(out.rows.size(), 3U);
  // Each known member has one indicator column after the copied input. A missing value, as d in
  // the second row, and an unknown member, as z in the third, leave all indicators of their
  // variable at 0.
  EXPECT_EQ(out.rows[0], (Row{1.0, std::string("a"), std::string("p"), 1.0, 0.0, 1.0}));
  EXPECT_EQ(out.rows[1], (Row{2.0, std::string("b"), std::monostate(), 0.0, 1.0, 0.0}));
  EXPECT_EQ(out.rows[2], (Row{3.0, std::string("z"), std::string("p"), 0.0, 0.0, 1.0}));

  // Without categorical variables no column is written, and mapValues returns 0 and leaves the
  // array alone.
  ZORCAVarList empty;
  MemoryOutput none;
  EXPECT_EQ(empty.writeMapping(table, {"x"}, &none, 1), kDone);
  EXPECT_TRUE(none.columns.empty());
  std::vector<double> values{9.0};
  EXPECT_EQ(empty.mapValues({}, 0, values, 0), 0);
  EXPECT_EQ(values[0], 9.0);
}

TEST_F(TrainingParts, CheckInputVariables) {
  using Names = std::vector<std::string>;
  // Fewer inputs than training variables fail without names. With enough inputs, an absent
  // training variable fails and is named, while a surplus input leaves a message but still returns
  // kDone. The order of the names does not matter.
  const struct {
    Names input;
    Names training;
    ReturnCode code;
    long number;
    Tokens tokens;
  } cases[] = {
      {{"A", "B", "C"}, {"A", "B"}, kDone, 7276, {"C,"}},
      {{"A", "C"}, {"A", "B"}, kError, 7275, {"B,"}},
      {{"A"}, {"A", "B"}, kError, 7274, {}},
      {{"B", "A"}, {"A", "B"}, kDone, 0, {}},
  };
  for (const auto& c : cases) {
    // The service lives as long as the test, so the message of an earlier case could still be
    // pending in the last one, which expects none.
    messages_.clearPending();
    EXPECT_EQ(ZORSPFunction::checkInputVariables(c.input, c.training), c.code) << c.number;
    EXPECT_EQ(messages_.pending().number, c.number);
    EXPECT_EQ(messages_.pending().tokens, c.tokens) << c.number;
  }
}

TEST_F(TrainingParts, ModelFittingKeepsAbout150RowsAndAlignsMissingTexts) {
  ZORNumericField amount("amount", ZOR_FieldType::kContinuous);
  ZORCategoricalField region("region");
  const FieldList fields{&amount, &region};

  ZORSPModelFitting small;
  small.set("observed", "predicted", {"amount", "region"}, 0, 1, 100);
  EXPECT_EQ(small.getStep(), 1.0);
  for (long i = 1; i <= 100; ++i) {
    if (i % 2 == 0) {
      amount.setValue(static_cast<double>(i));
      region.setValue("r" + std::to_string(i));
    } else {
      // Missing values need a place of their own in each column. If they were skipped, index 41 of
      // the text column would hold the 42nd even record, r84, and not r42.
      amount.setMissing();
      region.setMissing();
    }
    small.add(static_cast<double>(i), -static_cast<double>(i), fields);
  }
  // Three columns come before the fields: the record number in column 0, then observed and
  // predicted. That puts amount in column 3 and region in column 4.
  ASSERT_EQ(small.getNumberOfColumns(), 5);
  EXPECT_EQ(small.getColumnHeading(3), "amount");
  EXPECT_TRUE(small.isStringColumn(4));
  EXPECT_EQ(small.getNumberOfRows(), 100);  // The text column, the last, has every row.
  EXPECT_EQ(small.getString(99, 4), "r100");
  EXPECT_EQ(small.getDecimal(0, 3), DBL_MAX);
  EXPECT_EQ(small.getString(0, 4), "");
  // Row 42 is record 42 with its own text, not that of a later record.
  EXPECT_EQ(small.getDecimal(41, 0), 42.0);
  EXPECT_EQ(small.getDecimal(41, 2), -42.0);
  EXPECT_EQ(small.getDecimal(41, 3), 42.0);
  EXPECT_EQ(small.getString(41, 4), "r42");

  ZORSPModelFitting large;
  large.set("observed", "predicted", {}, 0, 0, 1500);
  // 1500 records over 150 rows give a step of 10. Record 1 is kept and record 10 is not: one row,
  // and 149 more for 20 to 1500.
  EXPECT_EQ(large.getStep(), 10.0);
  for (long i = 1; i <= 1500; ++i) large.add(0.0, 0.0, {});
  ASSERT_EQ(large.getNumberOfRows(), 150);
  const double kept[] = {1, 20, 30, 40};
  for (long r = 0; r < 4; ++r) EXPECT_EQ(large.getDecimal(r, 0), kept[r]);
  EXPECT_EQ(large.getDecimal(149, 0), 1500.0);
}

// y = 1 + 2 x + 0.5 x^2 + (3 for c = b) + small noise, with a categorical input of three members.
class OlderTermTable : public TrainingParts {
 protected:
  // The order matters: the correlation is sized, filled with every row and calculated, and only
  // then used for the regression.
  void SetUp() override {
    const long n = 1 + 2 + 3;  // target, x, x^2, c(a), c(b), c(c)
    ASSERT_EQ(regression_.createCorrelation(n), kDone);
    regression_.setGroup(3, 6);
    for (long i = 0; i < 40; ++i) {
      const double x = static_cast<double>(i % 9) - 4.0;
      // The i / 5 breaks the tie between c and x. i * 7 % 3 equals i % 3, which i % 9 already
      // fixes, so without it the member would follow from x and their effects could not be told
      // apart.
      const long c = (i * 7 + i / 5) % 3;
      const double noise = static_cast<double>((i * 37) % 11) / 100.0 - 0.05;
      const double y = 1.0 + 2.0 * x + 0.5 * x * x + (c == 1 ? 3.0 : 0.0) + noise;
      // Exactly one indicator is 1 in each row. Their sum is constant, like an intercept, so one
      // of the three has to stay out of the model.
      double row[] = {y, x, x * x, c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0};
      regression_.addToCorrelation(row);
    }
    ASSERT_EQ(regression_.calculateCorrelation(1, 2), kDone);
    ASSERT_EQ(
        regression_.calculateRegression(static_cast<int>(ZORRegressionMethod::kFull), 0.05, 0.1),
        kDone);
    for (const char* member : {"a", "b", "c"}) categoricals_.updateVariable("c", member);
    categoricals_.initArrayOffsets();
    // y and x are the two numeric variables; x squared makes the third numeric column, and the
    // three indicators bring the total to six.
    counts_.numberOfNumericVariables = 2;
    counts_.numberOfNumericColumns = 3;
    counts_.numberOfCategoricalColumns = 3;
    counts_.numberOfColumns = 6;
  }

  ZORSPRegression regression_;
  ZORCAVarList categoricals_;
  ZORStatNumberOfVariables counts_;
  ScratchDirectory scratch_;
};

TEST_F(OlderTermTable, NamesEveryCategoricalColumnAndReadsBackAsNumericTerms) {
  ReturnCode status = kDone;
  const std::string path = scratch_.path("older.res");
  ZORStatLinearRegressionResult result(status, path);
  ZORSPFunction::writeRegressionData(result, "y", 0.95, 0, 0.0, 0);
  ZORSPFunction::writeRegressionAnova(result, regression_.getAnova());
  ZORSPFunction::writeRegressionTable(result, {"y", "x"}, 1, regression_, categoricals_, counts_);
  const ZORStatLinRegTable& table = *result.getLinRegTable();
  ASSERT_EQ(table.getSize(), 5);
  EXPECT_FALSE(table.hasTermVariables());
  const char* names[] = {"x", "x **2", "c(a)", "c(b)", "c(c)"};
  const ZORLIEquation& equation = *regression_.getEquation();
  long left = 0;
  for (long i = 0; i < 5; ++i) {
    EXPECT_EQ(table.getIndependentVariableName(i), names[i]);
    // Column 0 belongs to the target, so term i sits at i + 1 in the equation and in the means.
    EXPECT_EQ(table.getRegressionCoefficient(i), equation.coefficient[i + 1]) << names[i];
    EXPECT_EQ(table.getMean(i), regression_.getMeans()[static_cast<std::size_t>(i + 1)]);
    left += i >= 2 && table.getRegressionCoefficient(i) == 0.0;
  }
  EXPECT_EQ(left, 1);  // The reference member is out of the model but keeps its row.
  EXPECT_NEAR(table.getRegressionCoefficient(1), 0.5, 0.01);

  ASSERT_EQ(result.save(), kDone);
  // The file says nothing about the type of a variable, so on reading each term is numeric under
  // its full name. "x **2" is then a name and not a power, which is why the largest exponent is 1,
  // and no categorical column is counted. The six columns are the five terms and the target.
  EXPECT_EQ(scratch_.read("older.res").find("LINR type of variable"), std::string::npos);
  std::vector<std::string> numeric;
  int maxExponent = 0;
  std::vector<double> means;
  std::unique_ptr<ZORLIEquation> slots;
  ZORCAVarList read;
  ZORStatNumberOfVariables counts;
  ASSERT_EQ(
      ZORSPFunction::readRegressionTable2(path, numeric, maxExponent, means, slots, read, counts),
      kDone);
  EXPECT_EQ(numeric, (std::vector<std::string>(names, names + 5)));
  EXPECT_EQ(maxExponent, 1);
  EXPECT_EQ(counts.numberOfCategoricalColumns, 0);
  EXPECT_EQ(counts.numberOfColumns, 6);
}

TEST_F(TrainingParts, DeviceSetPrintAndSaveResult) {
  ZORStatXMLDevice device;
  testing::internal::CaptureStdout();
  device.print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No model loaded\n");
  device.set(nullptr);
  EXPECT_EQ(messages_.pending().number, 7505);
  EXPECT_EQ(device.getLinRegTable(), nullptr);

  ZORStatRegressionModel model;
  model.setIntercept(1.5);
  model.addNumericPredictorTerm("x", 1, 2.0, 0.0, 0.01);
  model.addCategoricalPredictorTerm("c", "a", 3.0, 0.02);
  device.set(&model);
  ASSERT_NE(device.getLinRegTable(), nullptr);
  // The categorical term comes first in the table, although x was added before c.
  EXPECT_EQ(device.getLinRegTable()->getPredName(0), "c");
  EXPECT_EQ(device.getLinRegTable()->getPredName(1), "x");
  EXPECT_EQ(device.getLinRegTable()->getIntercept(), 1.5);
  testing::internal::CaptureStdout();
  device.print();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Name: c"), std::string::npos);

  // set(nullptr) raised 7505 earlier, so the pending message is cleared to show that saveResult
  // raises its own.
  messages_.clearPending();
  EXPECT_EQ(device.saveResult(nullptr), kError);
  EXPECT_EQ(messages_.pending().number, 7505);
  ScratchDirectory scratch;
  EXPECT_EQ(device.saveResult(scratch.path("model.res").c_str()), kDone);
  // Success here does not mean that a file exists: the scratch directory stays empty.
  EXPECT_TRUE(scratch.list().empty());
}

}  // namespace
}  // namespace zor::test
