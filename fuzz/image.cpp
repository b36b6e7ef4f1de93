// Reads a stored model as the host hands it over: its name, its clustering kind, and a statement
// that opens it on a first row, scores a second and ends. The first byte chooses the family, the
// text up to the first zero byte is the record, the rest the image.
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/apply_driver.h"
#include "framework/model_info.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/lob.h"

namespace zor {
namespace {

using fuzz::Lob;

struct Call {
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1] = "00000";
  char message[SQLUDF_MSGTEXT_LEN + 1] = "";
  std::vector<char> result = std::vector<char>(SQLUDF_CHAR_RESULT_SIZE + 1);
  orx::Indicator resultNull = SQLUDF_NULL;
  HostCall host() { return {sqlstate, message, "fuzz"}; }
};

void askModel(Lob& image, sqludf_dbinfo& dbinfo, ZORModelType family) {
  orx::Indicator modelNull = SQLUDF_NOT_NULL;
  Call name;
  zorModelGenericGetNameF(image.get(), {name.result.data(), &modelNull, &name.resultNull,
                                        name.host(), &dbinfo, family});
  Call type;
  zorModelGenericGetTypeF(image.get(), {type.result.data(), &modelNull, &type.resultNull,
                                        type.host(), &dbinfo, family});
}

void applyModel(Lob& image, Lob& record, sqludf_dbinfo& dbinfo, ZORModelType family) {
  sqludf_scratchpad scratchpad{};
  scratchpad.length = SQLUDF_SCRATCHPAD_LEN;
  orx::Indicator given = SQLUDF_NOT_NULL;
  for (int callType : {SQLUDF_FIRST_CALL, SQLUDF_NORMAL_CALL, SQLUDF_FINAL_CALL}) {
    Call call;
    zorModelGenericApplyF(image.get(), record.get(),
                          {call.result.data(), &given, &given, &call.resultNull, call.host(),
                           &scratchpad, &callType, &dbinfo, family});
  }
}

}  // namespace

}  // namespace zor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zor;
  fuzz::FuzzInput input(data, size);
  constexpr ZORModelType kFamilies[] = {ZORModelType::kClustering, ZORModelType::kClassification,
                                        ZORModelType::kRegression};
  const ZORModelType family = kFamilies[input.choice(std::size(kFamilies))];
  Lob record(input.text());
  Lob image(input.rest());
  sqludf_dbinfo dbinfo{};
  std::strcpy(dbinfo.dbname, "fuzz");
  dbinfo.comp_codepage = 1208;
  askModel(image, dbinfo, family);
  applyModel(image, record, dbinfo, family);
  return 0;
}
