#include <gtest/gtest.h>

#include "anabase/value_mapping.h"
#include "anacore/messages/message_service.h"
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

// The parameters of a run over `fields` of `data`, each of them active and with statistics.
ZORDemoClusteringParameters parametersOf(ZORDataInput& data, const NameList& fields) {
  ZORDemoClusteringParameters p;
  p.pcvDataSourceInput = &data;
  p.pcvActiveFields = fields;
  p.pcvStatisticsFields = fields;
  return p;
}

// What building the model of a run gave: its code and the message that it left pending.
struct Built {
  ReturnCode code = kDone;
  Message pending;
};

Built build(const ZORDemoClusteringParameters& p) {
  ZORMsg service;
  const ZORMsg::Scope scope(service);
  Built built;
  const ZORSSegmentationModel model(p, built.code);
  built.pending = service.pending();
  return built;
}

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
// with it, so that y keeps its own. With a working directory or without one, a record with no
// value at all first or later, every record is counted once, however many passes were made; the
// records without values join no segment.
TEST(DemographicTraining, SeparatesGroupsAndDropsRepeatedNamesWithTheirSettings) {
  const struct {
    const char* what;
    bool workingDirectory;
    bool emptyFirst;
  } cases[] = {
      {"with a working directory", true, false},
      {"without one", false, false},
      {"first record empty", true, true},
      {"first record empty, without a working directory", false, true},
  };
  for (const auto& c : cases) {
    std::vector<test::Row> rows;
    if (c.emptyFirst) rows.push_back({std::monostate(), std::monostate()});
    for (int i = 0; i < 6; ++i) rows.push_back({double(i % 3), std::string("a")});
    rows.push_back({std::monostate(), std::monostate()});
    for (int i = 0; i < 6; ++i) rows.push_back({100.0 + i % 3, std::string("b")});
    MemoryTable table({{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kCategorical}},
                      rows);
    ZORDemoClusteringParameters p;
    p.pcvDataSourceInput = &table;
    if (c.workingDirectory) p.pcvWorkingDirectory = ZORUFile::getTempDirectory();
    p.pcvActiveFields = {"x", "x", "y"};
    p.pcvStatisticsFields = {"x", "y"};
    p.pcvFieldWeights = {1.0, 5.0, 2.0};
    ZORMsg service;
    ZORMsg::Scope scope(service);
    long unusable = 0;
    service.onMessage = [&](const Message& message) {
      if (message.number == 3135) ++unusable;
    };
    ReturnCode code = kDone;
    ZORSSegmentationModel model(p, code);
    EXPECT_EQ(code, 1) << c.what;  // The warning of the repeated name.
    ASSERT_EQ(model.runKind(), c.workingDirectory ? ZORSSegmentationModel::kRecordsKeepSegments
                                                  : ZORSSegmentationModel::kRecordsCountedAnew)
        << c.what;
    ASSERT_EQ(model.catWeights().size(), 1u);
    EXPECT_EQ(model.catWeights()[0], 2.0);
    EXPECT_EQ(model.contWeights()[0], 1.0);

    ASSERT_EQ(model.beginPass(), kDone);
    ASSERT_EQ(model.buildFirstSegment(), kDone) << c.what;
    ZORDataInput& input = *model.miningInput();
    for (int pass = 0; pass < 3; ++pass) {
      if (pass > 0) {
        ASSERT_EQ(model.beginPass(), kDone);
      }
      int newSegment = 0;
      while (input.getNextRecord()) ASSERT_GE(model.processOneRecord(1, newSegment), 0);
      double S = 0, T = 0, condorcet = 0;
      model.calculateCondorcetOfModel(S, T, condorcet);
    }
    model.dropEmptySegments();
    ASSERT_EQ(model.segments().size(), 2u) << c.what;
    EXPECT_EQ(model.segments()[0]->ivNumberOfMembers, 6) << c.what;
    EXPECT_EQ(model.segments()[1]->ivNumberOfMembers, 6) << c.what;
    EXPECT_EQ(model.segments()[0]->ivCatDistributions[0].getFrequency(0), 6) << c.what;
    EXPECT_EQ(model.segments()[1]->ivCatDistributions[0].getFrequency(1), 6) << c.what;
    EXPECT_EQ(model.segments()[1]->ivContDistributions[0].getNumberOfValues(), 6) << c.what;
    EXPECT_EQ(unusable, c.emptyFirst ? 2 : 1) << c.what;  // Pass 1 reports each.
  }
}

// A weighting type outside 0 to 4 is refused, naming the field. A discrete numeric field of 1001
// values is only a warning, whose status record carries the run's phase at that moment (the
// statistics), not the phase a run begins with.
TEST(DemographicTraining, RefusesUnknownWeightingTypesAndReportsLargeTablesInTheRunsPhase) {
  std::vector<test::Row> rows;
  rows.reserve(1001);
  for (int i = 0; i < 1001; ++i) rows.push_back({double(i), std::string(i % 2 != 0 ? "a" : "b")});
  MemoryTable table({{"k", ZOR_FieldType::kDiscreteNumeric}, {"y", ZOR_FieldType::kCategorical}},
                    rows);
  ZORDemoClusteringParameters p;
  p.pcvDataSourceInput = &table;
  p.pcvActiveFields = {"k", "y"};
  p.pcvStatisticsFields = {"k", "y"};
  ZORMsg service;
  ZORMsg::Scope scope(service);
  std::vector<Message> messages;
  std::vector<RunStatus> remarks;
  service.onMessage = [&](const Message& message) { messages.push_back(message); };
  service.onStatus = [&](const RunStatus& status) {
    if (status.remark != 0) remarks.push_back(status);
  };
  for (const long type : {5L, -1L}) {
    p.pcvWeightingFlags = {0, type};
    messages.clear();
    ReturnCode code = kDone;
    ZORSSegmentationModel refused(p, code);
    EXPECT_LT(code, 0) << type;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().number, 3153);
    EXPECT_NE(messages.back().text().find("field y "), std::string::npos) << messages.back().text();
  }
  p.pcvWeightingFlags = {0, 4};
  ReturnCode code = kDone;
  ZORSSegmentationModel model(p, code);
  EXPECT_EQ(code, kDone);
  ASSERT_EQ(remarks.size(), 1u);
  EXPECT_EQ(remarks[0].remark, 3146);
  EXPECT_EQ(remarks[0].phase, 3051);
  EXPECT_EQ(remarks[0].qualityName, 3060);
}

// Trains a model in that many passes, as zormine does, and drops the empty segments.
void trainPasses(ZORSSegmentationModel& model, int passes) {
  ASSERT_EQ(model.beginPass(), kDone);
  ASSERT_EQ(model.buildFirstSegment(), kDone);
  ZORDataInput& input = *model.miningInput();
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0) {
      ASSERT_EQ(model.beginPass(), kDone);
    }
    int newSegment = 0;
    while (input.getNextRecord()) ASSERT_GE(model.processOneRecord(1, newSegment), 0);
    double S = 0, T = 0, condorcet = 0;
    model.calculateCondorcetOfModel(S, T, condorcet);
  }
  model.dropEmptySegments();
}

// Three groups of ten, near 0, 1 and 2 times the scale, in one field of the given kind. Their
// sample standard deviation at scale 1 is 0.8309684835718231 (exact fractions).
MemoryTable scaledGroups(double scale, ZOR_FieldType type) {
  std::vector<test::Row> rows;
  for (int g = 0; g < 3; ++g) {
    for (int i = 0; i < 10; ++i) rows.push_back({(g + 0.01 * i) * scale});
  }
  return MemoryTable({{"v", type}}, rows);
}

// At any magnitude that the field can be compared at, the groups make three clusters of ten, and
// the distance unit is half the scaled standard deviation: no unit comes out as 0 or infinite.
// Below that a continuous field is refused by name; a discrete numeric one needs no Gaussian table.
TEST(DemographicTraining, ClustersTheSameGroupsAtEveryMagnitude) {
  constexpr double kDeviation = 0.8309684835718231;
  const struct {
    double scale;
    ZOR_FieldType type;
  } cases[] = {
      {1e-200, ZOR_FieldType::kContinuous},      {1.0, ZOR_FieldType::kContinuous},
      {1e160, ZOR_FieldType::kContinuous},       {1e300, ZOR_FieldType::kContinuous},
      {1e-310, ZOR_FieldType::kDiscreteNumeric}, {1e-200, ZOR_FieldType::kDiscreteNumeric},
      {1e160, ZOR_FieldType::kDiscreteNumeric},  {1e300, ZOR_FieldType::kDiscreteNumeric},
  };
  for (const auto& c : cases) {
    MemoryTable table = scaledGroups(c.scale, c.type);
    ZORDemoClusteringParameters p;
    p.pcvDataSourceInput = &table;
    p.pcvActiveFields = {"v"};
    p.pcvStatisticsFields = {"v"};
    ZORMsg service;
    ZORMsg::Scope scope(service);
    ReturnCode code = kDone;
    ZORSSegmentationModel model(p, code);
    ASSERT_EQ(code, kDone) << c.scale << ": " << service.pending().text();
    const double unit = 0.5 * kDeviation * c.scale;
    EXPECT_NEAR(model.getDistUnit(c.type, 0), unit, unit * 1e-9) << c.scale;
    trainPasses(model, 3);
    std::vector<long> members;
    for (const auto& segment : model.segments()) members.push_back(segment->ivNumberOfMembers);
    EXPECT_EQ(members, (std::vector<long>{10, 10, 10})) << c.scale;
  }
  MemoryTable tiny = scaledGroups(1e-310, ZOR_FieldType::kContinuous);
  ZORDemoClusteringParameters p;
  p.pcvDataSourceInput = &tiny;
  p.pcvActiveFields = {"v"};
  p.pcvStatisticsFields = {"v"};
  ZORMsg service;
  ZORMsg::Scope scope(service);
  ReturnCode code = kDone;
  ZORSSegmentationModel refused(p, code);
  EXPECT_LT(code, 0);
  EXPECT_EQ(service.pending().number, 3152);
  EXPECT_EQ(service.pending().tokens.at(0), "v");
}

// Settings that the votes cannot carry are refused, naming what they were given for: a negative
// maximum (a negative number of clusters once aborted the run), a field weight that is neither 0
// nor within 1e-100 to 1e100 (1e308 once made every Condorcet value NaN), and a width unit other
// than 0, 1 and 2. Weights at the ends of the range are taken.
TEST(DemographicTraining, RefusesSettingsTheVotesCannotCarry) {
  MemoryTable table = scaledGroups(1.0, ZOR_FieldType::kContinuous);
  const struct {
    const char* what;
    void (*change)(ZORDemoClusteringParameters&);
    long number;  // 0: taken.
    const char* token;
  } cases[] = {
      {"clusters -1", [](auto& p) { p.cvMaxNumberOfClusters = -1; }, 3154, "-1"},
      {"passes -3", [](auto& p) { p.cvMaxNumberOfPasses = -3; }, 3154, "-3"},
      {"weight -1", [](auto& p) { p.pcvFieldWeights = {-1.0}; }, 3155, "-1"},
      {"weight 1e308", [](auto& p) { p.pcvFieldWeights = {1e308}; }, 3155, "1e+308"},
      {"weight 1e-200", [](auto& p) { p.pcvFieldWeights = {1e-200}; }, 3155, "1e-200"},
      {"width unit 100", [](auto& p) { p.pcvWidthUnits = {100}; }, 3156, "100"},
      {"width unit -1", [](auto& p) { p.pcvWidthUnits = {-1}; }, 3156, "-1"},
      // The only field weighted 0 leaves nothing that counts toward a cluster.
      {"weight 0", [](auto& p) { p.pcvFieldWeights = {0.0}; }, 3157, "v"},
      {"weight 1e100", [](auto& p) { p.pcvFieldWeights = {1e100}; }, 0, ""},
      {"weight 1e-100", [](auto& p) { p.pcvFieldWeights = {1e-100}; }, 0, ""},
      {"width unit 2", [](auto& p) { p.pcvWidthUnits = {2}; }, 0, ""},
  };
  for (const auto& c : cases) {
    ZORDemoClusteringParameters p = parametersOf(table, {"v"});
    c.change(p);
    const Built built = build(p);
    if (c.number == 0) {
      EXPECT_EQ(built.code, kDone) << c.what << ": " << built.pending.text();
      continue;
    }
    EXPECT_LT(built.code, 0) << c.what;
    EXPECT_EQ(built.pending.number, c.number) << c.what;
    EXPECT_EQ(built.pending.tokens.at(0), c.token) << c.what;
    if (c.number != 3154 && c.number != 3157) {
      EXPECT_EQ(built.pending.tokens.at(1), "v") << c.what;
    }
  }
}

// Two fields x (0 to 10) and y, whose values ten rows scale. A weight of 0 on one field is taken,
// on both refused. Values whose sum passes the doubles have no mean (it was once written as inf and
// its spread as NaN, and once named a unit "-nan"); a unit given in standard deviations or ranges
// that comes to more than a double is named as given, with what it counts (it was named "inf").
TEST(DemographicTraining, RefusesRunsWhereNoFieldCountsOrNoNumberHoldsTheFigures) {
  const auto table = [](double scale) {
    std::vector<test::Row> rows;
    rows.reserve(10);
    for (int i = 0; i < 10; ++i) rows.push_back({double(i % 5) * 2.5 * scale, double(i) * scale});
    return MemoryTable({{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kContinuous}},
                       rows);
  };
  const struct {
    const char* what;
    double scale;
    void (*change)(ZORDemoClusteringParameters&);
    long number;  // 0: taken.
    Tokens tokens;
  } cases[] = {
      {"weights 0, 1",
       1.0,
       [](auto& p) {
         p.pcvFieldWeights = {0.0, 1.0};
       },
       0,
       {}},
      {"weights 0, 0",
       1.0,
       [](auto& p) {
         p.pcvFieldWeights = {0.0, 0.0};
       },
       3157,
       {"x, y"}},
      {"values of 1e307", 1e307, [](auto&) {}, 3159, {"x", "0", "1e+308"}},
      {"absolute units of values of 1e307",
       1e307,
       [](auto& p) {
         p.pcvDistanceUnits = {1e305, 1e305};
         p.pcvWidthUnits = {0, 0};
       },
       3159,
       {"x", "0", "1e+308"}},
      {"values of 1e306", 1e306, [](auto&) {}, 0, {}},
      // x's sample standard deviation is √(125 / 9) (numpy: 3.7267799624996494), its range 10.
      {"1e308 standard deviations",
       1.0,
       [](auto& p) {
         p.pcvDistanceUnits = {1e308, 1.0};
       },
       3160,
       {"x", "1e+308", "standard deviations", "3.7267799624996494", "more than a number holds"}},
      {"3e307 standard deviations",
       1.0,
       [](auto& p) {
         p.pcvDistanceUnits = {3e307, 1.0};
       },
       3160,
       {"x", "3e+307", "standard deviations", "3.7267799624996494", "1.1180339887498947e+308"}},
      {"1e308 ranges",
       1.0,
       [](auto& p) {
         p.pcvDistanceUnits = {1e308, 1.0};
         p.pcvWidthUnits = {2, 2};
       },
       3160,
       {"x", "1e+308", "value ranges", "10", "more than a number holds"}},
  };
  for (const auto& c : cases) {
    MemoryTable data = table(c.scale);
    ZORDemoClusteringParameters p = parametersOf(data, {"x", "y"});
    c.change(p);
    const Built built = build(p);
    if (c.number == 0) {
      EXPECT_GE(built.code, kDone) << c.what << ": " << built.pending.text();
      continue;
    }
    EXPECT_LT(built.code, 0) << c.what;
    EXPECT_EQ(built.pending.number, c.number) << c.what;
    EXPECT_EQ(built.pending.tokens, c.tokens) << c.what;
  }
}

// Five categorical fields. R = (a a a b b) agrees with the first record (a a a a a) on three
// fields and joins its segment in the first pass; ten records (c c a b b) then make a segment of
// their own. In the second pass R agrees with that segment on 30 votes against 20, more than the
// 8 against 2 of its own, and moves: it leaves the first segment's counts and enters the second's,
// those of the supplementary fields (a number s and a discrete k, which do not vote) as well.
TEST(DemographicTraining, MovesARecordToTheSegmentItFitsInALaterPass) {
  std::vector<test::Row> rows;
  const auto row = [&](const char* v, double s, double k) {
    test::Row r;
    for (int i = 0; i < 5; ++i) r.emplace_back(std::string(1, v[i]));
    r.emplace_back(s);
    r.emplace_back(k);
    rows.push_back(r);
  };
  row("aaaaa", 1.0, 1.0);
  row("aaabb", 2.0, 2.0);
  for (int i = 0; i < 10; ++i) row("ccabb", 10.0, 3.0);
  std::vector<std::pair<std::string, ZOR_FieldType>> columns;
  for (const char* name : {"f1", "f2", "f3", "f4", "f5"}) {
    columns.emplace_back(name, ZOR_FieldType::kCategorical);
  }
  columns.emplace_back("s", ZOR_FieldType::kContinuous);
  columns.emplace_back("k", ZOR_FieldType::kDiscreteNumeric);
  MemoryTable table(columns, rows);
  ZORDemoClusteringParameters p;
  p.pcvDataSourceInput = &table;
  p.pcvWorkingDirectory = ZORUFile::getTempDirectory();
  p.pcvActiveFields = {"f1", "f2", "f3", "f4", "f5"};
  p.pcvSupplementaryFields = {"s", "k"};
  p.pcvStatisticsFields = {"f1", "f2", "f3", "f4", "f5", "s", "k"};
  ReturnCode code = kDone;
  ZORSSegmentationModel model(p, code);
  ASSERT_GE(code, 0);
  ASSERT_EQ(model.beginPass(), kDone);
  ASSERT_EQ(model.buildFirstSegment(), kDone);
  ZORDataInput& input = *model.miningInput();
  std::vector<long> members;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass > 0) {
      ASSERT_EQ(model.beginPass(), kDone);
    }
    int newSegment = 0;
    while (input.getNextRecord()) ASSERT_GE(model.processOneRecord(1, newSegment), 0);
    double S = 0, T = 0, c = 0;
    model.calculateCondorcetOfModel(S, T, c);
    members.clear();
    for (const auto& segment : model.segments()) members.push_back(segment->ivNumberOfMembers);
    if (pass == 0) {
      EXPECT_EQ(members, (std::vector<long>{2, 10}));
    }
  }
  EXPECT_EQ(members, (std::vector<long>{1, 11}));
  const long a = model.activeCatFields()[0]->indexOf("a");
  const long cc = model.activeCatFields()[0]->indexOf("c");
  const long b = model.activeCatFields()[3]->indexOf("b");
  const auto& first = *model.segments()[0];
  const auto& second = *model.segments()[1];
  EXPECT_EQ(first.ivCatDistributions[0].getFrequency(a), 1);
  EXPECT_EQ(first.ivCatDistributions[3].getFrequency(b), 0);
  EXPECT_EQ(second.ivCatDistributions[0].getFrequency(a), 1);
  EXPECT_EQ(second.ivCatDistributions[0].getFrequency(cc), 10);
  EXPECT_EQ(second.ivCatDistributions[3].getFrequency(b), 11);

  ASSERT_EQ(first.ivSuppContDistributions.size(), 1u);
  EXPECT_EQ(first.ivSuppContDistributions[0].getNumberOfValues(), 1);
  EXPECT_EQ(first.ivSuppContDistributions[0].getMean(), 1.0);
  EXPECT_EQ(second.ivSuppContDistributions[0].getNumberOfValues(), 11);
  EXPECT_EQ(second.ivSuppContDistributions[0].getMean(), 102.0 / 11);
  const auto& k = model.suppDiscNumFields()[0]->getNumericRange();
  ASSERT_EQ(k, (std::vector{1.0, 2.0, 3.0}));
  ASSERT_EQ(first.ivSuppDiscNumDistributions.size(), 1u);
  EXPECT_EQ(first.ivSuppDiscNumDistributions[0].getFrequency(0), 1);
  EXPECT_EQ(first.ivSuppDiscNumDistributions[0].getFrequency(1), 0);
  EXPECT_EQ(second.ivSuppDiscNumDistributions[0].getFrequency(1), 1);
  EXPECT_EQ(second.ivSuppDiscNumDistributions[0].getFrequency(2), 10);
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

// The value mappings of a training run give the similarities of the pairs they name; rows with a
// value the field does not know, or without a similarity, are passed over. A categorical field
// gets a matrix of its own, 1 on the diagonal and 0 elsewhere; a discrete numeric field's computed
// matrix takes the mapped pairs in place of its own values. A mapping given for a continuous field
// is passed over, and those after it still apply.
TEST(DemographicTraining, TakesValueSimilaritiesFromMappings) {
  std::vector<test::Row> rows;
  rows.reserve(9);
  for (int i = 0; i < 9; ++i) {
    const char* colour = i % 3 == 0 ? "red" : i % 3 == 1 ? "blue" : "green";
    rows.push_back({double(i), std::string(colour), double(1 + i % 3)});
  }
  MemoryTable table({{"x", ZOR_FieldType::kContinuous},
                     {"colour", ZOR_FieldType::kCategorical},
                     {"n", ZOR_FieldType::kDiscreteNumeric}},
                    rows);
  MemoryTable colours({{"a", ZOR_FieldType::kCategorical},
                       {"b", ZOR_FieldType::kCategorical},
                       {"s", ZOR_FieldType::kContinuous}},
                      {{std::string("red"), std::string("blue"), 0.7},
                       {std::string("green"), std::string("red"), 0.2},
                       {std::string("purple"), std::string("red"), 0.9},
                       {std::string("blue"), std::string("green"), std::monostate()}});
  MemoryTable numbers({{"a", ZOR_FieldType::kDiscreteNumeric},
                       {"b", ZOR_FieldType::kDiscreteNumeric},
                       {"s", ZOR_FieldType::kContinuous}},
                      {{3.0, 1.0, 0.6}, {7.0, 1.0, 0.9}});
  MemoryTable continuous({{"a", ZOR_FieldType::kContinuous},
                          {"b", ZOR_FieldType::kContinuous},
                          {"s", ZOR_FieldType::kContinuous}},
                         {{1.0, 2.0, 0.5}});
  ZORDValueMapping continuousMapping(continuous), colourMapping(colours), numberMapping(numbers);
  ZORDemoClusteringParameters p;
  p.pcvDataSourceInput = &table;
  p.pcvActiveFields = {"x", "colour", "n"};
  p.pcvStatisticsFields = {"x", "colour", "n"};
  p.pcvSimMatrixVmps = {&continuousMapping, &colourMapping, &numberMapping};
  ReturnCode code = kDone;
  ZORSSegmentationModel model(p, code);
  ASSERT_GE(code, 0);

  ASSERT_EQ(model.activeCatFields().size(), 1u);
  const ZORCategoricalField& colour = *model.activeCatFields()[0];
  const ZORTriangularMatrix* matrix = model.catSimMatrix(0);
  ASSERT_NE(matrix, nullptr);
  ASSERT_EQ(matrix->size(), 3);
  const long red = colour.indexOf("red"), blue = colour.indexOf("blue"),
             green = colour.indexOf("green");
  ASSERT_TRUE(red >= 0 && blue >= 0 && green >= 0);
  for (const long v : {red, blue, green}) EXPECT_EQ(matrix->getElement(v, v), 1.0);
  EXPECT_EQ(matrix->getElement(red, blue), 0.7);
  EXPECT_EQ(matrix->getElement(blue, red), 0.7);
  EXPECT_EQ(matrix->getElement(green, red), 0.2);
  EXPECT_EQ(matrix->getElement(blue, green), 0.0);

  ASSERT_EQ(model.activeDiscNumFields().size(), 1u);
  const auto& range = model.activeDiscNumFields()[0]->getNumericRange();
  ASSERT_EQ(range, (std::vector{1.0, 2.0, 3.0}));
  const ZORTriangularMatrix* numeric = model.discNumSimMatrix(0);
  ASSERT_NE(numeric, nullptr);
  EXPECT_EQ(numeric->getElement(2, 0), 0.6);
  EXPECT_EQ(numeric->getElement(1, 1), 1.0);
  // 1 and 2 keep their Gaussian similarity.
  EXPECT_LT(numeric->getElement(1, 0), 1.0);
  EXPECT_GT(numeric->getElement(1, 0), 0.0);
}

// A similarity of a mapping is a number from 0 to 1: beyond that a vote counts more members than
// a cluster has (2 once gave scores of 1.6) or fewer than none, and 1e308 once wrote NaN.
TEST(DemographicTraining, RefusesMappedSimilaritiesOutsideZeroToOne) {
  std::vector<test::Row> rows;
  rows.reserve(9);
  for (int i = 0; i < 9; ++i) rows.push_back({std::string(i % 2 == 0 ? "red" : "blue")});
  MemoryTable table({{"colour", ZOR_FieldType::kCategorical}}, rows);
  for (const double similarity : {2.0, -0.5, 1e308, std::nan(""), 1.0, 0.0}) {
    MemoryTable colours({{"a", ZOR_FieldType::kCategorical},
                         {"b", ZOR_FieldType::kCategorical},
                         {"s", ZOR_FieldType::kContinuous}},
                        {{std::string("red"), std::string("blue"), similarity}});
    ZORDValueMapping mapping(colours);
    ZORDemoClusteringParameters p;
    p.pcvDataSourceInput = &table;
    p.pcvActiveFields = {"colour"};
    p.pcvStatisticsFields = {"colour"};
    p.pcvSimMatrixVmps = {&mapping};
    ZORMsg service;
    ZORMsg::Scope scope(service);
    ReturnCode code = kDone;
    ZORSSegmentationModel model(p, code);
    if (similarity == 1.0 || similarity == 0.0) {
      EXPECT_GE(code, 0) << similarity;
      continue;
    }
    EXPECT_LT(code, 0) << similarity;
    EXPECT_EQ(service.pending().number, 3158) << similarity;
    EXPECT_EQ(service.pending().tokens.at(0), "red") << similarity;
    EXPECT_EQ(service.pending().tokens.at(3), "colour") << similarity;
  }
}

// Value weights of a training run: one weight per value, N / n_v, for the categorical field (a is
// held by 10 of 100 records: 10; b by 90: 100 / 90); for the continuous field one weight per
// bucket, (s + d) / s of the bucket's mean, so at least 1 where the bucket holds records and 0
// where it holds none. Type 4 divides the continuous field's weight by its number of buckets.
TEST(DemographicTraining, WeighsValuesByTheirShareOfThePopulation) {
  std::vector<test::Row> rows;
  rows.reserve(100);
  for (int i = 0; i < 100; ++i) {
    rows.push_back({i < 50 ? double(i % 10) : 60.0 + i % 5, std::string(i % 10 == 0 ? "a" : "b")});
  }
  MemoryTable table({{"x", ZOR_FieldType::kContinuous}, {"c", ZOR_FieldType::kCategorical}}, rows);
  ZORDemoClusteringParameters p;
  p.pcvDataSourceInput = &table;
  p.pcvActiveFields = {"x", "c"};
  p.pcvStatisticsFields = {"x", "c"};
  p.pcvFieldWeights = {3.0, 1.0};
  p.pcvWeightingFlags = {4, 2};
  ReturnCode code = kDone;
  ZORSSegmentationModel model(p, code);
  ASSERT_GE(code, 0);

  const ZORSWeightingBaseClass* categorical = model.catValueWeight(0);
  ASSERT_NE(categorical, nullptr);
  const ZORCategoricalField& c = *model.activeCatFields()[0];
  EXPECT_DOUBLE_EQ(categorical->ivSingleWeights.get(c.indexOf("a")), 10.0);
  EXPECT_DOUBLE_EQ(categorical->ivSingleWeights.get(c.indexOf("b")), 100.0 / 90.0);
  EXPECT_EQ(model.catWeights()[0], 1.0);

  const ZORContinuousStatistics& x = model.activeContFields()[0]->continuousStatistics();
  const long n = x.getNumberOfHistoBuckets();
  ASSERT_GT(n, 1);
  EXPECT_DOUBLE_EQ(model.contWeights()[0], 3.0 / static_cast<double>(n));
  const ZORSWeightingBaseClass* continuous = model.contValueWeight(0);
  ASSERT_NE(continuous, nullptr);
  int empty = 0;
  for (long b = 0; b <= n + 1; ++b) {
    if (x.getFrequency(b) > 0) {
      EXPECT_GE(continuous->ivSingleWeights.get(b), 1.0) << b;
    } else {
      ++empty;
      EXPECT_EQ(continuous->ivSingleWeights.get(b), 0.0) << b;
    }
  }
  EXPECT_GT(empty, 0);  // The gap between 9 and 60.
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
