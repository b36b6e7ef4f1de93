/*
 * Checks the debug dumps by capturing what they print to stdout and comparing it with text
 * assembled here. The small helpers rebuild the tab-separated rows of right-aligned cells, so an
 * expected block reads like the printed one. Each capture is ended before the next begins, because
 * GoogleTest allows one stdout capture at a time. The number conversions are checked directly,
 * through a buffer the test supplies.
 */
#include "engines/rbf/debug_dumps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace zor {
namespace {

const std::string kStars(78, '*');

// The tab goes in only once text is non-empty, so the first cell must not be empty or the second
// would lose its separator.
std::string lineOf(const std::vector<std::string>& cells) {
  std::string text;
  for (const std::string& cell : cells) text += (text.empty() ? "" : "\t") + cell;
  return text + "\n";
}

// Text may have at most 12 characters: the subtraction is unsigned and would wrap to a huge count
// for anything longer.
std::string padded(const std::string& text) { return std::string(12 - text.size(), ' ') + text; }

TEST(DebugDumps, IntegersShowTwentyInBlocksOfFive) {
  std::array<int, 21> values{};
  // Elements 1 and 2 differ from their index, so a row of indices cannot pass for a row of values;
  // -1 also shows the hex row printing the 32-bit pattern 0xffffffff.
  for (int i = 0; i < 21; ++i) values[i] = i == 1 ? 255 : i == 2 ? -1 : i;
  testing::internal::CaptureStdout();
  showIntArray(values.data());
  const std::string out = testing::internal::GetCapturedStdout();
  std::string expected = "\n" + kStars + "\n\n";
  expected += lineOf({padded("0"), padded("1"), padded("2"), padded("3"), padded("4")});
  expected +=
      lineOf({padded("0x0"), padded("0xff"), padded("0xffffffff"), padded("0x3"), padded("0x4")});
  expected += lineOf({padded("0"), padded("255"), padded("-1"), padded("3"), padded("4")});
  expected += "\n";
  ASSERT_GE(out.size(), expected.size());
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  // The last block ends at element 19; 20 is never shown.
  const std::string last =
      lineOf({padded("15"), padded("16"), padded("17"), padded("18"), padded("19")}) +
      lineOf({padded("0xf"), padded("0x10"), padded("0x11"), padded("0x12"), padded("0x13")}) +
      lineOf({padded("15"), padded("16"), padded("17"), padded("18"), padded("19")}) + "\n" +
      kStars + "\n";
  // Stops the test on short output, where the unsigned subtraction below would wrap and substr
  // would throw.
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

TEST(DebugDumps, RealsShowSixDecimals) {
  std::array<double, 20> values{};
  values[0] = 1.5;
  values[1] = -0.25;
  testing::internal::CaptureStdout();
  showDoubleArray(values.data());
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string first =
      "\n" + kStars + "\n\n" +
      lineOf({padded("0"), padded("1"), padded("2"), padded("3"), padded("4")}) +
      lineOf({padded("1.500000"), padded("-0.250000"), padded("0.000000"), padded("0.000000"),
              padded("0.000000")}) +
      "\n";
  EXPECT_EQ(out.substr(0, first.size()), first);
  // Three newlines open the dump, each of the four blocks has an index row, a value row and a
  // blank line, and one ends the closing stars: 16.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3 + 4 * 3 + 1);
}

TEST(DebugDumps, TextListsShowCountCapacityAndElements) {
  std::vector<std::string> texts;
  // Makes capacity differ from the element count, so the dump must show 0 and 4 separately.
  texts.reserve(4);
  testing::internal::CaptureStdout();
  showStringArray(&texts);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n" + kStars + "\n\n\tNumber of Elements :\t\t0\n\tSize of Array :\t\t\t4\n\n\n" +
                kStars + "\n");
  texts = {"age", "income"};
  testing::internal::CaptureStdout();
  showStringArray(&texts);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n\n\t0 : age\n\t1 : income\n\n" + kStars), std::string::npos) << out;
}

TEST(DebugDumps, NumberTexts) {
  std::array<char, 32> buffer{};
  EXPECT_STREQ(convItoStr(-42, buffer), "-42");
  // 0.6666... comes out as 0.667, so the third decimal is rounded, not cut.
  EXPECT_STREQ(convFtoStr(2.0 / 3.0, buffer), "0.667");
  // Cut to the buffer, never beyond it.
  std::array<char, 4> small{};
  // Four chars hold three digits and the terminating null.
  EXPECT_STREQ(convItoStr(123456, small), "123");
}

}  // namespace
}  // namespace zor
