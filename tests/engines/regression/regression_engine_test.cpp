#include "engines/regression/regression_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>

#include "anacore/messages/message_service.h"
#include "engines/regression/regression_documents.h"

namespace zor::test {
namespace {

// One statement: the engine opened on a document, with a message service of its own.
class Statement {
 public:
  explicit Statement(std::string_view document) : text_(document) {
    code = zorLinPolyRegApply_openL(&text_.data, nullptr, &text_.context, &handle);
  }
  ~Statement() { zorLinPolyRegApply_close(handle); }

  // A record that gets a value is scored without a message; lastCode tells of one that does not.
  std::optional<double> score(const std::string& record) {
    ZORModelPredictedValue* result = nullptr;
    messages_.clearPending();
    lastCode = zorLinPolyRegApply_fetch(handle, record.c_str(), &result);
    EXPECT_FALSE(result->lowerQuantileLabel || result->upperQuantileLabel || result->regionId);
    if (result->predictedValue) {
      EXPECT_EQ(lastCode, kDone) << record;
    }
    return result->predictedValue;
  }
  const Message& pending() const { return messages_.pending(); }

  ReturnCode code = kDone;
  ReturnCode lastCode = kDone;
  void* handle = nullptr;

 private:
  ZORMsg messages_;
  ZORMsg::Scope scope_{messages_};
  ImageText text_;
};

TEST(RegressionEngine, ScoresTheWorkedExample) {
  Statement statement(workedExample());
  ASSERT_EQ(statement.code, kDone);
  // 1.5 + 2.0 + ((0.01 * 10) + 0.5) * 10, and 1.5 + 0.0 + (0.01 * 1700 + 0.5 * 40).
  EXPECT_EQ(statement.score(record({num("AGE", 10), str("REGION", "N")})), 9.5);
  EXPECT_EQ(statement.score(record({str("REGION", "S")})), 38.5);
  EXPECT_EQ(statement.score(record({})), std::nullopt);
}

TEST(RegressionEngine, CountsMissingAndUnknownValuesAsTheRulesSay) {
  Statement statement(workedExample());
  ASSERT_EQ(statement.code, kDone);
  const struct {
    const char* what;
    std::string record;
    std::optional<double> value;
  } cases[] = {
      // A missing numeric value stands in with its mean contribution, 37.
      {"AGE without value", record({none("AGE"), str("REGION", "N")}), 1.5 + 2.0 + 37.0},
      {"AGE not a number", record({str("AGE", "old"), str("REGION", "N")}), 1.5 + 2.0 + 37.0},
      // A category the model lacks, or none, adds nothing, not a mean.
      {"unknown REGION", record({num("AGE", 10), str("REGION", "S")}), 1.5 + 6.0},
      {"REGION without value", record({num("AGE", 10), none("REGION")}), 1.5 + 6.0},
      {"categories match exactly", record({num("AGE", 10), str("REGION", "n")}), 1.5 + 6.0},
      // Zero contributes exactly zero, whatever the coefficients.
      {"AGE zero", record({num("AGE", 0), str("REGION", "N")}), 3.5},
      {"only unknown fields", record({num("INCOME", 5)}), std::nullopt},
      {"fields named but without values", record({none("AGE"), none("REGION")}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(statement.score(c.record), c.value) << c.what;
}

// The mean of every term is not taken for a prediction: the record gets no value, and a warning
// that names the fields it could give one.
TEST(RegressionEngine, WarnsOfARecordThatGivesNoFieldAValue) {
  Statement statement(workedExample());
  ASSERT_EQ(statement.code, kDone);
  const struct {
    const char* what;
    std::string record;
  } cases[] = {
      {"no field", record({})},
      {"only unknown fields", record({num("INCOME", 5)})},
      {"fields named but without values", record({none("AGE"), none("REGION")})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statement.score(c.record), std::nullopt) << c.what;
    EXPECT_EQ(statement.lastCode, kWarning) << c.what;
    EXPECT_EQ(statement.pending().number, 7508) << c.what;
    EXPECT_EQ(statement.pending().severity, kWarning) << c.what;
    EXPECT_EQ(statement.pending().tokens, Tokens{"REGION, AGE"}) << c.what;
  }
}

// A prediction that no double holds is no prediction: the record gets none, with a warning that
// names the field that took it so far out, never an infinity. Just inside the range it is scored.
TEST(RegressionEngine, GivesNoValueWhereNoNumberHoldsThePrediction) {
  const std::string linear =
      regressionDocument("", R"(<NumericPredictor name="X" exponent="1" coefficient="2" mean="3"/>
                             <NumericPredictor name="W" exponent="1" coefficient="1" mean="1"/>)");
  const std::string cubic =
      regressionDocument("", R"(<NumericPredictor name="X" exponent="3" coefficient="1"/>)");
  // W's mean alone comes to 1e308, and the intercept adds 1.5e308.
  const std::string farMean =
      regressionDocument("", R"(<NumericPredictor name="X" exponent="1" coefficient="1" mean="1"/>
             <NumericPredictor name="W" exponent="1" coefficient="1" mean="1e308"/>)",
                         "1.5e308");
  const struct {
    const char* what;
    const std::string& document;
    std::string record;
    std::optional<double> value;
    long warning;
    Tokens tokens;
  } cases[] = {
      {"2x at 1e308", linear, record({num("X", 1e308)}), std::nullopt, 7509, {"X", "1e+308"}},
      {"2x at -1e308", linear, record({num("X", -1e308)}), std::nullopt, 7509, {"X", "-1e+308"}},
      // Each term is finite, their sum is not; X contributes more than W.
      {"2x + w",
       linear,
       record({num("X", 8e307), num("W", 9e307)}),
       std::nullopt,
       7509,
       {"X", "8e+307"}},
      {"x cubed at 1e300", cubic, record({num("X", 1e300)}), std::nullopt, 7509, {"X", "1e+300"}},
      {"x cubed at -1e103",
       cubic,
       record({num("X", -1e103)}),
       std::nullopt,
       7509,
       {"X", "-1e+103"}},
      {"the mean of a missing field", farMean, record({num("X", 1)}), std::nullopt, 7510, {"W"}},
      // 1.5 + 2 * 8e307 + 1 * 1 and 1.5 + 1e102 cubed: a double holds both.
      {"2x at 8e307", linear, record({num("X", 8e307), num("W", 1)}), 1.6e308, 0, {}},
      {"x cubed at 1e102", cubic, record({num("X", 1e102)}), 1e306 + 1.5, 0, {}},
  };
  for (const auto& c : cases) {
    Statement statement(c.document);
    ASSERT_EQ(statement.code, kDone) << c.what;
    const std::optional<double> value = statement.score(c.record);
    if (c.value) {
      EXPECT_DOUBLE_EQ(value.value_or(0.0), *c.value) << c.what;
      continue;
    }
    EXPECT_EQ(value, std::nullopt) << c.what;
    EXPECT_EQ(statement.lastCode, kWarning) << c.what;
    EXPECT_EQ(statement.pending().number, c.warning) << c.what;
    EXPECT_EQ(statement.pending().tokens, c.tokens) << c.what;
  }
}

// Where the document's own coefficient and mean come to more than a number holds, no record
// without that input could be scored: the open refuses the model and names the term.
TEST(RegressionEngine, RefusesMeansWhoseContributionNoNumberHolds) {
  const struct {
    const char* what;
    std::string predictors;
    Tokens tokens;
  } cases[] = {
      {"2 times 1e308",
       R"(<NumericPredictor name="A" exponent="1" coefficient="2" mean="1e308"/>
                           <NumericPredictor name="B" exponent="1" coefficient="1"/>)",
       {"A", "2", "1e+308", "1"}},
      {"1e308 times 5",
       R"(<NumericPredictor name="B" exponent="1" coefficient="1"/>
                           <NumericPredictor name="A" exponent="2" coefficient="1e308" mean="5"/>)",
       {"A", "1e+308", "5", "2"}},
      // Two finite products whose sum overflows: the larger is named.
      {"a sum of terms",
       R"(<NumericPredictor name="A" exponent="1" coefficient="1" mean="1e308"/>
                            <NumericPredictor name="A" exponent="2" coefficient="1" mean="9e307"/>)",
       {"A", "1", "1e+308", "1"}},
  };
  for (const auto& c : cases) {
    ZORMsg messages;
    std::vector<Message> raised;  // The errors; the document's lack of data fields only warns.
    messages.onMessage = [&](const Message& m) {
      if (m.severity == kError) raised.push_back(m);
    };
    ZORMsg::Scope scope(messages);
    ImageText text(regressionDocument("", c.predictors));
    void* handle = nullptr;
    EXPECT_EQ(zorLinPolyRegApply_openL(&text.data, nullptr, &text.context, &handle), kError)
        << c.what;
    ASSERT_FALSE(raised.empty()) << c.what;
    EXPECT_EQ(raised.front().number, 7522) << c.what;
    EXPECT_EQ(raised.front().tokens, c.tokens) << c.what;
    EXPECT_EQ(messages.pending().number, 7522) << c.what;  // What the statement reports.
    zorLinPolyRegApply_close(handle);
  }
  // 1e308 times 1 is a contribution that a double holds.
  Statement statement(regressionDocument(
      "", R"(<NumericPredictor name="A" exponent="1" coefficient="1" mean="1e308"/>
                                <NumericPredictor name="B" exponent="1" coefficient="1"/>)",
      "0"));
  ASSERT_EQ(statement.code, kDone);
  EXPECT_EQ(statement.score(record({num("B", 1)})), 1e308 + 1);
}

TEST(RegressionEngine, GivesNoValueForAnUnreadableRecord) {
  Statement statement(workedExample());
  ASSERT_EQ(statement.code, kDone);
  EXPECT_EQ(statement.score("<field name=\"AGE\">10"), std::nullopt);
  EXPECT_EQ(statement.lastCode, kDone);
  EXPECT_EQ(statement.pending().number, 7504);
  EXPECT_EQ(statement.pending().severity, kInformation);
  // The next record is scored as usual.
  EXPECT_EQ(statement.score(record({num("AGE", 10), str("REGION", "N")})), 9.5);
}

TEST(RegressionEngine, AddsTheCategoricalThenTheNumericPredictorsInReverseOrder) {
  // Intercept, then C, B and A: (1e16 + 1e16 + 2.5) - 1e16, where 2e16 + 2.5 rounds to 2e16 + 4.
  // Any other order of the three gives 1e16 or 1e16 + 2.
  Statement statement(
      regressionDocument("", R"(<NumericPredictor name="A" exponent="1" coefficient="-1e16"/>
             <CategoricalPredictor name="C" value="c" coefficient="1e16"/>
             <NumericPredictor name="B" exponent="1" coefficient="2.5"/>)",
                         "1e16"));
  ASSERT_EQ(statement.code, kDone);
  EXPECT_EQ(statement.score(record({num("A", 1), num("B", 1), str("C", "c")})),
            10000000000000004.0);
}

TEST(RegressionEngine, PredictsTheInterceptWithoutPredictors) {
  Statement statement(regressionDocument("", "", "-3.25"));
  ASSERT_EQ(statement.code, kDone);
  EXPECT_EQ(statement.score(record({})), -3.25);
  EXPECT_EQ(statement.score(record({num("AGE", 1)})), -3.25);
  EXPECT_EQ(statement.score("<field"), std::nullopt);
}

TEST(RegressionEngine, LeavesOutPredictorsWithoutTerms) {
  // ZERO has only zero coefficients and CONST only exponent 0: neither gets a field, so a record
  // naming just them has no value.
  Statement statement(
      regressionDocument("", R"(<NumericPredictor name="ZERO" exponent="1" coefficient="0"/>
             <NumericPredictor name="CONST" exponent="0" coefficient="7"/>
             <NumericPredictor name="X" exponent="1" coefficient="2"/>)"));
  ASSERT_EQ(statement.code, kDone);
  EXPECT_EQ(statement.score(record({num("ZERO", 1), num("CONST", 1)})), std::nullopt);
  EXPECT_EQ(statement.score(record({num("X", 3)})), 7.5);
}

// The error that says why is the last message, which the statement reports; the general 7506,
// raised after it, once left the cause in the log alone.
TEST(RegressionEngine, ReportsModelsThatCannotBeRead) {
  const struct {
    const char* what;
    std::string document;
    long firstNumber, lastNumber;
  } cases[] = {
      {"not XML", "<PMML", 2101, 7507},
      {"no target", R"(<PMML><DataDictionary/><RegressionModel><RegressionTable intercept="1"/>
                       </RegressionModel></PMML>)",
       7500, 7500},
      {"a mean that is no number",
       regressionDocument(
           "", R"(<NumericPredictor name="A" exponent="1" coefficient="2" mean="inf"/>)"),
       7520, 7520},
  };
  for (const auto& c : cases) {
    ZORMsg messages;
    std::vector<long> numbers;
    messages.onMessage = [&](const Message& m) { numbers.push_back(m.number); };
    ZORMsg::Scope scope(messages);
    ImageText text(c.document);
    void* handle = nullptr;
    EXPECT_EQ(zorLinPolyRegApply_openL(&text.data, nullptr, &text.context, &handle), kError);
    EXPECT_NE(handle, nullptr) << c.what;
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), c.firstNumber) << c.what;
    EXPECT_EQ(numbers.back(), c.lastNumber) << c.what;
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 7506), 0) << c.what;
    // The handle of a failed open scores nothing and is released by close.
    ZORModelPredictedValue* result = nullptr;
    EXPECT_EQ(zorLinPolyRegApply_fetch(handle, "", &result), kDone);
    EXPECT_FALSE(result->predictedValue);
    EXPECT_EQ(zorLinPolyRegApply_close(handle), kDone);
  }
  EXPECT_EQ(zorLinPolyRegApply_close(nullptr), kDone);
}

TEST(RegressionEngine, OpensWithoutLanguageContextInTheDeclaredEncoding) {
  ZORMsg messages;
  ZORMsg::Scope scope(messages);
  const std::string document = workedExample();
  const ZORDMemData text{document.data(), document.size(), 0};
  void* handle = nullptr;
  ASSERT_EQ(zorLinPolyRegApply_open(&text, nullptr, &handle), kDone);
  ZORModelPredictedValue* result = nullptr;
  zorLinPolyRegApply_fetch(handle, record({num("AGE", 10), str("REGION", "N")}).c_str(), &result);
  EXPECT_EQ(result->predictedValue, 9.5);
  zorLinPolyRegApply_close(handle);

  EXPECT_EQ(zorLinPolyRegApply_open(nullptr, nullptr, &handle), kError);
  EXPECT_EQ(messages.pending().number, 7505);
  zorLinPolyRegApply_close(handle);
}

}  // namespace
}  // namespace zor::test
