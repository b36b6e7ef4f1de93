/*
 * Calls the record functions through their C interface as a host would, with a null indicator
 * beside each argument and buffers for the SQLSTATE and message, and compares the XML they
 * produce. The helpers turn optional arguments into pointers and indicators, make the call and
 * read the result back into a CallOutcome, so that one call's record can be fed to the next.
 * Several tests end by counting live locators, which shows whether a call left one behind.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "framework/host.h"

// C linkage carries no parameter types, so the linker would not notice if one of these types
// differed from the function's definition.
extern "C" orx::NumberToRecordLocatorUdf udf_double2xml;
extern "C" orx::TextToRecordLocatorUdf udf_char2xml;
extern "C" orx::NumberToNewRecordLocatorUdf udf_double2xmlNI;
extern "C" orx::TextToNewRecordLocatorUdf udf_char2xmlNI, udf_char2xml3NI;
extern "C" orx::NumberToRecordValueUdf udf_double2xmlF;
extern "C" orx::TextToNewRecordValueUdf udf_char2xml2NI;
extern "C" orx::TextImportLocatorUdf udf_charImport;
extern "C" orx::TextImportValueUdf udf_charImportF;
extern "C" orx::ClobImportLocatorUdf udf_clobImport;

namespace zor::test {
namespace {

constexpr orx::Indicator kNull = SQLUDF_NULL;
constexpr orx::Indicator kPresent = SQLUDF_NOT_NULL;

// A locator result read back as the host does.
CallOutcome takeLocatorResult(const HostCallBuffers& buffers, sqludf_locator* result,
                              orx::Indicator resultNull, int expectedType) {
  // The locator is looked at only when the indicator says there is a result; otherwise it may
  // still be the null pointer the caller started with.
  if (resultNull != kPresent) return buffers.outcome(std::nullopt);
  EXPECT_EQ(orx::typeOf(result), expectedType);
  return buffers.outcome(orx::takeResult(result));
}

CallOutcome addNumber(std::optional<std::string_view> record, const char* name,
                      std::optional<double> value) {
  HostCallBuffers buffers;
  // A null record still needs a locator to pass, so an empty one stands in and recordNull tells
  // the function to disregard it. The same goes for the 0.0 that stands in for a null value.
  const orx::LocatorPtr input = viewOf(record.value_or(""), SQLUDF_BLOB_LOCATOR);
  sqludf_locator* result = nullptr;
  const double number = value.value_or(0.0);
  // The result indicator starts at 99, neither of the two values the tests expect, so a function
  // that does not set it cannot appear to have made a result.
  orx::Indicator recordNull = record ? kPresent : kNull, nameNull = name ? kPresent : kNull,
                 valueNull = value ? kPresent : kNull, resultNull = 99;
  udf_double2xml(input.get(), name, &number, &result, &recordNull, &nameNull, &valueNull,
                 &resultNull, buffers.sqlstate, nullptr, nullptr, buffers.message);
  return takeLocatorResult(buffers, result, resultNull, SQLUDF_BLOB_LOCATOR);
}

// The type is a parameter because functions with this same signature return different locators:
// udf_char2xmlNI a BLOB, udf_char2xml3NI a CLOB.
CallOutcome startText(orx::TextToNewRecordLocatorUdf* start, const char* name, const char* value,
                      int expectedType) {
  HostCallBuffers buffers;
  sqludf_locator* result = nullptr;
  orx::Indicator nameNull = name ? kPresent : kNull, valueNull = value ? kPresent : kNull,
                 resultNull = 99;
  start(name, value, &result, &nameNull, &valueNull, &resultNull, buffers.sqlstate, nullptr,
        nullptr, buffers.message);
  return takeLocatorResult(buffers, result, resultNull, expectedType);
}

TEST(RecordBuilders, BuildARecordAValueAtATime) {
  // A null record counts as an empty one, so the first call yields just the AGE field. The second
  // appends to that result, and its null value becomes an empty element instead of making the
  // whole result null.
  const CallOutcome age = addNumber(std::nullopt, "AGE", 40.5);
  EXPECT_EQ(age.result, R"(<field name="AGE">40.5</field>)");
  const CallOutcome both = addNumber(age.result, "INCOME", std::nullopt);
  EXPECT_EQ(both.result, R"(<field name="AGE">40.5</field><field name="INCOME"/>)");
  EXPECT_EQ(startText(udf_char2xmlNI, "R\"<", "a&b", SQLUDF_BLOB_LOCATOR).result,
            R"(<field name="R&quot;&lt;">a&amp;b</field>)");
  EXPECT_EQ(startText(udf_char2xml3NI, "R", nullptr, SQLUDF_CLOB_LOCATOR).result,
            R"(<field name="R"/>)");
  EXPECT_EQ(orx::liveLocators(), 0);
}

TEST(RecordBuilders, ANullNameGivesNull) {
  // Unlike a null record or value, a null name makes the whole result null, even though there is a
  // valid record to append to.
  EXPECT_EQ(addNumber(R"(<field name="A">1</field>)", nullptr, 2.0).result, std::nullopt);
  EXPECT_EQ(startText(udf_char2xmlNI, nullptr, "x", SQLUDF_BLOB_LOCATOR).result, std::nullopt);
  EXPECT_EQ(orx::liveLocators(), 0);
}

TEST(RecordBuilders, AFailingInputLeavesNoResult) {
  HostCallBuffers buffers;
  const orx::LocatorPtr failing = failingLocator(-3);
  sqludf_locator* result = nullptr;
  orx::Indicator recordNull = kPresent, nameNull = kPresent, valueNull = kPresent, resultNull = 99;
  udf_char2xml(failing.get(), "A", "v", &result, &recordNull, &nameNull, &valueNull, &resultNull,
               buffers.sqlstate, nullptr, nullptr, buffers.message);
  EXPECT_EQ(resultNull, kNull);
  EXPECT_STREQ(buffers.sqlstate, "38801");
  // The one locator still alive is the failing input, which this test holds until its end; a
  // result left behind by the call would make it 2.
  EXPECT_EQ(orx::liveLocators(), 1);
}

TEST(RecordBuilders, ValueFormsAppendTheFragment) {
  const std::string record = R"(<field name="A">1</field>)";
  HostCallBuffers buffers;
  LobValue input(record);
  LobValue result = LobValue::withRoom(SQLUDF_TEXT_VALUE_SIZE);
  const double value = 2.0;
  orx::Indicator recordNull = kPresent, nameNull = kPresent, valueNull = kPresent, resultNull = 99;
  udf_double2xmlF(input.get(), "B", &value, result.get(), &recordNull, &nameNull, &valueNull,
                  &resultNull, buffers.sqlstate, nullptr, nullptr, buffers.message);
  EXPECT_EQ(resultNull, kPresent);
  EXPECT_EQ(result.bytes(), record + R"(<field name="B">2</field>)");

  // A result that does not fit is refused, not cut.
  LobValue small = LobValue::withRoom(10);
  // The fragment <field name="B">long enough</field> takes 35 bytes and there is room for 10. The
  // indicator still says "present" from the call above, so finding it null proves that this call
  // set it.
  udf_char2xml2NI("B", "long enough", small.get(), &nameNull, &valueNull, &resultNull,
                  buffers.sqlstate, nullptr, nullptr, buffers.message);
  EXPECT_EQ(resultNull, kNull);
  EXPECT_STREQ(buffers.sqlstate, "38921");
}

TEST(RecordImport, StripsRowTags) {
  const auto import = [](const char* text) {
    HostCallBuffers buffers;
    sqludf_locator* result = nullptr;
    orx::Indicator textNull = text ? kPresent : kNull, resultNull = 99;
    udf_charImport(text, &result, &textNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
                   buffers.message);
    return takeLocatorResult(buffers, result, resultNull, SQLUDF_CLOB_LOCATOR);
  };
  EXPECT_EQ(import(R"(<row><field name="A">1</field></row>)").result,
            R"(<field name="A">1</field>)");
  // Null text imports as an empty record, which is a result of its own and not null.
  EXPECT_EQ(import(nullptr).result, "");
  // Text without a record gives null but no error: the SQLSTATE stays at 00000, so the null result
  // is the only sign.
  const CallOutcome unusable = import("no record");
  EXPECT_EQ(unusable.result, std::nullopt);
  EXPECT_EQ(unusable.sqlstate, "00000");

  HostCallBuffers buffers;
  LobValue value = LobValue::withRoom(100);
  orx::Indicator textNull = kPresent, resultNull = 99;
  udf_charImportF(R"(<row><field name="A"/></row>)", value.get(), &textNull, &resultNull,
                  buffers.sqlstate, nullptr, nullptr, buffers.message);
  EXPECT_EQ(value.bytes(), R"(<field name="A"/>)");

  // A row without fields is still a record, so the result is present and empty, in contrast to the
  // null for unusable text.
  const orx::LocatorPtr clob = viewOf("<row></row>", SQLUDF_CLOB_LOCATOR);
  sqludf_locator* result = nullptr;
  udf_clobImport(clob.get(), &result, &textNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
                 buffers.message);
  EXPECT_EQ(takeLocatorResult(buffers, result, resultNull, SQLUDF_CLOB_LOCATOR).result, "");
}

}  // namespace
}  // namespace zor::test
