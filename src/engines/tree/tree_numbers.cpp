/*
 * Turns number texts into values that are checked against their range, with an empty optional for
 * a text that is refused.
 */
#include "engines/tree/tree_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "anacore/text/numbers.h"

namespace zor::tree {

std::optional<long long> wholeNumberOf(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12a" stops at the "a" with 12 read, so the end is tested as well as the error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> treeFloat(std::string_view text) {
  const std::optional<double> number = zorStringToRealC(text);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  // Below half a step beyond the largest float, a double rounds to that float; from there on, to
  // infinity.
  constexpr double kLargest = std::numeric_limits<float>::max();
  // The largest float is 2^128 - 2^104 and the step there is 2^104, so the limit is 2^128 - 2^103;
  // that tie itself rounds to infinity, hence >=.
  constexpr double kRoundsToInfinity = kLargest + 0x1p103;
  if (std::fabs(*number) >= kRoundsToInfinity) return std::nullopt;
  // The cast is undefined for a double beyond the largest float, so this narrow band is set to it
  // by hand.
  if (std::fabs(*number) > kLargest)
    return std::copysign(std::numeric_limits<float>::max(), *number);
  return static_cast<float>(*number);
}

std::optional<double> recordCountOf(std::string_view text) {
  const std::optional<double> number = zorStringToRealC(text);
  // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
  if (!number || !(*number >= 0.0 && *number <= kMostRecordCount)) return std::nullopt;
  return *number;
}

}  // namespace zor::tree
