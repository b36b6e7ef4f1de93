// The entry points of the demographic clustering engine, through which the framework opens a model
// for an apply statement, scores its records and closes it, and converts an old result file.
// Their types are the framework's engine operations (framework/engine.h).
#pragma once

#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "framework/result_records.h"

extern "C" {

zor::ReturnCode zorDemogrClusterApply_openL(const zor::ZORDMemData* modelText,
                                            const char* firstRecord,
                                            const zor::ZORLangContext* context, void** handle);
zor::ReturnCode zorDemogrClusterApply_fetch(void* handle, const char* record,
                                            zor::ZORModelAssignedCluster** result);
zor::ReturnCode zorDemogrClusterApply_close(void* handle);
zor::ReturnCode zorDemogrClusterConvertV6XML(const char* v6File, const char* xmlFile);
}
