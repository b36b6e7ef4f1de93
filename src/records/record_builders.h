// Building a row's input record from column values, one named value a call, and taking a record
// text made elsewhere. The builders append to the record text as the record helpers write it and
// never parse it; names and values stay in the database's code page.
#pragma once

#include <optional>
#include <string_view>

#include "framework/host_call.h"
#include "orx/udf_signatures.h"

namespace zor {

// A value to add: a number, a text, or a missing one of either kind.
struct RecordValue {
  enum class Kind { kNumber, kText } kind;
  const double* number = nullptr;  // Null for a missing number.
  const char* text = nullptr;      // Null for a missing text.
};

struct BuilderArguments {
  const char* name;
  const orx::Indicator* nameNull;
  RecordValue value;
  orx::Indicator* resultNull;
  HostCall call;
};

// With the record as a locator (null for none) and the result as a new locator of `type`.
void zorGenericLocator2xml(int type, sqludf_locator* record, const BuilderArguments& arguments,
                           sqludf_locator** result);
// With the record as a value (null for none) and the result as a value.
void zorGeneric2xml(const sqludf_lob* record, const BuilderArguments& arguments,
                    sqludf_lob* result);

// A record text with or without row tags, as a new CLOB locator or as a value. Null for none.
void zorImportRecordLocator(std::optional<std::string_view> text, orx::Indicator* resultNull,
                            const HostCall& call, sqludf_locator** result);
void zorImportRecordValue(std::optional<std::string_view> text, orx::Indicator* resultNull,
                          const HostCall& call, sqludf_lob* result);

}  // namespace zor
