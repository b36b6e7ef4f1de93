#include "anacore/text/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "anacore/text/words.h"

namespace zor {
namespace {

constexpr double kLargestWholeNumber = 1e18;

// Most numbers in records and results are short decimals, which are written and read here without
// the general algorithms. Both give what std::to_chars and std::from_chars give, to the bit: a
// decimal of at most kMostDecimals places between kSmallestShort and kLargestShort is written in
// fixed notation by the shortest rule, and m / 10^k is the correctly rounded value of a decimal
// with the digits m and k places while m < 2^53.
constexpr int kMostDecimals = 6;
constexpr double kSmallestShort = 1e-4;
constexpr double kLargestShort = 1e6;
constexpr std::int64_t kLargestExactMantissa = std::int64_t{1} << 53;
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};

char* writeDigits(char* out, std::int64_t value, int width) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 || count < width);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// The shortest decimal of `value` in fixed notation, when it is a short one; else null.
char* writeShortDecimal(char* out, double value) {
  const double magnitude = std::abs(value);
  if (!(magnitude >= kSmallestShort && magnitude < kLargestShort)) return nullptr;
  for (int places = 1; places <= kMostDecimals; ++places) {
    const double scaled = magnitude * kPowersOfTen[places];
    const std::int64_t mantissa = std::llround(scaled);
    if (static_cast<double>(mantissa) / kPowersOfTen[places] != magnitude) continue;
    const auto unit = static_cast<std::int64_t>(kPowersOfTen[places]);
    if (value < 0) *out++ = '-';
    out = writeDigits(out, mantissa / unit, 1);
    *out++ = '.';
    return writeDigits(out, mantissa % unit, places);
  }
  return nullptr;
}

// A plain decimal, [-]digits[.digits], read exactly; nothing for anything else.
std::optional<double> readShortDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::int64_t mantissa = 0;
  int places = -1;
  int digits = 0;
  for (const char c : text) {
    if (c == '.' && places < 0) {
      places = 0;
      continue;
    }
    if (c < '0' || c > '9' || ++digits > 15) return std::nullopt;
    mantissa = mantissa * 10 + (c - '0');
    if (places >= 0) ++places;
  }
  if (digits == 0 || places == 0 || places > kMostDecimals || mantissa >= kLargestExactMantissa) {
    return std::nullopt;
  }
  const double value = static_cast<double>(mantissa) / kPowersOfTen[std::max(places, 0)];
  return negative ? -value : value;
}

bool isWholeNumber(double value) {
  if (value == 0.0) return !std::signbit(value);
  return std::abs(value) < kLargestWholeNumber &&
         static_cast<double>(static_cast<std::int64_t>(value)) == value;
}

// Drops what people write around a number and from_chars does not accept.
std::string_view bareNumber(std::string_view text) {
  text = trim(text);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

template <typename Number>
std::optional<Number> parseWhole(std::string_view text) {
  text = bareNumber(text);
  if constexpr (std::is_same_v<Number, double>) {
    if (const std::optional<double> quick = readShortDecimal(text)) return quick;
  }
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <typename Number>
Number parseLeading(std::string_view text) {
  text = bareNumber(text);
  Number value{};
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string_view zorRealToStringC(double value, NumberBuffer& buffer) {
  char* const first = buffer.data();
  char* const last = first + buffer.size();
  if (isWholeNumber(value)) {
    return {first, std::to_chars(first, last, static_cast<std::int64_t>(value)).ptr};
  }
  if (char* const end = writeShortDecimal(first, value)) return {first, end};
  return {first, std::to_chars(first, last, value, std::chars_format::general).ptr};
}

std::string zorRealToStringC(double value) {
  NumberBuffer buffer;
  return std::string(zorRealToStringC(value, buffer));
}

std::optional<double> zorStringToRealC(std::string_view text) { return parseWhole<double>(text); }
std::optional<long> zorStringToInteger(std::string_view text) { return parseWhole<long>(text); }

double leadingReal(std::string_view text) { return parseLeading<double>(text); }
long leadingInteger(std::string_view text) { return parseLeading<long>(text); }

}  // namespace zor
