// The moments of continuous statistics at every magnitude that a double holds: the spread of tiny
// and of huge values, and a document of them that carries no infinite or undefined figure.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "anacore/fields/continuous_statistics.h"
#include "anacore/messages/message_service.h"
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

}  // namespace
}  // namespace zor
