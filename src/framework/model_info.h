// Reading a stored model's name, or the kind of a stored clustering model, without opening it.
#pragma once

#include "framework/scratchpad.h"
#include "orx/udf_signatures.h"

namespace zor {

struct ModelInfoArguments {
  char* result;
  orx::Indicator* modelNull;
  orx::Indicator* resultNull;
  HostCall call;
  sqludf_dbinfo* dbinfo;
  ZORModelType family;
};

void zorModelGenericGetName(sqludf_locator* model, const ModelInfoArguments& arguments);
void zorModelGenericGetNameF(const sqludf_lob* model, const ModelInfoArguments& arguments);
void zorModelGenericGetType(sqludf_locator* model, const ModelInfoArguments& arguments);
void zorModelGenericGetTypeF(const sqludf_lob* model, const ModelInfoArguments& arguments);

// Copies a text with its zero into a character result, or reports that it is too long.
bool copyCharResult(const HostCall& call, std::string_view text, char* result);

}  // namespace zor
