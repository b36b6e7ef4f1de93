// Continuous statistics at every magnitude that a double holds: the spread of tiny and of huge
// values, the documents written of them, and the documents that are refused because no finite
// values could have given them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "anacore/fields/continuous_statistics.h"
#include "anacore/fields/discrete_statistics.h"
#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/xml/dom_document.h"
#include "anacore/xml/markup_writer.h"

namespace zor {
namespace {
// Three groups of ten near 0, 1 and 2. Their sample standard deviation, and that of the first
// twenty, computed apart with exact fractions.
std::vector<double> groups(double scale) {
  std::vector<double> values;
  for (int g = 0; g < 3; ++g) {
    for (int i = 0; i < 10; ++i) values.push_back((g + 0.01 * i) * scale);
  }
  return values;
}
constexpr double kDeviation = 0.8309684835718231;
constexpr double kDeviationOfTwenty = 0.5138349110263662;

constexpr double kScales[] = {1e-310, 1e-200, 1.0, 1e160, 1e300};

// Values below the smallest normal double keep fewer digits.
double tolerance(double scale) { return scale < 1e-300 ? 1e-9 : 1e-13; }

std::string written(const ZORContinuousStatistics& statistics) {
  std::ostringstream out;
  ZORUXMLostream xml(out);
  xml.startElem("UnivariateStats");
  statistics.saveXML(xml);
  xml.flushPendingStuff();
  return out.str();
}

TEST(ContinuousStatistics, KeepsTheSpreadOfValuesOfAnyMagnitude) {
  for (const double scale : kScales) {
    const std::vector<double> values = groups(scale);
    ZORContinuousStatistics all, first, last;
    for (std::size_t i = 0; i < values.size(); ++i) {
      all.update(values[i]);
      (i < 20 ? first : last).update(values[i]);
    }
    const double deviation = kDeviation * scale;
    EXPECT_NEAR(all.getStandardDeviation(), deviation, deviation * tolerance(scale)) << scale;
    first.mergeWith(last);
    EXPECT_NEAR(first.getStandardDeviation(), deviation, deviation * tolerance(scale)) << scale;
    for (std::size_t i = 20; i < values.size(); ++i) ASSERT_EQ(all.updateRemove(values[i]), kDone);
    EXPECT_NEAR(all.getStandardDeviation(), kDeviationOfTwenty * scale,
                kDeviationOfTwenty * scale * tolerance(scale))
        << scale;
  }
}

// The document leaves out a sum of squares beyond the range of a double, and the statistics
// read back from it have the deviation and the mean that were written.
TEST(ContinuousStatistics, WritesAndReadsBackFiniteMoments) {
  for (const double scale : kScales) {
    ZORContinuousStatistics statistics;
    for (const double value : groups(scale)) statistics.update(value);
    statistics.makeAbsoluteLimits();
    const std::string text = written(statistics);
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;

    ZORMsg service;
    ZORMsg::Scope scope(service);
    ZORDOMDocument document;
    ASSERT_EQ(ZORDOMDocument::parseDocument({text.data(), text.size()}, nullptr, document), kDone);
    ZORContinuousStatistics read;
    ASSERT_EQ(read.loadXML(document.getDocumentElement()), kDone) << text;
    EXPECT_EQ(read.getNumberOfValues(), 30);
    EXPECT_EQ(read.getMean(), statistics.getMean()) << scale;
    EXPECT_NEAR(read.getStandardDeviation(), statistics.getStandardDeviation(),
                statistics.getStandardDeviation() * 1e-15)
        << scale;
  }
}

// The UnivariateStats element of the values, with two inner buckets when `withBuckets`.
std::string statisticsOf(std::initializer_list<double> values, bool withBuckets) {
  ZORContinuousStatistics stats;
  if (withBuckets) stats.updateBucketLimits({0.0, 5.0, 10.0});
  for (const double value : values) stats.update(value);
  std::ostringstream out;
  ZORUXMLostream xml(out);
  xml.startElem("UnivariateStats");
  stats.saveXML(xml);
  xml.flushPendingStuff();
  return out.str();
}

struct Loaded {
  explicit Loaded(const std::string& text) {
    const ZORMsg::Scope scope(service);
    ZORDOMDocument document;
    code = ZORDOMDocument::parseDocument({text.data(), text.size()}, nullptr, document);
    if (code == kDone) code = stats.loadXML(document.getDocumentElement());
  }
  ZORMsg service;
  ZORContinuousStatistics stats;
  ReturnCode code = kDone;
};

// Replaces the first value of the attribute, which must be there.
std::string withAttribute(const std::string& text, const std::string& name,
                          const std::string& value) {
  const std::regex attribute(" " + name + "=\"[^\"]*\"");
  EXPECT_TRUE(std::regex_search(text, attribute)) << name << " in " << text;
  return std::regex_replace(text, attribute, " " + name + "=\"" + value + "\"",
                            std::regex_constants::format_first_only);
}

TEST(ContinuousStatistics, RefusesStatisticsThatNoFiniteValuesGive) {
  const std::string written = statisticsOf({0.0, 2.0, 10.0}, true);
  ASSERT_EQ(Loaded(written).code, kDone) << written;
  EXPECT_DOUBLE_EQ(Loaded(written).stats.getMean(), 4.0);

  // The message names the place and what it holds; a number that cannot be read at all, as 1e309,
  // was taken as missing, and the sum then made from the mean.
  const struct {
    const char* attribute;
    const char* value;
    const char* place;
  } refused[] = {
      {"minimum", "-inf", "NumericInfo@minimum"},
      {"maximum", "inf", "NumericInfo@maximum"},
      {"minimum", "nan", "NumericInfo@minimum"},
      {"minimum", "11", "NumericInfo@maximum"},
      {"mean", "inf", "NumericInfo@mean"},
      {"standardDeviation", "abc", "NumericInfo@standardDeviation"},
      {"totalValuesSum", "-inf", "ContStats@totalValuesSum"},
      {"totalValuesSum", "nan", "ContStats@totalValuesSum"},
      {"totalValuesSum", "1e309", "ContStats@totalValuesSum"},
      {"leftMargin", "-inf", "Interval@leftMargin"},
      {"rightMargin", "inf", "Interval@rightMargin"},
      {"x-lowSum", "nan", "ContStats@x-lowSum"},
      {"x-highSum", "-inf", "ContStats@x-highSum"},
      {"x-lowFreq", "1.5", "ContStats@x-lowFreq"},
      {"totalFreq", "abc", "Counts@totalFreq"},
  };
  for (const auto& c : refused) {
    const Loaded loaded(withAttribute(written, c.attribute, c.value));
    EXPECT_LT(loaded.code, 0) << c.attribute << "=" << c.value;
    EXPECT_EQ(loaded.service.pending().number, msg::kStatisticsValueUnusable) << c.attribute;
    const Tokens& tokens = loaded.service.pending().tokens;
    ASSERT_EQ(tokens.size(), 3U) << c.attribute;
    EXPECT_EQ(tokens[1], c.place) << c.attribute << "=" << c.value;
    // Where the maximum lies below a minimum of 11, the maximum is named with its own value.
    EXPECT_EQ(tokens[2], std::string_view(c.value) == "11" ? "10" : c.value) << c.attribute;
  }

  // A sum of bucket values inside the array, and a mean that only gives the sum through the count.
  std::string inArray = written;
  inArray.replace(inArray.rfind("10</Array>"), 2, "inf");  // The sum of the second bucket.
  const Loaded arrayLoaded(inArray);
  EXPECT_LT(arrayLoaded.code, 0) << inArray;
  EXPECT_EQ(arrayLoaded.service.pending().tokens,
            (Tokens{"UnivariateStats", "ContStats sums[2]", "inf"}))
      << inArray;
  const std::string withoutSum =
      std::regex_replace(written, std::regex(" totalValuesSum=\"[^\"]*\""), "");
  EXPECT_EQ(Loaded(withoutSum).code, kDone);
  EXPECT_LT(Loaded(withAttribute(withoutSum, "mean", "1e308")).code, 0);
}

// Values near the largest double whose sum or spread, or a bucket's sum, leaves the doubles are
// named, so that a result is refused rather than written with inf or nan: all of them, or those of
// the bucket. Limits placed over values that reach the largest double end there, where they ended
// at inf, which no document can hold.
TEST(ContinuousStatistics, NamesTheValuesWhoseFiguresNoDoubleHolds) {
  constexpr double kTop = std::numeric_limits<double>::max();
  std::vector<double> apart(60, 1.0);
  apart[3] = apart[9] = 1.7e308;
  apart[5] = apart[11] = -1.7e308;
  const struct {
    const char* what;
    std::vector<double> values;
    bool unwritable;
    double low, high;  // The values named, for an unwritable one.
  } cases[] = {
      {"ordinary", {1.0, 2.0, 3.0}, false, 0, 0},
      {"one at the top", {0.0, 1.7e308, 1.0, 2.0}, false, 0, 0},
      {"a sum beyond", {1.7e308, 1.7e308, 1.0}, true, 1.0, 1.7e308},
      {"a spread beyond", {1.7e308, -1.7e308}, true, -1.7e308, 1.7e308},
      {"a bucket's sum beyond", apart, true, -1.7e308, -9e307},
      {"the last limit beyond", {-1.7e308, -1.0, 0.0, 1.0}, false, 0, 0},
      {"all alike at the top", {kTop, kTop}, true, kTop, kTop},
  };
  for (const auto& c : cases) {
    ZORContinuousStatistics statistics;
    for (const double value : c.values) statistics.update(value);
    statistics.makeAbsoluteLimits();
    for (const double value : c.values) statistics.updateHistogram(value);
    for (const double limit : statistics.getLimits()) EXPECT_TRUE(std::isfinite(limit)) << c.what;
    const auto values = statistics.unwritableValues();
    ASSERT_EQ(values.has_value(), c.unwritable) << c.what;
    const std::string text = written(statistics);
    if (!values) {
      EXPECT_EQ(text.find("inf"), std::string::npos) << c.what << ": " << text;
      EXPECT_EQ(text.find("nan"), std::string::npos) << c.what << ": " << text;
      continue;
    }
    EXPECT_EQ(values->low, c.low) << c.what;
    EXPECT_EQ(values->high, c.high) << c.what;
  }
}

// Documents written before the squares were kept in scaled units give the spread of values beyond
// about 1e154 as infinite, and that of a part of them, once a value is taken out, as undefined.
// They load as they were written.
TEST(ContinuousStatistics, TakesTheSpreadsOfVeryLargeValuesAsWrittenBefore) {
  const std::string written = statisticsOf({2e200, 5e200, 9e200}, false);
  const std::size_t contStats = written.find("<ContStats ");
  ASSERT_NE(contStats, std::string::npos) << written;
  for (const char* spread : {"inf", "nan"}) {
    std::string before = written;
    before.insert(contStats + 11,
                  std::string("totalSquaresSum=\"inf\" x-squaresAboutMean=\"") + spread + "\" ");
    const Loaded loaded(before);
    ASSERT_EQ(loaded.code, kDone) << before;
    EXPECT_DOUBLE_EQ(loaded.stats.getMean(), 16e200 / 3.0);
    EXPECT_EQ(loaded.stats.getHighestValue(), 9e200);
    EXPECT_FALSE(std::isfinite(loaded.stats.getVariance())) << before;
  }
}

// The frequencies of a field of two values: the message names the entry, or the count n, and what
// it holds.
TEST(DiscreteStatistics, NamesTheEntryThatNoFrequencyCanBe) {
  const struct {
    const char* array;
    Tokens tokens;
  } cases[] = {
      {R"(<Array n="2" type="int">2 -1</Array>)", {"C", "DiscrStats frequencies[2]", "-1"}},
      {R"(<Array n="2" type="int">2 x</Array>)", {"C", "DiscrStats frequencies[2]", "x"}},
      {R"(<Array n="3" type="int">2 1</Array>)", {"C", "Array@n", "3"}},
      {R"(<Array n="3" type="int">2 1 0</Array>)", {"C", "Array@n", "3"}},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"(<UnivariateStats field="C">)") +
                             R"(<Counts totalFreq="3" missingFreq="0"/><DiscrStats>)" + c.array +
                             "</DiscrStats></UnivariateStats>";
    ZORMsg service;
    const ZORMsg::Scope scope(service);
    ZORDOMDocument document;
    ASSERT_EQ(ZORDOMDocument::parseDocument({text.data(), text.size()}, nullptr, document), kDone);
    ZORDiscreteStatistics stats;
    EXPECT_LT(stats.loadXML(document.getDocumentElement(), 2), 0) << c.array;
    EXPECT_EQ(service.pending().number, msg::kStatisticsValueUnusable) << c.array;
    EXPECT_EQ(service.pending().tokens, c.tokens) << c.array;
  }
}

}  // namespace
}  // namespace zor
