#include "anacore/data/record_feeder.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "anacore/data/record_text.h"
#include "anacore/messages/message_service.h"

namespace zor {
namespace {

// A numeric field takes a finite number only, whether it comes as a text or as a number that the
// builders wrote; anything else is missing with a warning. A category takes the text as it stands.
TEST(RecordFeeder, ANumericFieldTakesFiniteNumbersOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::string record;
    bool present;
    double number;
  } cases[] = {
      {"<field name=\"x\">2.5</field>", true, 2.5},
      {"<field name=\"x\">1e308</field>", true, 1e308},
      {"<field name=\"x\">-1.5e-310</field>", true, -1.5e-310},
      {"<field name=\"x\">inf</field>", false, 0},
      {"<field name=\"x\">-inf</field>", false, 0},
      {"<field name=\"x\">nan</field>", false, 0},
      {"<field name=\"x\">1e400</field>", false, 0},
      {"<field name=\"x\">abc</field>", false, 0},
      {[&] {
         std::string record;
         zorRecordDataNum(record, "x", -inf);
         return record;
       }(),
       false, 0},
  };
  ZORNumericField x("x", ZOR_FieldType::kContinuous);
  ZORCategoricalField c("x");
  ZORDSingleRecordFeeder feeder;
  feeder.setFields({&x});
  for (const auto& each : cases) {
    EXPECT_EQ(feeder.setRecordValues(each.record), each.present ? kDone : kWarning) << each.record;
    ASSERT_EQ(x.hasValue(), each.present) << each.record;
    if (each.present) {
      EXPECT_EQ(x.getDoubleValue(), each.number) << each.record;
    }
  }
  feeder.setFields({&c});
  EXPECT_EQ(feeder.setRecordValues("<field name=\"x\">inf</field>"), kDone);
  EXPECT_EQ(c.getStringValue(), "inf");
}

// A message quotes at most 40 bytes of what it found, and never half of a character: a text with
// an accented letter across byte 40 is quoted up to the letter.
TEST(RecordFeeder, QuotesWholeCharactersOfAValueOrRecord) {
  const std::string value = std::string(39, 'a') + "\xC3\xA9" + "b";
  ZORMsg service;
  const ZORMsg::Scope scope(service);
  ZORNumericField x("x", ZOR_FieldType::kContinuous);
  ZORDSingleRecordFeeder feeder;
  feeder.setFields({&x});
  ASSERT_EQ(feeder.setRecordValues("<field name=\"x\">" + value + "</field>"), kWarning);
  EXPECT_EQ(service.pending().tokens.back(), std::string(39, 'a'));
  EXPECT_LT(feeder.setRecordValues(value + "<field"), 0);
  EXPECT_EQ(service.pending().tokens.back(), std::string(39, 'a'));
}

}  // namespace
}  // namespace zor
