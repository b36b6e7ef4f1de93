// The entry points of the three neural engines, through which the framework opens a neural model,
// scores records with it, closes it, and converts version-6 result files (see framework/engine.h
// for the contract). Value prediction answers the de-normalised network output, classification
// the class of the winning output unit with its activation, clustering the two closest units of a
// Kohonen map with their squared distances and a confidence.
//
// A handle owns the agent (with the model and the restored network) and the record feeder, and
// refills its result record with every fetch. Open builds everything once; a fetch allocates
// nothing. A failed open leaves `*handle` null. One handle serves one statement, one call at a
// time; handles share nothing.
#pragma once

#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "framework/result_records.h"

extern "C" {

zor::ReturnCode zorNeuralPredApply_openL(const zor::ZORDMemData* modelText, const char* firstRecord,
                                         const zor::ZORLangContext* context, void** handle);
zor::ReturnCode zorNeuralPredApply_fetch(void* handle, const char* record,
                                         zor::ZORModelPredictedValue** result);
zor::ReturnCode zorNeuralPredApply_close(void* handle);
zor::ReturnCode zorNeuralPredConvertV6XML(const char* v6File, const char* xmlFile);

zor::ReturnCode zorNeuralClassApply_openL(const zor::ZORDMemData* modelText,
                                          const char* firstRecord,
                                          const zor::ZORLangContext* context, void** handle);
zor::ReturnCode zorNeuralClassApply_fetch(void* handle, const char* record,
                                          zor::ZORModelPredictedClass** result);
zor::ReturnCode zorNeuralClassApply_close(void* handle);
zor::ReturnCode zorNeuralClassConvertV6XML(const char* v6File, const char* xmlFile);

zor::ReturnCode zorNeuralClusterApply_openL(const zor::ZORDMemData* modelText,
                                            const char* firstRecord,
                                            const zor::ZORLangContext* context, void** handle);
zor::ReturnCode zorNeuralClusterApply_fetch(void* handle, const char* record,
                                            zor::ZORModelAssignedCluster** result);
zor::ReturnCode zorNeuralClusterApply_close(void* handle);
zor::ReturnCode zorNeuralClusterConvertV6XML(const char* v6File, const char* xmlFile);

}  // extern "C"
