#include "anacore/text/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "anacore/text/words.h"

namespace zor {
namespace {

constexpr double kLargestWholeNumber = 1e18;

// Most numbers in records and results are decimals of at most 17 digits in fixed notation, which
// are written and read here with exact integer arithmetic instead of the general algorithms. Both
// give what std::to_chars and std::from_chars give, to the bit.
using Wide = unsigned __int128;

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1075;  // of the mantissa as a whole number
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kMantissaBits;
// Non-integers from kSmallestFixed up to kLargestFixed are written in fixed notation, with at most
// kMostDigits significant digits.
constexpr double kSmallestFixed = 1e-4;
constexpr double kLargestFixed = 1e6;
constexpr int kMostDigits = 17;
// So that each power of ten that writing needs fits 64 bits.
constexpr int kMostPlaces = 19;
// Read: at most kMostReadDigits digits (they fit 64 bits) and kMostReadPlaces places.
constexpr int kMostReadDigits = 19;
constexpr int kMostReadPlaces = 22;
constexpr std::uint64_t kLargestExactMantissa = std::uint64_t{1} << 53;

// base^0 to base^(count - 1), each exact (10^22 is the last power of ten that a double holds).
template <typename Number, std::size_t count>
constexpr std::array<Number, count> powersOf(Number base) {
  std::array<Number, count> powers{};
  Number power = 1;
  for (Number& each : powers) {
    each = power;
    power *= base;
  }
  return powers;
}

constexpr auto kPowersOfTen = powersOf<double, kMostReadPlaces + 1>(10);
constexpr auto kWholePowersOfTen = powersOf<std::uint64_t, kMostPlaces + 1>(10);
constexpr auto kPowersOfFive = powersOf<std::uint64_t, kMostReadPlaces + 1>(5);

// Writes the last `count` digits of `value` in front of `end`, two at a time, and drops them from
// `value`. Returns where they begin.
char* writeDigitsBefore(char* end, std::uint64_t& value, int count) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  std::uint64_t rest = value;
  for (; count >= 2; count -= 2, rest /= 100) {
    end -= 2;
    std::memcpy(end, &kPairs[rest % 100 * 2], 2);
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  value = rest;
  return end;
}

// A positive non-integer m / 2^shift, with the room that reading leaves around it: a decimal reads
// back as the value when it lies within half a step to either neighbour, and a tie goes to the even
// mantissa. Below a power of two the neighbour is half as far.
class ExactValue {
 public:
  // The value as m / 2^shift with shift at most kMostShift, so that what lies below one unit of the
  // mantissa, doubled twice, fits 64 bits.
  static constexpr int kMostShift = 62;

  ExactValue(std::uint64_t mantissa, int shift)
      : mantissa_(mantissa),
        shift_(shift),
        step_(std::uint64_t{1} << shift),
        lowerDoubling_(mantissa == kHiddenBit ? 2 : 1) {}

  // The leading zeros after the point of a value below 1, or 0.
  int leadingZeros() const {
    int zeros = 0;
    while (Wide{mantissa_} * kWholePowersOfTen[zeros + 1] < step_) ++zeros;
    return zeros;
  }
  // The digits of the integer part.
  int integerDigits() const {
    std::uint64_t whole = mantissa_ >> shift_;
    int digits = 0;
    for (; whole != 0; whole /= 10) ++digits;
    return digits;
  }

  // The decimal of `places` places that reads back as the value and lies nearest to it, ties to
  // the even one; false when there is none.
  bool nearestDecimal(int places, std::uint64_t& digits) const {
    const std::uint64_t unit = kWholePowersOfTen[places];
    const Wide scaled = Wide{mantissa_} * unit;
    const auto below = static_cast<std::uint64_t>(scaled >> shift_);
    const std::uint64_t under = static_cast<std::uint64_t>(scaled) & (step_ - 1);
    if (under == 0) {
      digits = below;
      return true;
    }
    const std::uint64_t over = step_ - under;
    const bool even = mantissa_ % 2 == 0;
    // Whether the distance, doubled once or twice, stays within one unit of the last place.
    const auto within = [even, unit](std::uint64_t distance, int doublings) {
      const std::uint64_t measured = distance << doublings;
      return measured < unit || (even && measured == unit);
    };
    const bool belowFits = within(under, lowerDoubling_);
    const bool aboveFits = within(over, 1);
    if (!belowFits && !aboveFits) return false;
    bool up = aboveFits;
    if (belowFits && aboveFits) up = over < under || (over == under && below % 2 == 1);
    digits = below + (up ? 1 : 0);
    return true;
  }

 private:
  std::uint64_t mantissa_;
  int shift_;
  std::uint64_t step_;  // one unit of the mantissa, 2^shift
  int lowerDoubling_;
};

// The shortest decimal of a non-integer `value` in fixed notation, when it lies in the range of
// that notation; else null.
char* writeFixedDecimal(char* out, double value) {
  const double magnitude = std::abs(value);
  if (!(magnitude >= kSmallestFixed && magnitude < kLargestFixed)) return nullptr;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int shift = kExponentBias - static_cast<int>(bits >> kMantissaBits);
  if (shift <= 0 || shift > ExactValue::kMostShift) return nullptr;
  const ExactValue exact((bits & (kHiddenBit - 1)) | kHiddenBit, shift);
  const int integerDigits = exact.integerDigits();
  const int mostPlaces =
      integerDigits > 0 ? kMostDigits - integerDigits : kMostDigits + exact.leadingZeros();
  if (mostPlaces > kMostPlaces) return nullptr;
  // `digits` holds the decimal of `most` places once they are known to fit. Most values need all
  // places or one fewer; fewer places never fit where more do not, so below that the fewest are
  // found by halving.
  std::uint64_t digits = 0;
  int most = mostPlaces;
  if (!exact.nearestDecimal(most - 1, digits)) {
    if (!exact.nearestDecimal(most, digits)) return nullptr;
  } else {
    --most;
    std::uint64_t found = 0;
    int fewest = 1;
    if (exact.nearestDecimal(most - 1, found)) {
      --most;
      digits = found;
    } else {
      fewest = most;
    }
    while (fewest < most) {
      const int middle = (fewest + most) / 2;
      if (exact.nearestDecimal(middle, found)) {
        most = middle;
        digits = found;
      } else {
        fewest = middle + 1;
      }
    }
  }
  // The places, the point and the integer part, written from the back. No decimal that reads back
  // as a non-integer reaches the next integer, so the integer part is that of the value.
  if (value < 0) *out++ = '-';
  const int wholeDigits = std::max(integerDigits, 1);
  char* const end = out + wholeDigits + 1 + most;
  char* const point = writeDigitsBefore(end, digits, most) - 1;
  *point = '.';
  writeDigitsBefore(point, digits, wholeDigits);
  return end;
}

// m / 10^places rounded to the nearest double, ties to even, for m >= 2^53: the quotient of
// m 2^63 / 5^places keeps more than 64 bits, and its remainder tells whether anything was cut.
double exactQuotient(std::uint64_t mantissa, int places) {
  constexpr int kLift = 63;
  const Wide lifted = Wide{mantissa} << kLift;
  const std::uint64_t divisor = kPowersOfFive[places];
  Wide quotient = lifted / divisor;
  const bool inexact = lifted % divisor != 0;
  // The quotient exceeds 2^64.
  const int length = 128 - std::countl_zero(static_cast<std::uint64_t>(quotient >> 64));
  const int dropped = length - (kMantissaBits + 1);
  const Wide half = Wide{1} << (dropped - 1);
  const Wide cut = quotient & ((Wide{1} << dropped) - 1);
  quotient >>= dropped;
  if (cut > half || (cut == half && (inexact || quotient % 2 == 1))) ++quotient;
  int exponent = dropped - kLift - places;
  if (quotient == Wide{kHiddenBit} << 1) {
    quotient >>= 1;
    ++exponent;
  }
  const int biasedExponent = exponent + kExponentBias;
  const auto biased = static_cast<std::uint64_t>(biasedExponent);
  return std::bit_cast<double>((biased << kMantissaBits) |
                               (static_cast<std::uint64_t>(quotient) & (kHiddenBit - 1)));
}

// Adds the digits at the front of `text` to `mantissa` and takes them off; false when there are too
// many to be sure of the value.
bool takeDigits(std::string_view& text, std::uint64_t& mantissa, int& significant) {
  const char* at = text.data();
  const char* const end = at + text.size();
  std::uint64_t value = mantissa;
  // Leading zeros do not count.
  if (value == 0) {
    while (at != end && *at == '0') ++at;
  }
  const char* const first = at;
  for (; at != end && *at >= '0' && *at <= '9'; ++at) {
    value = value * 10 + static_cast<std::uint64_t>(*at - '0');
  }
  significant += static_cast<int>(at - first);
  text.remove_prefix(static_cast<std::size_t>(at - text.data()));
  mantissa = value;
  return significant <= kMostReadDigits;
}

// A plain decimal, [-]digits[.digits], read exactly; nothing for anything else.
std::optional<double> readShortDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::uint64_t mantissa = 0;
  int significant = 0;
  const std::size_t length = text.size();
  if (!takeDigits(text, mantissa, significant)) return std::nullopt;
  const std::size_t integerDigits = length - text.size();
  int places = 0;
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    const std::size_t before = text.size();
    if (!takeDigits(text, mantissa, significant)) return std::nullopt;
    places = static_cast<int>(before - text.size());
    if (places == 0) return std::nullopt;
  }
  if (!text.empty() || integerDigits + places == 0 || places > kMostReadPlaces) return std::nullopt;
  // Below 2^53 both the mantissa and the power of ten are exact, and so is their quotient.
  const double value = mantissa <= kLargestExactMantissa
                           ? static_cast<double>(mantissa) / kPowersOfTen[places]
                           : exactQuotient(mantissa, places);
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
  if (char* const end = writeFixedDecimal(first, value)) return {first, end};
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
