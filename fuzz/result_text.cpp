// Picks elements out of a result text as the accessors do: the first zero byte ends the name. The
// text goes to the markup helpers as it stands and, up to its own first zero byte, to the
// accessors' readers and the markup functions, whose results must stay within the host's size.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/result_accessors.h"
#include "framework/result_text.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zor;
  fuzz::FuzzInput input(data, size);
  const std::string_view nameView = input.text();
  const std::string_view textView = input.rest();
  zorXmlFindElem(textView, nameView);
  zorXmlFindContent(textView, nameView);
  resultElementDouble(textView, nameView);
  resultElementInteger(textView, nameView);

  const std::string name(nameView);
  const std::string text(textView);

  const orx::Indicator given = SQLUDF_NOT_NULL;
  orx::Indicator resultNull = SQLUDF_NULL;
  std::vector<char> result(SQLUDF_CHAR_RESULT_SIZE + 1);
  double number = 0;
  std::int32_t integer = 0;
  zorModelGenericResultElemStr(name, text.c_str(), result.data(), &given, &resultNull);
  zorModelGenericResultElemDouble(name, text.c_str(), &number, &given, &resultNull);
  zorModelGenericResultElemInt(name, text.c_str(), &integer, &given, &resultNull);
  for (const bool content : {false, true}) {
    zorMarkupFind(content, text.c_str(), name.c_str(), result.data(), &given, &given, &resultNull);
  }
  return 0;
}
