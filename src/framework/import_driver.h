// Importing a model: from a file on the server, which may be an old version-6 result file that the
// engine of its kind first converts to PMML, or from a CLOB. Either way the document is checked
// and written as a model image, which goes to the host as a BLOB locator or value.
#pragma once

#include <optional>
#include <string>

#include "framework/pmml_checks.h"
#include "orx/udf_signatures.h"

namespace zor {

struct ImportArguments {
  orx::Indicator* resultNull;
  HostCall call;
  sqludf_dbinfo* dbinfo;
  ZORModelType family;
};

// The file's bytes, converted to PMML first where it is an old result file. An encoding given for
// an old result file is ignored with a warning, and `encoding` is then cleared.
ReturnCode zorImportResultFile(const std::string& path, std::optional<std::string>& encoding,
                               const HostCall& call, std::string& contents);

void zorModelGenericImport(const char* path, const char* encoding, orx::Indicator* pathNull,
                           orx::Indicator* encodingNull, sqludf_locator** result,
                           const ImportArguments& arguments);
void zorModelGenericImportF(const char* path, const char* encoding, orx::Indicator* pathNull,
                            orx::Indicator* encodingNull, sqludf_lob* result,
                            const ImportArguments& arguments);
void zorModelGenericConvert(sqludf_locator* document, orx::Indicator* documentNull,
                            sqludf_locator** result, const ImportArguments& arguments);
void zorModelGenericConvertF(const sqludf_lob* document, orx::Indicator* documentNull,
                             sqludf_lob* result, const ImportArguments& arguments);

}  // namespace zor
