/*
 * Opens ICU converters by encoding name or code page number and converts text with UTF-16 as the
 * pivot. Between UTF-8 and another encoding, text therefore takes two steps, while a converter
 * that is itself UTF-8 copies the bytes without asking ICU. The conversion methods are const, yet
 * they work through the one ICU handle that the object owns and change its state.
 */
#include "anacore/text/converter.h"

#include <unicode/ucnv.h>

#include "anacore/text/icu_call.h"
#include "anacore/text/zor_string.h"

namespace zor {

void Converter::Close::operator()(UConverter* converter) const { ucnv_close(converter); }

Converter::Converter(UConverter* converter)
    : converter_(converter), isUTF8_(ucnv_getType(converter) == UCNV_UTF8) {}

std::optional<Converter> Converter::createConverter(std::string_view encoding) {
  // ICU takes a name that it does not know for the path of a conversion table.
  if (encoding.empty() || encoding.find('/') != std::string_view::npos) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(std::string(encoding).c_str(), &status);
  // Running out of memory is thrown, so that an empty result is left to mean an encoding that
  // cannot be opened.
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (converter == nullptr) return std::nullopt;
  return Converter(converter);
}

std::optional<Converter> Converter::createConverter(long codePage) {
  if (codePage == kSystemCodePage) return createConverter("UTF-8");
  // 1252, for example, is looked up as "cp1252".
  return createConverter("cp" + std::to_string(codePage));
}

std::string Converter::getConverterName() const {
  UErrorCode status = U_ZERO_ERROR;
  return ucnv_getName(converter_.get(), &status);
}

std::optional<Converter> Converter::inOrderOf(std::string_view document) const {
  const auto type = ucnv_getType(converter_.get());
  // ICU gives the variants of fixed byte order types of their own, so "UTF-16LE" gets width 0 and
  // no answer here.
  const std::size_t width = type == UCNV_UTF16 ? 2 : type == UCNV_UTF32 ? 4 : 0;
  if (width == 0 || document.size() < width) return std::nullopt;
  // The one byte of the first character that is not 0 is first or last; a mark has more than one.
  const std::string_view first = document.substr(0, width);
  const std::size_t nonZero = first.find_first_not_of('\0');
  if (nonZero == std::string_view::npos || first.find_last_not_of('\0') != nonZero ||
      static_cast<unsigned char>(first[nonZero]) >= 0x80) {
    return std::nullopt;
  }
  // With UTF-16, "<" as 3C 00 gives index 0 and so LE, and 00 3C gives index 1 and so BE. In
  // UTF-32 an index of 1 or 2 fits neither order.
  const char* order = nonZero == 0 ? "LE" : nonZero == width - 1 ? "BE" : nullptr;
  if (order == nullptr) return std::nullopt;
  return createConverter((width == 2 ? "UTF-16" : "UTF-32") + std::string(order));
}

std::u16string Converter::toUTF16(std::string_view bytes) const {
  // ucnv_toUChars resets the converter first, so a second run after a short buffer starts afresh.
  return convertWithIcu<std::u16string>(
      bytes, [this](auto... arguments) { return ucnv_toUChars(converter_.get(), arguments...); });
}

std::string Converter::fromUTF16(std::u16string_view units) const {
  return convertWithIcu<std::string>(
      units, [this](auto... arguments) { return ucnv_fromUChars(converter_.get(), arguments...); });
}

std::string Converter::toUTF8(std::string_view bytes) const {
  return isUTF8_ ? std::string(bytes) : ZORString::fromUTF16(toUTF16(bytes));
}

std::string Converter::fromUTF8(std::string_view text) const {
  return isUTF8_ ? std::string(text) : fromUTF16(ZORString::asUTF16(text));
}

}  // namespace zor
