// Picks elements out of a result text as the accessors do: the first zero byte ends the name.
#include <cstdint>

#include "framework/result_text.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zor;
  fuzz::FuzzInput input(data, size);
  const std::string_view name = input.text();
  const std::string_view text = input.rest();
  zorXmlFindElem(text, name);
  zorXmlFindContent(text, name);
  resultElementDouble(text, name);
  resultElementInteger(text, name);
  return 0;
}
