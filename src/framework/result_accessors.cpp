/*
 * Reads one element out of a result text and hands it to the host as a value with a null
 * indicator. Each reader first tests the input's indicator and pointer, then searches, and then
 * writes both outputs on every path, so the host does not see leftovers of an earlier row. The
 * text readers share copyText, and the single-precision reader goes through the double one.
 */
#include "framework/result_accessors.h"

#include <algorithm>
#include <cstring>

#include "framework/result_text.h"

namespace zor {
namespace {

// Results are never longer than the host allows: a longer piece of text is no value.
void copyText(std::optional<std::string_view> found, char* result, orx::Indicator* resultNull) {
  // Starting from an empty null result means that the early return below needs no cleanup. The
  // buffer must hold SQLUDF_CHAR_RESULT_SIZE + 1 bytes, as a text of the full size still gets its
  // zero. Unlike copyCharResult, a longer text gives null without a message.
  result[0] = '\0';
  *resultNull = SQLUDF_NULL;
  if (!found || found->size() > static_cast<std::size_t>(SQLUDF_CHAR_RESULT_SIZE)) return;
  std::memcpy(result, found->data(), found->size());
  result[found->size()] = '\0';
  *resultNull = SQLUDF_NOT_NULL;
}

}  // namespace

void zorModelGenericResultElemStr(std::string_view element, const char* text, char* result,
                                  const orx::Indicator* textNull, orx::Indicator* resultNull) {
  const bool given = *textNull != SQLUDF_NULL && text != nullptr;
  copyText(given ? zorXmlFindContent(text, element) : std::nullopt, result, resultNull);
}

void zorModelGenericResultElemDouble(std::string_view element, const char* text, double* result,
                                     const orx::Indicator* textNull, orx::Indicator* resultNull) {
  // Both tests are needed before the search, because the text is not to be read when either one
  // marks it as null.
  const bool given = *textNull != SQLUDF_NULL && text != nullptr;
  const std::optional<double> value = given ? resultElementDouble(text, element) : std::nullopt;
  *result = value.value_or(0.0);
  *resultNull = value ? SQLUDF_NOT_NULL : SQLUDF_NULL;
}

void zorModelGenericResultElemReal(std::string_view element, const char* text, float* result,
                                   const orx::Indicator* textNull, orx::Indicator* resultNull) {
  double value = 0.0;
  // The double reader also sets the null indicator, and it stores 0.0 for a missing value, so the
  // cast below has a defined number either way.
  zorModelGenericResultElemDouble(element, text, &value, textNull, resultNull);
  *result = static_cast<float>(value);
}

void zorModelGenericResultElemInt(std::string_view element, const char* text, std::int32_t* result,
                                  const orx::Indicator* textNull, orx::Indicator* resultNull) {
  const bool given = *textNull != SQLUDF_NULL && text != nullptr;
  const std::optional<std::int32_t> value =
      given ? resultElementInteger(text, element) : std::nullopt;
  *result = value.value_or(0);
  *resultNull = value ? SQLUDF_NOT_NULL : SQLUDF_NULL;
}

void zorMarkupFind(bool content, const char* text, const char* name, char* result,
                   const orx::Indicator* textNull, const orx::Indicator* nameNull,
                   orx::Indicator* resultNull) {
  // A null name counts like a null text: with nothing to look for, the result is empty and null.
  if (*textNull == SQLUDF_NULL || *nameNull == SQLUDF_NULL || text == nullptr || name == nullptr) {
    copyText(std::nullopt, result, resultNull);
    return;
  }
  copyText(content ? zorXmlFindContent(text, name) : zorXmlFindElem(text, name), result,
           resultNull);
}

}  // namespace zor
