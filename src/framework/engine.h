// The four operations through which the framework reaches an engine. They have C linkage and
// return 0 (done), 1 (warning) or a negative code, having raised a message for anything but 0.
//
// All text but the model's is UTF-8. An operation may throw std::bad_alloc and nothing else. A
// handle serves one statement, one call at a time; handles share nothing, so any number of them
// may be in use on different threads.
#pragma once

#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "framework/result_records.h"

namespace zor {

// Reads a model, whose text is valid only during the call. Whatever the outcome, `*handle` is
// afterwards null or something that close releases. The first record is not used.
using EngineOpen = ReturnCode(const ZORDMemData* modelText, const char* firstRecord,
                              const ZORLangContext* context, void** handle);

// Scores one record. The result belongs to the handle and is valid until its next call.
template <typename Result>
using EngineFetch = ReturnCode(void* handle, const char* record, Result** result);

// Releases a handle, which may be null.
using EngineClose = ReturnCode(void* handle);

// Writes a version-6 result file as a PMML document.
using EngineConvert = ReturnCode(const char* v6File, const char* xmlFile);

}  // namespace zor
