#include "anacore/text/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "anacore/text/words.h"

namespace zor {
namespace {

constexpr double kLargestWholeNumber = 1e18;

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
  const auto written = isWholeNumber(value)
                           ? std::to_chars(first, last, static_cast<std::int64_t>(value))
                           : std::to_chars(first, last, value, std::chars_format::general);
  return {first, written.ptr};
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
