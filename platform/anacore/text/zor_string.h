// Conversions of text. Text itself is a std::string, and inside the libraries it is always UTF-8:
// the framework converts where it meets the host. Nothing here keeps state or reads the locale.
#pragma once

#include <string>
#include <string_view>

namespace zor {

class ZORString {
 public:
  static constexpr int kDefaultDigits = 15;

  ZORString() = delete;

  // `value` rounded to a number of significant digits, as "%.*g" writes it.
  static std::string fromRealC(double value, int digits = kDefaultDigits);
  // `value` with a fixed number of decimals, as "%.*f" writes it.
  static std::string fromRealDecimal(double value, int decimals);
  static std::string fromInt(long value) { return std::to_string(value); }

  // Ill-formed sequences become U+FFFD.
  static std::u16string asUTF16(std::string_view text);
  static std::string fromUTF16(std::u16string_view units);

  // Between code units and their big-endian bytes. An odd last byte is dropped.
  static std::string asUTF16BE(std::u16string_view units);
  static std::u16string unitsOfUTF16BE(std::string_view bytes);
};

}  // namespace zor
