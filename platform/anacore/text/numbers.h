// Numbers as text and back. Nothing here depends on the process's locale or keeps any state.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zor {

using NumberBuffer = std::array<char, 36>;

// The shortest text that reads back as exactly `value`, as a view into `buffer`. Whole numbers are
// written as integers, so that the number 100000 and the category "100000" are the same text.
std::string_view zorRealToStringC(double value, NumberBuffer& buffer);
std::string zorRealToStringC(double value);

// The number that `text` holds, white space around it aside. Nothing when the text holds anything
// else or the number is out of range. "inf" and "nan" count as numbers.
std::optional<double> zorStringToRealC(std::string_view text);
std::optional<long> zorStringToInteger(std::string_view text);

// The number that `text` begins with, or 0: what atof and atol give in the C locale.
double leadingReal(std::string_view text);
long leadingInteger(std::string_view text);

}  // namespace zor
