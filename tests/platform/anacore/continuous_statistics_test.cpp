// Continuous statistics read back from their PMML form, and the documents that are refused because
// no finite values could have given them.
#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "anacore/fields/continuous_statistics.h"
#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/xml/dom_document.h"
#include "anacore/xml/markup_writer.h"

namespace zor {
namespace {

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

  const struct {
    const char* attribute;
    const char* value;
  } refused[] = {
      {"minimum", "-inf"},    {"maximum", "inf"},         {"minimum", "nan"},
      {"mean", "inf"},        {"totalValuesSum", "-inf"}, {"totalValuesSum", "nan"},
      {"leftMargin", "-inf"}, {"rightMargin", "inf"},     {"x-lowSum", "nan"},
      {"x-highSum", "-inf"},
  };
  for (const auto& c : refused) {
    const Loaded loaded(withAttribute(written, c.attribute, c.value));
    EXPECT_LT(loaded.code, 0) << c.attribute << "=" << c.value;
    EXPECT_EQ(loaded.service.pending().number, msg::kBadElement) << c.attribute;
  }

  // A sum of bucket values inside the array, and a mean that only gives the sum through the count.
  std::string inArray = written;
  inArray.replace(inArray.rfind("12"), 2, "inf");  // The sum of the second bucket: 2 + 10.
  EXPECT_LT(Loaded(inArray).code, 0) << inArray;
  const std::string withoutSum =
      std::regex_replace(written, std::regex(" totalValuesSum=\"[^\"]*\""), "");
  EXPECT_EQ(Loaded(withoutSum).code, kDone);
  EXPECT_LT(Loaded(withAttribute(withoutSum, "mean", "1e308")).code, 0);
}

// The squares of values beyond about 1e154 overflow: the statistics of such values are written with
// an infinite spread, and those of a part of them, once a value is taken out, with an undefined
// one. They load as they were written.
TEST(ContinuousStatistics, TakesTheSpreadsOfVeryLargeValues) {
  const std::string written = statisticsOf({2e200, 5e200, 9e200}, false);
  EXPECT_NE(written.find("totalSquaresSum=\"inf\""), std::string::npos) << written;
  const Loaded loaded(written);
  ASSERT_EQ(loaded.code, kDone) << written;
  EXPECT_DOUBLE_EQ(loaded.stats.getMean(), 16e200 / 3.0);
  EXPECT_EQ(loaded.stats.getVariance(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(loaded.stats.getHighestValue(), 9e200);

  ZORContinuousStatistics part;
  for (const double value : {2e200, 5e200, 9e200}) part.update(value);
  ASSERT_EQ(part.updateRemove(9e200), kDone);
  std::ostringstream out;
  ZORUXMLostream xml(out);
  xml.startElem("UnivariateStats");
  part.saveXML(xml);
  xml.flushPendingStuff();
  EXPECT_NE(out.str().find("nan\""), std::string::npos) << out.str();
  const Loaded partLoaded(out.str());
  EXPECT_EQ(partLoaded.code, kDone) << out.str();
  EXPECT_DOUBLE_EQ(partLoaded.stats.getMean(), 3.5e200);
}

}  // namespace
}  // namespace zor
