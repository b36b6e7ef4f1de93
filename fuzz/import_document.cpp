// Imports a document given as a CLOB, for each of the three families: the first byte chooses
// the family and whether an encoding is given.
#include <cstdint>

#include "framework/pmml_checks.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zor;
  fuzz::FuzzInput input(data, size);
  constexpr ZORModelType kFamilies[] = {ZORModelType::kClustering, ZORModelType::kClassification,
                                        ZORModelType::kRegression};
  const unsigned choice = input.choice(6);
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1] = "00000";
  char message[SQLUDF_MSGTEXT_LEN + 1] = "";
  ZORCallContext context;
  const ZORMsg::Scope scope(context.messages);
  const std::optional<std::string_view> encoding =
      choice >= 3 ? std::optional<std::string_view>("UTF-8") : std::nullopt;
  zorCreateHeader({kFamilies[choice % 3], input.rest(), "fuzz", encoding},
                  {sqlstate, message, "fuzz"});
  return 0;
}
