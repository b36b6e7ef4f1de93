/*
 * Checks zorRealToStringC and zorStringToRealC against the standard library's to_chars and
 * from_chars, wrapped here as the reference. Both tests walk the same generated values: writing
 * must give the same text, and reading that text must give back the same bits. The reading test
 * then adds long digit strings and odd spellings, where the two readers must also agree on what
 * they refuse.
 */
#include "anacore/text/numbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace zor {
namespace {

// What the standard library writes: the reference that the quick path must match.
std::string standardText(double value) {
  char buffer[64];
  // Whole numbers below 1e18 are written as plain integers. The range test comes before the cast,
  // which is undefined for a double that does not fit the integer. Zero is left out because the
  // cast would lose the sign of -0.0.
  if (value != 0.0 && std::abs(value) < 1e18 &&
      static_cast<double>(static_cast<std::int64_t>(value)) == value) {
    return {buffer, std::to_chars(buffer, buffer + 64, static_cast<std::int64_t>(value)).ptr};
  }
  return {buffer, std::to_chars(buffer, buffer + 64, value, std::chars_format::general).ptr};
}

std::optional<double> standardValue(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used: "1.2.3" stops after "1.2" and therefore counts as no number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Tells -0.0 from 0.0, which == takes for equal.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Short decimals of every scale, the edges of the quick path, and random bit patterns.
std::vector<double> someValues() {
  std::vector<double> values = {0.5,   -0.5,   0.1,     0.2,  0.3,           0.1 + 0.2,
                                1e-4,  9.9e-5, 1.25e-5, 1e9,  999999999.5,   1e9 + 0.5,
                                2.675, -37.25, 1.0 / 3, 1e-7, 123456.000001, 0.000123};
  // The fixed seed repeats the sequence on each call, so both tests see the same values and a
  // failure comes back on the next run.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const int places = static_cast<int>(random() % 8);
    const double scale = std::pow(10.0, places);
    // The cast to a signed type comes before the subtraction, which would otherwise wrap around
    // for the lower half. With mantissa 123456789 and 3 places the value is 123456.789.
    const auto mantissa = static_cast<std::int64_t>(random() % 2000000000) - 1000000000;
    values.push_back(static_cast<double>(mantissa) / scale);
    std::uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    // Random bits can also form an infinity or NaN, which are dropped.
    if (std::isfinite(any)) values.push_back(any);
    // Full-precision values of every scale of fixed notation and around it.
    const double exponent = std::uniform_real_distribution<double>(-6.0, 17.0)(random);
    values.push_back(std::pow(10.0, exponent) * (random() % 2 == 0 ? 1 : -1));
    // Decimals that lie halfway between two of 17 digits, powers of two, and the doubles next to
    // powers of ten.
    const int twos = static_cast<int>(random() % 70) - 20;
    // An odd number over a power of two has an exact decimal ending in 5, such as 3 / 4 = 0.75.
    values.push_back(std::ldexp(static_cast<double>(random() % 100000 * 2 + 1), -twos));
    values.push_back(std::ldexp(1.0, twos));
    const double power = std::pow(10.0, static_cast<int>(random() % 24) - 6);
    values.push_back(std::nextafter(power, 0.0));
    values.push_back(std::nextafter(power, 1e300));
  }
  return values;
}

TEST(Numbers, WriteWhatTheStandardLibraryWrites) {
  for (const double value : someValues()) {
    NumberBuffer buffer;
    ASSERT_EQ(zorRealToStringC(value, buffer), standardText(value)) << value;
  }
}

TEST(Numbers, ReadWhatTheStandardLibraryReads) {
  for (const double value : someValues()) {
    const std::string text = standardText(value);
    const std::optional<double> read = zorStringToRealC(text);
    ASSERT_TRUE(read) << text;
    ASSERT_TRUE(sameBits(*read, *standardValue(text))) << text;
    // The reference text is the shortest that reads back to the same double, so the original value
    // must return too.
    ASSERT_TRUE(sameBits(*read, value)) << text;
  }
  // Long mantissas at every number of places, beyond the quick path too.
  std::mt19937_64 random(11);
  for (int i = 0; i < 50000; ++i) {
    // At most 19 digits, which still fit an unsigned 64-bit integer.
    std::string text = std::to_string(random() % 10000000000000000000ULL);
    const std::size_t places = random() % 26;
    if (places > 0) {
      // Zeros in front leave one digit before the point: "123" with 5 places becomes "000123",
      // then "0.00123".
      if (text.size() <= places) text.insert(0, places - text.size() + 1, '0');
      text.insert(text.size() - places, ".");
    }
    const std::optional<double> read = zorStringToRealC(text);
    ASSERT_TRUE(read) << text;
    ASSERT_TRUE(sameBits(*read, *standardValue(text))) << text;
  }
  // Among them 9007199254740993, which is 2^53 + 1 and lies halfway between two doubles, and the
  // largest unsigned 64-bit integer.
  for (const char* text :
       {"12.", ".5", "-0.0", "007.25", "1.2.3", "-", ".", "5e3", "12345678901234567.5", "0.1234567",
        "-.25", "9007199254740993", "18446744073709551615", "9999999999999999999",
        "0.00000000000000000001", "00000000000000000000000123.5", "0.9999999999999999999"}) {
    const std::optional<double> read = zorStringToRealC(text);
    const std::optional<double> reference = standardValue(text);
    ASSERT_EQ(read.has_value(), reference.has_value()) << text;
    if (read) {
      EXPECT_TRUE(sameBits(*read, *reference)) << text;
    }
  }
}

}  // namespace
}  // namespace zor
