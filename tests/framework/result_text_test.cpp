/*
 * Tests the path of a scoring result through its text form: the serializers write a result struct
 * as a run of elements, and the accessor functions find one element in that text and convert its
 * content. Helpers call the accessors as the host would, with null indicators and SQLSTATE
 * buffers, and turn the answer into an optional. The element search that the accessors and markup
 * functions offer is also tested directly.
 */
#include "framework/result_text.h"

#include <cfloat>
#include <climits>
#include <memory>

#include <gtest/gtest.h>

#include "framework/host.h"
#include "framework/result_accessors.h"
#include "framework/result_serializers.h"

// The entry points have C linkage, so their declarations need it too, or the names would not link.
// The function types fix the parameters of each kind.
extern "C" orx::TextAccessorUdf udf_getPredClass;
extern "C" orx::DoubleAccessorUdf udf_getLowerQuant, udf_getClusterScore, udf_getPredValue;
extern "C" orx::IntegerAccessorUdf udf_getRegionId;
extern "C" orx::MarkupUdf xmlelemUDF, zorXmlFindContentUDF;

namespace zor::test {
namespace {

// Calls an accessor with one text, or with SQL null for nullopt, and gives nullopt for a null
// result. A null result is no error: the SQLSTATE must stay 00000 either way.
template <typename Value, typename Accessor>
std::optional<Value> accessed(Accessor* accessor, std::optional<std::string_view> text) {
  HostCallBuffers buffers;
  // The copy adds the closing zero that a string_view need not have. For a null text the pointer
  // is still valid, and only the indicator says null.
  const std::string input(text.value_or(""));
  Value result{};
  // 99 is neither of the values an indicator normally takes, so a result counts only if the
  // accessor really sets 0.
  orx::Indicator textNull = text ? 0 : -1, resultNull = 99;
  accessor(input.c_str(), &result, &textNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
           buffers.message);
  EXPECT_STREQ(buffers.sqlstate, "00000");
  return resultNull == 0 ? std::optional(result) : std::nullopt;
}

std::optional<std::string> accessedText(orx::TextAccessorUdf* accessor, std::string_view text) {
  HostCallBuffers buffers;
  const std::string input(text);
  // The buffer has the full size of a character result and is filled with zeros, so untilZero
  // finds the end of whatever was written.
  std::string result(SQLUDF_CHAR_RESULT_SIZE + 1, '\0');
  orx::Indicator textNull = 0, resultNull = 99;
  accessor(input.c_str(), result.data(), &textNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
           buffers.message);
  return resultNull == 0 ? std::optional(untilZero(result)) : std::nullopt;
}

TEST(ResultText, WritesOnlyThePresentValuesInTheirOrder) {
  // Old content must be replaced, not added to. The missing second value leaves no element behind,
  // not even an empty one.
  std::string text = "left over";
  zorModelPredictedValueSerializeInto(text, {41.5, std::nullopt, 7.25, -1});
  EXPECT_EQ(text, "<predVal>41.5</predVal><hiQLabel>7.25</hiQLabel><RegionID>-1</RegionID>");
  zorModelPredictedClassSerializeInto(text, {"a<b", 0.5});
  EXPECT_EQ(text, "<ClassID>a<b</ClassID><Confidence>0.5</Confidence>");
  zorModelAssignedClusterSerializeInto(text, {2, 0.9, 4, 0.6, 0.3});
  EXPECT_EQ(text,
            "<ClusID1>2</ClusID1><Score1>0.9</Score1><ClusID2>4</ClusID2><Score2>0.6</Score2>"
            "<Conf>0.3</Conf>");
  zorModelAssignedClusterSerializeInto(text, {});
  EXPECT_EQ(text, "");
}

TEST(ResultText, NewTextsHoldTheSameElementsWithRoomForEveryValue) {
  // Extreme values give the longest number texts, which the room reserved for each value has to
  // hold.
  const ZORModelPredictedValue value{DBL_MAX, -DBL_MIN, 5e-324, INT32_MIN};
  std::string into;
  zorModelPredictedValueSerializeInto(into, value);
  std::string made = zorModelPredictedValueSerialize(&value);
  EXPECT_EQ(made, into);
  // The four formats (21, 23, 23 and 23 characters) and 32 for each value.
  EXPECT_GE(made.capacity(), 90U + 4 * 32);

  const ZORModelPredictedClass label{"a rather long class label", 0.25};
  made = zorModelPredictedClassSerialize(&label);
  EXPECT_EQ(made, "<ClassID>a rather long class label</ClassID><Confidence>0.25</Confidence>");
  // 48 is the length of the two formats, 21 and 27 characters, and 25 that of the label, which
  // gets room beyond the 32 for each value.
  EXPECT_GE(made.capacity(), 48U + 2 * 32 + 25);

  const ZORModelAssignedCluster cluster{INT32_MAX, 1.0 / 3.0, -7, 2.0 / 3.0, 0.1};
  zorModelAssignedClusterSerializeInto(into, cluster);
  made = zorModelAssignedClusterSerialize(&cluster);
  EXPECT_EQ(made, into);
  EXPECT_GE(made.capacity(), 95U + 5 * 32);

  EXPECT_EQ(zorModelPredictedValueSerialize(nullptr), "");
  EXPECT_EQ(zorModelPredictedClassSerialize(nullptr), "");
  EXPECT_EQ(zorModelAssignedClusterSerialize(nullptr), "");
  // A struct without values gives the same empty text as a null pointer. The temporary lives until
  // the end of the statement, so the pointer is good during the call.
  EXPECT_EQ(zorModelPredictedClassSerialize(std::make_unique<ZORModelPredictedClass>().get()), "");
}

TEST(ResultText, NumbersReadBackExactly) {
  // The comparison is exact, so the text must carry enough digits for every double, from the
  // smallest subnormal 5e-324 up to DBL_MAX.
  for (const double value : {0.1, 1.0 / 3.0, -DBL_MIN, DBL_MAX, 123456789012345678.0, 5e-324}) {
    std::string text;
    zorModelPredictedValueSerializeInto(text, {value, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(accessed<double>(udf_getPredValue, text), value) << text;
  }
}

TEST(ResultText, FindsElementsByTheirWholeName) {
  // The longer name comes first, so a search by prefix alone would stop at the wrong element. The
  // tag is given with its attributes.
  EXPECT_EQ(zorXmlFindElem("<ClassIDX>a</ClassIDX><ClassID b='1'>c</ClassID>", "ClassID"),
            "<ClassID b='1'>");
  // A tag that is never closed runs to the end of the text.
  EXPECT_EQ(zorXmlFindElem("<A", "A"), "<A");
  EXPECT_EQ(zorXmlFindElem("<AB/>", "A"), std::nullopt);
  // The inner start tag raises the depth to 2, the first end tag lowers it to 1, and only the
  // second ends the content.
  EXPECT_EQ(zorXmlFindContent("<A>x<A>y</A>z</A>", "A"), "x<A>y</A>z");
  // A start tag of AB raises the depth, so the end tag of A does not end the content.
  EXPECT_EQ(zorXmlFindContent("<A>x<AB>y</A>", "A"), "x<AB>y</A>");
  // An element closed in its own tag has no content, which is different from the empty content of
  // the next line.
  EXPECT_EQ(zorXmlFindContent("<A/>", "A"), std::nullopt);
  EXPECT_EQ(zorXmlFindContent("<A></A>", "A"), "");
  // The length of 9 takes in the zero byte and the end tag after it. The search stops at the zero,
  // so the content is what came before.
  EXPECT_EQ(zorXmlFindContent(std::string_view("<A>x\0</A>", 9), "A"), "x");
}

TEST(ResultAccessors, GiveNullForWhatIsMissingOrUnreadable) {
  const std::string_view predicted = "<predVal>3</predVal>";
  EXPECT_EQ(accessed<double>(udf_getLowerQuant, predicted), std::nullopt);
  EXPECT_EQ(accessed<double>(udf_getPredValue, std::nullopt), std::nullopt);
  EXPECT_EQ(accessed<std::int32_t>(udf_getRegionId, "<RegionID>-1</RegionID>"), -1);
  EXPECT_EQ(accessed<std::int32_t>(udf_getRegionId, predicted), std::nullopt);
  EXPECT_EQ(accessed<double>(udf_getClusterScore, "<Score1>abc</Score1>"), std::nullopt);
  // Null and the empty string stay apart here as well: a self-closed element gives null, an empty
  // pair gives "".
  EXPECT_EQ(accessedText(udf_getPredClass, "<ClassID/>"), std::nullopt);
  EXPECT_EQ(accessedText(udf_getPredClass, "<ClassID></ClassID>"), "");
  EXPECT_EQ(accessedText(udf_getPredClass, "<ClassID>good</ClassID>"), "good");
}

TEST(ResultAccessors, TheSinglePrecisionReaderReadsAsTheDoubleOne) {
  const auto real = [](const char* text) -> std::optional<float> {
    // Starts at a value that is neither expected nor zero, so the check below shows that a null
    // result is also set to 0.
    float result = -1.0F;
    const orx::Indicator textNull = text != nullptr ? 0 : -1;
    orx::Indicator resultNull = 99;
    zorModelGenericResultElemReal("Score1", text, &result, &textNull, &resultNull);
    if (resultNull != 0) {
      EXPECT_EQ(result, 0.0F);
      return std::nullopt;
    }
    return result;
  };
  EXPECT_EQ(real("<Score1>0.1</Score1>"), 0.1F);
  EXPECT_EQ(real("<Score1>-2.5e3</Score1><Score2>1</Score2>"), -2500.0F);
  EXPECT_EQ(real("<Score1>abc</Score1>"), std::nullopt);
  EXPECT_EQ(real("<Score2>1</Score2>"), std::nullopt);
  EXPECT_EQ(real(nullptr), std::nullopt);
}

TEST(ResultAccessors, MarkupHelpersGiveTheTagOrTheContent) {
  const auto markup = [](orx::MarkupUdf* helper, const char* text, const char* name) {
    HostCallBuffers buffers;
    std::string result(SQLUDF_CHAR_RESULT_SIZE + 1, '\0');
    // Here a null text is passed as a null pointer together with its indicator, so the helper must
    // look at the indicator first.
    orx::Indicator textNull = text ? 0 : -1, nameNull = 0, resultNull = 99;
    helper(text, name, result.data(), &textNull, &nameNull, &resultNull, buffers.sqlstate, nullptr,
           nullptr, buffers.message);
    return resultNull == 0 ? std::optional(untilZero(result)) : std::nullopt;
  };
  EXPECT_EQ(markup(xmlelemUDF, "<a><b x='1'>c</b></a>", "b"), "<b x='1'>");
  EXPECT_EQ(markup(zorXmlFindContentUDF, "<a><b x='1'>c</b></a>", "b"), "c");
  EXPECT_EQ(markup(zorXmlFindContentUDF, "<a/>", "b"), std::nullopt);
  EXPECT_EQ(markup(xmlelemUDF, nullptr, "b"), std::nullopt);
}

}  // namespace
}  // namespace zor::test
