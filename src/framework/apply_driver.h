// The spine of every scoring library: the host calls an apply function once for each row of a
// statement. The first call reads and checks the model image, keeps its header prefix and opens
// the engine; every call then verifies that the model is still the same, scores the row's record
// and hands back the result text; the final call closes the engine. All state between the calls
// lives in the host's scratchpad.
//
// The two forms take the model and the record as locators or as values; nothing else differs.
#pragma once

#include "framework/scratchpad.h"
#include "orx/udf_signatures.h"

namespace zor {

struct ApplyArguments {
  char* result;
  orx::Indicator* modelNull;
  orx::Indicator* recordNull;
  orx::Indicator* resultNull;
  HostCall call;
  sqludf_scratchpad* scratchpad;
  int* callType;
  sqludf_dbinfo* dbinfo;
  ZORModelType family;
};

void zorModelGenericApply(sqludf_locator* model, sqludf_locator* record,
                          const ApplyArguments& arguments);
void zorModelGenericApplyF(const sqludf_lob* model, const sqludf_lob* record,
                           const ApplyArguments& arguments);

}  // namespace zor
