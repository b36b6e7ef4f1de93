// The generic readers behind the result accessors: one value of a result text, by element name.
// They never report: whatever is missing or unreadable gives a null result.
#pragma once

#include <cstdint>
#include <string_view>

#include "orx/udf_signatures.h"

namespace zor {

void zorModelGenericResultElemStr(std::string_view element, const char* text, char* result,
                                  const orx::Indicator* textNull, orx::Indicator* resultNull);
void zorModelGenericResultElemDouble(std::string_view element, const char* text, double* result,
                                     const orx::Indicator* textNull, orx::Indicator* resultNull);
// As the double reader, into a single-precision number. No accessor of the libraries uses it.
void zorModelGenericResultElemReal(std::string_view element, const char* text, float* result,
                                   const orx::Indicator* textNull, orx::Indicator* resultNull);
void zorModelGenericResultElemInt(std::string_view element, const char* text, std::int32_t* result,
                                  const orx::Indicator* textNull, orx::Indicator* resultNull);

// The start tag, or the content, of an element named in the call.
void zorMarkupFind(bool content, const char* text, const char* name, char* result,
                   const orx::Indicator* textNull, const orx::Indicator* nameNull,
                   orx::Indicator* resultNull);

}  // namespace zor
