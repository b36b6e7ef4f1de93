// The entry points of the linear and stepwise-polynomial regression engine, through which the
// framework opens a RegressionModel document, scores records with it and closes it (see
// framework/engine.h for the contract the framework relies on).
//
// A handle holds the scoring model and the result record that every fetch refills. A record that
// yields no value gets a result without predicted value. One handle serves one statement, one call
// at a time; handles share nothing.
#pragma once

#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "framework/result_records.h"

extern "C" {

// Reads the model. A handle is stored at once, so `*handle` holds one even when reading fails; the
// close releases it.
zor::ReturnCode zorLinPolyRegApply_openL(const zor::ZORDMemData* modelText, const char* firstRecord,
                                         const zor::ZORLangContext* context, void** handle);

// The same without a language context: the text is read in the encoding that it declares.
zor::ReturnCode zorLinPolyRegApply_open(const zor::ZORDMemData* modelText, const char* firstRecord,
                                        void** handle);

// Scores one record text; always returns 0 for a handle.
zor::ReturnCode zorLinPolyRegApply_fetch(void* handle, const char* record,
                                         zor::ZORModelPredictedValue** result);

// Releases a handle, which may be null.
zor::ReturnCode zorLinPolyRegApply_close(void* handle);

// Turns an old statistics result file of a regression into a RegressionModel document: 0 when it
// was written, -2 after a message otherwise.
zor::ReturnCode zorLinPolyRegConvertV6XML(const char* v6File, const char* xmlFile);

}  // extern "C"
