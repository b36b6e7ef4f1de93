// The entry points of the radial-basis-function (RBF) value-prediction engine, through which the
// framework opens an RBFModel document, scores records with it and closes it, and through which the
// import converts a version-6 RBF result file (see framework/engine.h for the contract).
//
// A handle holds the model with its fields, the region model, the record feeder and the result
// record that every fetch refills: the predicted value (the regions' value plus the model's offset)
// and the number of the leaf region that owns the record. A record of which fewer than a quarter of
// the vector's dimensions carry a value gets no predicted value. Quantile labels are never given.
// One handle serves one statement, one call at a time; handles share nothing.
#pragma once

#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "framework/result_records.h"

extern "C" {

// Reads the model and builds its regions. On failure `*handle` is null.
zor::ReturnCode zorRBFPredApply_openL(const zor::ZORDMemData* modelText, const char* firstRecord,
                                      const zor::ZORLangContext* context, void** handle);

// Scores one record text and returns the code of reading it.
zor::ReturnCode zorRBFPredApply_fetch(void* handle, const char* record,
                                      zor::ZORModelPredictedValue** result);

// Releases a handle, which may be null.
zor::ReturnCode zorRBFPredApply_close(void* handle);

// Writes the RBF result file `v6File` as a PMML document to `xmlFile`. Writes nothing when the old
// file cannot be read.
zor::ReturnCode zorRBFPredConvertV6XML(const char* v6File, const char* xmlFile);

}  // extern "C"
