// The decision-tree engine as the framework reaches it: open, fetch and close of an apply
// statement, and the conversion of a version-6 tree file.
//
// Open reads a PMML TreeModel (the UTF-16BE text of a model image) once into a classifier and
// prepares the record feeder; the document is not kept. Fetch reads one record text, classifies
// it and hands out the handle's result, whose class label is borrowed from the model. A handle
// serves one statement, one call at a time; handles share nothing, so any number of them may be in
// use on different threads. Only std::bad_alloc passes out of these functions.
#pragma once

#include "framework/engine.h"

extern "C" {

zor::ReturnCode zorTreeClassApply_openL(const zor::ZORDMemData* model, const char* firstRecord,
                                        const zor::ZORLangContext* context, void** handle);
zor::ReturnCode zorTreeClassApply_fetch(void* handle, const char* record,
                                        zor::ZORModelPredictedClass** result);
zor::ReturnCode zorTreeClassApply_close(void* handle);
zor::ReturnCode zorTreeClassConvertV6XML(const char* v6File, const char* xmlFile);
}
