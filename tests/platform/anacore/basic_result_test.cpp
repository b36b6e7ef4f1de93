// The mining schema of a result as the engines read it from their documents.
#include <string>

#include <gtest/gtest.h>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/results/basic_result.h"

namespace zor {
namespace {

std::string documentWithTreatment(const std::string& treatment) {
  return "<?xml version=\"1.0\"?>\n<PMML version=\"1.1\"><Header/>"
         "<DataDictionary numberOfFields=\"1\"><DataField name=\"X\" optype=\"continuous\"/>"
         "</DataDictionary><X-Statistics modelName=\"m\"><MiningSchema" +
         treatment +
         "><MiningField name=\"X\" outliers=\"asMissingValues\"/></MiningSchema>"
         "</X-Statistics></PMML>";
}

// The outlier treatment is read whole, as a number: one that names no treatment is refused with
// the element and the value, where a word, nan or 1e3 was passed over and left the treatment that
// the fields' outliers attributes give.
TEST(BasicResult, ReadsTheOutlierTreatmentWhole) {
  const struct {
    const char* attribute;  // Null where the schema has none.
    bool taken;
    ZOR_OutlierTreatment treatment;
  } cases[] = {
      {nullptr, true, ZOR_OutlierTreatment::kMissingValues},
      {"0", true, ZOR_OutlierTreatment::kValidValues},
      {"3", true, ZOR_OutlierTreatment::kMinMax},
      {"1.0", true, ZOR_OutlierTreatment::kIncreasingBuckets},
      {"3e0", true, ZOR_OutlierTreatment::kMinMax},
      {"abc", false, {}},
      {"nan", false, {}},
      {"inf", false, {}},
      {"1e3", false, {}},
      {"1.5", false, {}},
      {"-1", false, {}},
      {"4", false, {}},
      {"0x1", false, {}},
      {"2 2", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    const std::string value = c.attribute != nullptr ? c.attribute : "(none)";
    const std::string text = documentWithTreatment(
        c.attribute != nullptr ? " x-outlierTreatment=\"" + value + "\"" : "");
    ZORMsg service;
    const ZORMsg::Scope scope(service);
    ZORDBasicDescrStatsResult result;
    const ReturnCode code = result.loadResults(ZORDMemData{text.data(), text.size(), 0}, nullptr);
    if (c.taken) {
      EXPECT_EQ(code, kDone) << value << ": " << service.pending().text();
      EXPECT_EQ(result.getOutlierTreatment(), c.treatment) << value;
      continue;
    }
    EXPECT_LT(code, 0) << value;
    EXPECT_EQ(service.pending().number, msg::kNotAWholeNumberFrom) << value;
    EXPECT_EQ(service.pending().tokens,
              (Tokens{"MiningSchema", "x-outlierTreatment", value, "0", "3"}))
        << value;
  }
}

}  // namespace
}  // namespace zor
