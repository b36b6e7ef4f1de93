#include "engines/rbf/rbf_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "anacore/messages/message_service.h"
#include "engines/rbf/prediction_result.h"
#include "engines/rbf/rbf_documents.h"
#include "support/scratch_directory.h"
#include "support/small_stack.h"

namespace zor::test {
namespace {

struct Score {
  std::optional<double> value;
  std::optional<std::int32_t> region;
  bool operator==(const Score&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Score& score) {
  out << "value " << (score.value ? std::to_string(*score.value) : "none");
  return out << ", region " << (score.region ? std::to_string(*score.region) : "none");
}

// The hand calculation adds its terms in another order than the engine, so the last bits may
// differ.
void expectScore(const Score& actual, const Score& expected, const std::string& what) {
  EXPECT_EQ(actual.region, expected.region) << what;
  ASSERT_EQ(actual.value.has_value(), expected.value.has_value()) << what;
  if (expected.value) {
    EXPECT_NEAR(*actual.value, *expected.value, 1e-12) << what;
  }
}

// One statement: the engine opened on a document, with a message service of its own.
class Statement {
 public:
  explicit Statement(std::string_view document) : text_(document) {
    code = zorRBFPredApply_openL(&text_.data, nullptr, &text_.context, &handle);
  }
  ~Statement() { zorRBFPredApply_close(handle); }

  // A record that the reader takes but that gets no value comes back with a warning.
  Score score(const std::string& record, ReturnCode expected = kDone) {
    ZORModelPredictedValue* result = nullptr;
    messages_.clearPending();
    const ReturnCode code = zorRBFPredApply_fetch(handle, record.c_str(), &result);
    EXPECT_EQ(code, expected == kDone && !result->predictedValue ? kWarning : expected) << record;
    EXPECT_FALSE(result->lowerQuantileLabel || result->upperQuantileLabel);
    return {result->predictedValue, result->regionId};
  }
  const Message& pending() const { return messages_.pending(); }
  ZORMsg& messages() { return messages_; }

  ReturnCode code = kDone;
  void* handle = nullptr;

 private:
  ZORMsg messages_;
  ZORMsg::Scope scope_{messages_};
  ImageText text_;
};

// The hand calculation of rbf_documents.h's model: 100 + the weighted radial functions of the
// summed regions 1, 2 and 5 for the distances D1, D2 and D5 over n present dimensions.
double summed(double d1, double d2, double d5, double n) {
  return 100.0 + 2.0 * std::exp(-d1 / n) + 3.0 * std::exp(-d2 / n) - 1.0 * std::exp(-d5 / n);
}

TEST(RBFEngine, ScoresTheHandCalculatedModel) {
  Statement statement(handModel());
  ASSERT_EQ(statement.code, kDone);
  const struct {
    const char* what;
    std::string record;
    Score expected;
  } cases[] = {
      // Root side: (7 - 5) * 1 > 0, so son 0, the summed leaf 2. All 7 dimensions present.
      // D1 = (5-7)^2/4 + (12-1)^2/16 + (.5-1)^2 [C1=a] + (.3-1)^2 [C2=q] = 1 + 7.5625 + .25 + .49
      // D2 = (8-7)^2/1 + (23-1 = 22 -> -2 the short way)^2/4 + 0 + (0-1)^2 = 3
      // D5 = (1-7)^2/4 (own variance 0, the root's 4) + (2-1)^2/1 + 0 + (1-1)^2 = 10
      {"all present, summed leaf",
       record({num("X", 7), num("H", 1), str("C1", "a"), str("C2", "q")}),
       {summed(9.3025, 3.0, 10.0, 7.0), 2}},
      // Root side: (3 - 5) < 0, region 3; there (0 - .5) * 1 + (1 - .5) * -1 = -1: son 1, the
      // constant leaf 4, whatever the distances. C2 missing: 4 of 7 dimensions.
      {"constant leaf", record({num("X", 3), num("H", 23), str("C1", "b")}), {107.5, 4}},
      // Region 3 with C1=a: (1 - .5) + (0 - .5) * -1 = 1 > 0, son 0, the summed leaf 5.
      // D1 = 1 + (12-23)^2/16 + .25 + (.2-1)^2 = 9.4525
      // D2 = (8-3)^2 + 0 + 0 + (0-1)^2 = 26
      // D5 = (1-3)^2/4 + (2-23 = -21 -> 3)^2/1 + 0 + (0-1)^2 = 11
      {"cyclic the other way round",
       record({num("X", 3), num("H", 23), str("C1", "a"), str("C2", "p")}),
       {summed(9.4525, 26.0, 11.0, 7.0), 5}},
      // Only X and H: 2 of 7 dimensions, above a quarter. Side as in the first case.
      // D1 = 1 + 7.5625, D2 = 1 + 1, D5 = 9 + 1.
      {"two of seven dimensions",
       record({num("X", 7), num("H", 1)}),
       {summed(8.5625, 2.0, 10.0, 2.0), 2}},
      // An unknown category is no value: C1 and C2 missing, the root sends it to region 3, whose
      // projection is 0.0 without C1: son 1, the constant leaf.
      {"unknown category", record({num("X", 3), num("H", 1), str("C1", "z")}), {107.5, 4}},
  };
  for (const auto& c : cases) expectScore(statement.score(c.record), c.expected, c.what);
}

TEST(RBFEngine, TreatsOutliersAsTheModelSays) {
  const std::string x10 = record({num("X", 10), num("H", 1), str("C1", "a"), str("C2", "q")});
  const std::string x12 = record({num("X", 12), num("H", 1), str("C1", "a"), str("C2", "q")});
  const std::string xLow = record({num("X", -1), num("H", 1), str("C1", "a"), str("C2", "q")});
  // As missing: X at the upper limit 10 is an outlier, 6 dimensions are left, and without X the
  // root's projection is 0.0: region 3, then C1=a: the summed leaf 5.
  // D1 = 7.5625 + .25 + .49, D2 = 1 + 0 + 1, D5 = 1 + 0 + 0.
  const Score missing{summed(8.3025, 2.0, 1.0, 6.0), 5};
  // Clamped: 12 becomes 10, 10 stays, the root sends it to leaf 2 and all 7 dimensions count.
  // D1 = (5-10)^2/4 + 7.5625 + .25 + .49, D2 = (8-10)^2 + 1 + 0 + 1, D5 = (1-10)^2/4 + 1.
  const Score clamped{summed(14.5525, 6.0, 21.25, 7.0), 2};
  // Clamped below: -1 becomes 0, root side (0 - 5) < 0, region 3, leaf 5.
  // D1 = 25/4 + 7.5625 + .25 + .49, D2 = 64 + 1 + 0 + 1, D5 = 1/4 + 1.
  const Score clampedLow{summed(14.5525, 66.0, 1.25, 7.0), 5};
  const struct {
    int treatment;
    const std::string& record;
    Score expected;
  } cases[] = {
      {2, x10, missing},
      {2, x12, missing},
      {2, xLow, missing},
      {3, x10, clamped},
      {3, x12, clamped},
      {3, xLow, clampedLow},
      // Valid values: 12 is taken as it is. D1 = 49/4 + ..., D2 = 16 + 2, D5 = 121/4 + 1.
      {0, x12, {summed(20.5525, 18.0, 31.25, 7.0), 2}},
  };
  // The valid range comes from the statistics, or, in a document without them, from the mining
  // schema.
  for (const bool modelStats : {true, false}) {
    for (const auto& c : cases) {
      Statement statement(
          handModel({.outlierTreatment = c.treatment,
                     .modelStats = modelStats,
                     .xLimits = modelStats ? "" : R"(lowValue="0" highValue="10")"}));
      ASSERT_EQ(statement.code, kDone);
      expectScore(statement.score(c.record), c.expected,
                  "treatment " + std::to_string(c.treatment) + (modelStats ? "" : " (schema)") +
                      ": " + c.record);
    }
  }
  // A document that gives X neither statistics nor limits leaves its values as they are: no
  // outlier treatment makes up a range for it.
  const Score asGiven[] = {{summed(14.5525, 6.0, 21.25, 7.0), 2},
                           {summed(20.5525, 18.0, 31.25, 7.0), 2},
                           // D1 = 36/4 + 8.3025, D2 = 81 + 2, D5 = 4/4 + 1.
                           {summed(17.3025, 83.0, 2.0, 7.0), 5}};
  for (const int treatment : {2, 3}) {
    Statement statement(handModel({.outlierTreatment = treatment, .modelStats = false}));
    ASSERT_EQ(statement.code, kDone);
    const std::string* records[] = {&x10, &x12, &xLow};
    for (int i = 0; i < 3; ++i) {
      expectScore(statement.score(*records[i]), asGiven[i],
                  "treatment " + std::to_string(treatment) + " without a range: " + *records[i]);
    }
  }
}

TEST(RBFEngine, GivesNoValueWithoutEnoughOfTheInputs) {
  Statement statement(handModel());
  ASSERT_EQ(statement.code, kDone);
  const Score nothing{};
  EXPECT_EQ(statement.score(record({})), nothing);
  EXPECT_EQ(statement.pending().number, 3229);
  EXPECT_EQ(statement.pending().tokens, (Tokens{"0", "7"}));
  // One of seven dimensions is below a quarter.
  EXPECT_EQ(statement.score(record({num("H", 5)})), nothing);
  EXPECT_EQ(statement.pending().number, 3229);
  EXPECT_EQ(statement.pending().tokens, (Tokens{"1", "7"}));
  // The supplementary field and the target are no inputs, whatever the record holds.
  EXPECT_EQ(statement.score(record({num("S", 5), num("Y", 1)})), nothing);
  EXPECT_EQ(statement.score(record({none("X"), none("H"), none("C1"), none("C2")})), nothing);
  // A record that cannot be read gives the reader's error and no value.
  EXPECT_EQ(statement.score("<field name=\"X\">7", kError), nothing);
  EXPECT_EQ(statement.pending().number, 2111);
  // Three of seven (C2's block) are enough, and the next record is scored as usual.
  EXPECT_TRUE(statement.score(record({str("C2", "r")})).value);
}

TEST(RBFEngine, TracesRecordsWithoutValueAndDimensionsWithoutUnit) {
  ScratchDirectory directory;
  Statement statement(handModel());
  ASSERT_EQ(statement.code, kDone);
  ASSERT_EQ(statement.messages().init("", 1, directory.path("trace.log")), kDone);
  statement.score(record({num("H", 5)}));
  // Region 5's X has no variance of its own and takes the root's; the root's C2 variances are never
  // divided by. Nothing else lacks a unit, so no such line.
  statement.score(record({num("X", 7), num("H", 1), str("C1", "a"), str("C2", "q")}));
  statement.messages().exit();
  const std::string trace = directory.read("trace.log");
  EXPECT_NE(trace.find("Fetch - record is invalid"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Zero default distance unit"), std::string::npos) << trace;
}

// A chain of regions as deep as a region tree may be: the root splits on X at 5 as the hand
// model's does; each split region k has the constant leaf kLevels + k (value k) as son 0 and the
// next split region as son 1. The split regions below the root store no vectors, so that their
// projection is 0.0 and every record goes on to son 1, down to the constant leaf 2 kLevels + 1
// (value -1) under the last.
TEST(RBFEngine, OpensScoresAndClosesADeepChainOfRegionsOnASmallStack) {
  constexpr long kLevels = 20000;
  std::string regions =
      region("1", "0", 1, "2", ".2 .3 .5 5 .5 .5 12", "0 0 0 1 0 0 0", ".1 .1 .1 4 .25 .25 16");
  for (long k = 1; k <= kLevels; ++k) {
    const std::string parent = std::to_string(k);
    regions += region(std::to_string(kLevels + k), parent, 2, parent);
    regions += k < kLevels ? region(std::to_string(k + 1), parent, 0, "0")
                           : region(std::to_string(2 * kLevels + 1), parent, 2, "-1");
  }
  const std::string document = handModel({.regions = regions});
  onSmallStack([&] {
    Statement statement(document);
    ASSERT_EQ(statement.code, kDone);
    EXPECT_EQ(statement.score(record({num("X", 7), num("H", 1)})), (Score{101.0, kLevels + 1}));
    EXPECT_EQ(statement.score(record({num("X", 3), num("H", 1)})), (Score{99.0, 2 * kLevels + 1}));
  });
}

TEST(RBFEngine, TakesTheOffsetOfAnOldVersionFromTheRootRegion) {
  Statement statement(handModel({.version = "2.0", .rootOffset = "50"}));
  ASSERT_EQ(statement.code, kDone);
  EXPECT_EQ(statement.score(record({num("X", 3), num("H", 23), str("C1", "b")})), (Score{57.5, 4}));
  Statement current(handModel({.version = "6.1", .rootOffset = "50"}));
  EXPECT_EQ(current.score(record({num("X", 3), num("H", 23), str("C1", "b")})), (Score{107.5, 4}));
}

// The document with the first `from` replaced by `to`, which must be there.
std::string withText(std::string document, const std::string& from, const std::string& to) {
  const std::size_t at = document.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) document.replace(at, from.size(), to);
  return document;
}

TEST(RBFEngine, RefusesModelsThatCannotBeScored) {
  const std::string root =
      region("1", "0", 1, "2", ".2 .3 .5 5 .5 .5 12", "0 0 0 1 0 0 0", ".1 .1 .1 4 .25 .25 16");
  const std::string leaf = region("2", "1", 3, "3", "0 0 1 8 1 0 23");
  const std::string constant = region("3", "1", 2, "1");
  const std::string stored = "0 0 1 8 1 0 23";
  const struct {
    const char* what;
    std::string document;
    long message;
    // What the message names, beside the number.
    std::string names;
  } cases[] = {
      // What the reader says stays the statement's message, where 3226 after it named only the
      // model element.
      {"not a document", "<PMML", 2101, ""},
      {"a valid range upside down",
       handModel({.modelStats = false, .xLimits = R"(lowValue="10" highValue="0")"}), 3259,
       "MiningField X@highValue holds \"0\""},
      {"half a valid range", handModel({.modelStats = false, .xLimits = R"(lowValue="0")"}), 2103,
       "MiningField X has a missing or unusable highValue"},
      {"an offset that is no number",
       withText(handModel(), R"(x-offset="100")", R"(x-offset="abc")"), 3259,
       "RBFModel@x-offset holds \"abc\""},
      {"a weight that is no number", withText(handModel(), R"(weight="7.5")", R"(weight="nan")"),
       3259, "X-Region 4@weight holds \"nan\""},
      {"an error figure that is no number",
       withText(handModel(), R"(x-offset="100")", R"(x-offset="100" x-largestError="1e999")"), 3259,
       "RBFModel@x-largestError holds \"1e999\""},
      {"statistics that are no number", withText(handModel(), R"(mean="5")", R"(mean="1e999")"),
       2262, "NumericInfo@mean holds \"1e999\""},
      {"no root", handModel({.regions = leaf + constant}), 3233, ""},
      {"a parent with one son", handModel({.regions = root + leaf}), 3233, ""},
      {"an orphan", handModel({.regions = root + leaf + constant + region("9", "7", 2, "1")}), 3233,
       ""},
      {"a third son", handModel({.regions = root + leaf + constant + region("4", "1", 2, "1")}),
       3233, ""},
      // H needs position 6 of the stored vectors.
      {"a short vector",
       handModel({.regions = root + region("2", "1", 3, "3", "0 0 1 8 1 0") + constant}), 3227, ""},
      // A region number is reported as a 32-bit RegionID, and names one region.
      {"a region number beyond 32 bits",
       handModel({.regions = root + region("9999999999", "1", 3, "3", stored) + constant}), 3226,
       "X-Region number 9999999999"},
      {"a region number of 0",
       handModel({.regions = root + region("0", "1", 3, "3", stored) + constant}), 3226,
       "X-Region number 0"},
      {"a number twice", handModel({.regions = root + leaf + region("2", "1", 2, "1")}), 3226,
       "X-Region number 2"},
      {"a son numbered as the root", handModel({.regions = root + leaf + region("1", "1", 2, "1")}),
       3226, "X-Region number 1"},
      {"vectors of different lengths",
       handModel({.regions = root + region("2", "1", 3, "3", stored, "", ".1 .1 .1 1 .1 .1 4 4") +
                             constant}),
       3221, "region 2 of the RBF model differ in length: 8 variances, 7 centre values and 0"},
  };
  for (const auto& c : cases) {
    Statement statement(c.document);
    EXPECT_LT(statement.code, 0) << c.what;
    EXPECT_EQ(statement.pending().number, c.message) << c.what;
    // Every message names what was wrong.
    EXPECT_EQ(statement.pending().text().find("\"\""), std::string::npos)
        << c.what << ": " << statement.pending().text();
    EXPECT_NE(statement.pending().text().find(c.names), std::string::npos)
        << c.what << ": " << statement.pending().text();
    EXPECT_EQ(statement.handle, nullptr) << c.what;
  }
  EXPECT_EQ(zorRBFPredApply_close(nullptr), kDone);
}

// The root's variances are the units of distance wherever a region has none of its own (region
// 5's X): a negative one made the Gaussian grow, so that X = 1 scored beyond 1e4 and -1e308 gave
// inf. A variance of 0 leaves the dimension without unit, and a son's negative one stands for none.
TEST(RBFEngine, RefusesARootVarianceBelowZero) {
  const std::string sons = region("2", "1", 3, "3", "0 0 1 8 1 0 23", "", ".1 .1 .1 1 .1 .1 4") +
                           region("3", "1", 3, "-1", "0 1 0 1 1 0 2", "", ".1 .1 .1 -1 .1 .1 1");
  const auto withRootVariance = [&](std::string_view variance) {
    return handModel(
        {.regions =
             region("1", "0", 1, "2", ".2 .3 .5 5 .5 .5 12", "0 0 0 1 0 0 0", variance) + sons});
  };
  for (const char* x : {"-1", "-1e308", "-4.9e-324"}) {
    Statement statement(withRootVariance(std::string(".1 .1 .1 ") + x + " .25 .25 16"));
    EXPECT_LT(statement.code, 0) << x;
    EXPECT_EQ(statement.handle, nullptr) << x;
    EXPECT_EQ(statement.pending().number, 3231) << x;
    // The region, the variance and its place among the stored values.
    ASSERT_EQ(statement.pending().tokens.size(), 3U) << x;
    EXPECT_EQ(statement.pending().tokens[0], "1") << x;
    EXPECT_EQ(std::strtod(statement.pending().tokens[1].c_str(), nullptr), std::strtod(x, nullptr))
        << x;
    EXPECT_EQ(statement.pending().tokens[2], "4") << x;
  }
  // X = 1 lies in region 3 (root side (1 - 5) < 0), whose X takes the root's unit 4:
  // D1 = 16/4 + 0 + 0 = 4 (only X and H = 12, 2 of 7), D2 = 49/1 + (12 - 23)^2/4, D3 = 0 + 100/1.
  Statement sound(withRootVariance(".1 .1 .1 4 .25 .25 16"));
  ASSERT_EQ(sound.code, kDone);
  expectScore(sound.score(record({num("X", 1), num("H", 12)})),
              {100.0 + 2.0 * std::exp(-4.0 / 2) + 3.0 * std::exp(-(49.0 + 30.25) / 2) -
                   std::exp(-100.0 / 2),
               3},
              "a son's negative variance stands for none");
  Statement withoutUnit(withRootVariance(".1 .1 .1 0 .25 .25 16"));
  EXPECT_EQ(withoutUnit.code, kDone);
}

// The radial functions lie between 0 and 1, so a prediction passes the largest double only by the
// weights (or the offset), never by a record: here regions 1 and 2 of weight 1.5e308 near the same
// record. Such a record gets no value with a warning, as in SQL; records far out score as usual.
TEST(RBFEngine, GivesNoValueWhereThePredictionPassesTheLargestDouble) {
  Statement statement(handModel({.regions = region("1", "0", 1, "1.5e308", ".2 .3 .5 5 .5 .5 12",
                                                   "0 0 0 1 0 0 0", ".1 .1 .1 4 .25 .25 16") +
                                            region("2", "1", 3, "1.5e308", ".2 .3 .5 7 .5 .5 12") +
                                            region("3", "1", 2, "1")}));
  ASSERT_EQ(statement.code, kDone);
  // D1 = (5 - 7)^2/4 = 1 over 2 dimensions, D2 = 0: 1.5e308 (exp(-.5) + 1) passes the double.
  EXPECT_EQ(statement.score(record({num("X", 7), num("H", 12)})), Score{});
  EXPECT_EQ(statement.pending().number, 3232);
  EXPECT_EQ(statement.pending().tokens, (Tokens{"2", "inf", "100"}));
  // Far out every radial function is 0.0, and only the offset is left.
  EXPECT_EQ(statement.score(record({num("X", 1e300), num("H", 12)})), (Score{100.0, 2}));
  EXPECT_EQ(statement.score(record({num("X", -1e300), num("H", 12)})), (Score{101.0, 3}));
  // The hand model scores records at the ends of the doubles finitely, as every sound model does.
  Statement hand(handModel());
  for (const double x : {1.7976931348623157e308, -1.7976931348623157e308}) {
    for (const double h : {1e308, -1e308}) {
      const Score score = hand.score(record({num("X", x), num("H", h), str("C1", "a")}));
      ASSERT_TRUE(score.value) << x << " " << h;
      EXPECT_TRUE(std::isfinite(*score.value)) << x << " " << h;
    }
  }
}

// The version-6 file: the kind, the name, the byte count of the document, the document.
std::string versionSixFile(const std::string& document) {
  return "ZOR-RBF-PREDICTION-RESULTS\nhand\n" + std::to_string(document.size()) + "\n" + document +
         "\n";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RBFEngine, ScoresAConvertedVersionSixFileAsTheDocument) {
  ScratchDirectory directory;
  ZORMsg messages;
  ZORMsg::Scope scope(messages);
  const std::string v6 =
      directory.write("hand.v6", versionSixFile(handModel({.outlierTreatment = 3})));
  ASSERT_EQ(zorRBFPredConvertV6XML(v6.c_str(), directory.path("hand.xml").c_str()), kDone);

  // The result saves what it reads back, and that converts to the same document again.
  ReturnCode code = kDone;
  std::ifstream in(v6, std::ios::binary);
  const ZORDPredictionResult result(code, in, v6);
  ASSERT_EQ(code, kDone);
  EXPECT_GE(result.getVersion(), 6.1);
  std::ostringstream saved;
  ASSERT_EQ(result.save(saved), kDone);
  directory.write("saved.v6", saved.str());
  ASSERT_EQ(zorRBFPredConvertV6XML(directory.path("saved.v6").c_str(),
                                   directory.path("again.xml").c_str()),
            kDone);
  EXPECT_EQ(readFile(directory.path("again.xml")), readFile(directory.path("hand.xml")));

  Statement original(handModel({.outlierTreatment = 3}));
  Statement converted(readFile(directory.path("hand.xml")));
  ASSERT_EQ(converted.code, kDone);
  for (const std::string& r :
       {record({num("X", 7), num("H", 1), str("C1", "a"), str("C2", "q")}),
        record({num("X", 12), num("H", 1), str("C1", "a"), str("C2", "q")}),
        record({num("X", 3), num("H", 23), str("C1", "a"), str("C2", "p")}),
        record({num("X", 3), num("H", 23), str("C1", "b")}), record({num("H", 1)})}) {
    EXPECT_EQ(converted.score(r), original.score(r)) << r;
  }
}

TEST(RBFEngine, WritesNothingForAnUnreadableVersionSixFile) {
  ScratchDirectory directory;
  ZORMsg messages;
  ZORMsg::Scope scope(messages);
  const std::string xml = directory.path("out.xml");
  const std::string document = handModel();
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"no such file", directory.path("missing.v6")},
      {"another kind", directory.write("tree.v6", "ZOR-CLASSIFICATION-RESULTS\nx\n1\nx\n")},
      {"cut short", directory.write("short.v6", versionSixFile(document).substr(0, 400))},
      {"not a document", directory.write("bad.v6", versionSixFile("<PMML"))},
  };
  for (const auto& c : cases) {
    EXPECT_LT(zorRBFPredConvertV6XML(c.path.c_str(), xml.c_str()), 0) << c.what;
    EXPECT_FALSE(std::ifstream(xml).good()) << c.what;
  }
}

}  // namespace
}  // namespace zor::test
