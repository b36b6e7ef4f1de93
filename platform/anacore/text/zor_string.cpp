/*
 * Writes doubles through std::to_chars and converts between UTF-8, UTF-16 code units and
 * big-endian bytes. The two number forms share one helper and differ only in style, and the two
 * UTF conversions share an adapter around the ICU function. The byte conversions shift units apart
 * and together, so the machine's own byte order does not matter.
 */
#include "anacore/text/zor_string.h"

#include <unicode/ustring.h>

#include <charconv>
#include <limits>

#include "anacore/text/icu_call.h"

namespace zor {
namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;

std::string format(double value, std::chars_format style, int precision) {
  constexpr int kRoomBesideDigits = 8;
  // Fixed style needs the most room: -1e308 has 309 digits, a sign and a point before its
  // decimals, which fits in 308 + 8 + precision.
  std::string text(std::numeric_limits<double>::max_exponent10 + kRoomBesideDigits + precision, 0);
  const auto written =
      std::to_chars(text.data(), text.data() + text.size(), value, style, precision);
  return {text.data(), written.ptr};
}

// Gives one of ICU's UTF conversions the shape of its code-page conversions.
template <typename Function>
auto substituting(Function function) {
  return [function](auto* target, std::int32_t capacity, const auto* source, std::int32_t length,
                    UErrorCode* status) {
    // ICU's UTF functions report the length through a pointer, whereas its code-page functions
    // return it.
    std::int32_t needed = 0;
    function(target, capacity, &needed, source, length, kReplacementCharacter, nullptr, status);
    return needed;
  };
}

}  // namespace

std::string ZORString::fromRealC(double value, int digits) {
  return format(value, std::chars_format::general, digits);
}

std::string ZORString::fromRealDecimal(double value, int decimals) {
  return format(value, std::chars_format::fixed, decimals);
}

std::u16string ZORString::asUTF16(std::string_view text) {
  return convertWithIcu<std::u16string>(text, substituting(u_strFromUTF8WithSub));
}

std::string ZORString::fromUTF16(std::u16string_view units) {
  return convertWithIcu<std::string>(units, substituting(u_strToUTF8WithSub));
}

std::string ZORString::asUTF16BE(std::u16string_view units) {
  std::string bytes(2 * units.size(), 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(units[i] >> 8);
    bytes[2 * i + 1] = static_cast<char>(units[i]);
  }
  return bytes;
}

std::u16string ZORString::unitsOfUTF16BE(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Without the unsigned casts a negative char would spread its sign over the high byte: 20 AC
    // would give 0xFFAC instead of 0x20AC.
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) << 8 |
                                     static_cast<unsigned char>(bytes[2 * i + 1]));
  }
  return units;
}

}  // namespace zor
