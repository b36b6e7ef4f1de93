// The argument lists of the host's external functions, one type for each shape. The host binds
// SQL functions to them; each library's exports are checked against them where they are defined.
//
// Every list ends in the SQLSTATE (6 bytes), the function name, the specific name and the message
// (71 bytes); some are followed by a scratchpad, the call type and the database information. Null
// indicators follow the SQL arguments and the result, in that order. Character arguments are
// zero-terminated; a character result has room for SQLUDF_CHAR_RESULT_SIZE bytes and a zero.
#pragma once

#include <cstdint>

#include "orx/sqludf.h"

namespace orx {

using Indicator = std::int16_t;

#define ORX_MESSAGE_ARGUMENTS char *sqlstate, char *functionName, char *specificName, char *message

// Applying a model: the model and the record as locators or as values, the result text.
using ApplyLocatorUdf = void(sqludf_locator* model, sqludf_locator* record, char* result,
                             Indicator* modelNull, Indicator* recordNull, Indicator* resultNull,
                             ORX_MESSAGE_ARGUMENTS, sqludf_scratchpad* scratchpad, int* callType,
                             sqludf_dbinfo* dbinfo);
using ApplyValueUdf = void(sqludf_lob* model, sqludf_lob* record, char* result,
                           Indicator* modelNull, Indicator* recordNull, Indicator* resultNull,
                           ORX_MESSAGE_ARGUMENTS, sqludf_scratchpad* scratchpad, int* callType,
                           sqludf_dbinfo* dbinfo);

// Importing a model file, with or without an encoding; the image as a locator or a value.
using ImportFileLocatorUdf = void(const char* path, sqludf_locator** result, Indicator* pathNull,
                                  Indicator* resultNull, ORX_MESSAGE_ARGUMENTS,
                                  sqludf_dbinfo* dbinfo);
using ImportFileValueUdf = void(const char* path, sqludf_lob* result, Indicator* pathNull,
                                Indicator* resultNull, ORX_MESSAGE_ARGUMENTS,
                                sqludf_dbinfo* dbinfo);
using ImportFileEncodingLocatorUdf = void(const char* path, const char* encoding,
                                          sqludf_locator** result, Indicator* pathNull,
                                          Indicator* encodingNull, Indicator* resultNull,
                                          ORX_MESSAGE_ARGUMENTS, sqludf_dbinfo* dbinfo);
using ImportFileEncodingValueUdf = void(const char* path, const char* encoding, sqludf_lob* result,
                                        Indicator* pathNull, Indicator* encodingNull,
                                        Indicator* resultNull, ORX_MESSAGE_ARGUMENTS,
                                        sqludf_dbinfo* dbinfo);

// Importing a model document given as a CLOB.
using ImportModelLocatorUdf = void(sqludf_locator* document, sqludf_locator** result,
                                   Indicator* documentNull, Indicator* resultNull,
                                   ORX_MESSAGE_ARGUMENTS, sqludf_dbinfo* dbinfo);
using ImportModelValueUdf = void(sqludf_lob* document, sqludf_lob* result, Indicator* documentNull,
                                 Indicator* resultNull, ORX_MESSAGE_ARGUMENTS,
                                 sqludf_dbinfo* dbinfo);

// The name or type of a stored model.
using ModelInfoLocatorUdf = void(sqludf_locator* model, char* result, Indicator* modelNull,
                                 Indicator* resultNull, ORX_MESSAGE_ARGUMENTS,
                                 sqludf_dbinfo* dbinfo);
using ModelInfoValueUdf = void(sqludf_lob* model, char* result, Indicator* modelNull,
                               Indicator* resultNull, ORX_MESSAGE_ARGUMENTS, sqludf_dbinfo* dbinfo);

// One value of a result text.
using TextAccessorUdf = void(const char* text, char* result, Indicator* textNull,
                             Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);
using DoubleAccessorUdf = void(const char* text, double* result, Indicator* textNull,
                               Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);
using IntegerAccessorUdf = void(const char* text, std::int32_t* result, Indicator* textNull,
                                Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);
// An element of a markup text, by name.
using MarkupUdf = void(const char* text, const char* name, char* result, Indicator* textNull,
                       Indicator* nameNull, Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);

// Adding a named value to a record: the record as a locator or a value, or no record at all.
using NumberToRecordLocatorUdf = void(sqludf_locator* record, const char* name, const double* value,
                                      sqludf_locator** result, Indicator* recordNull,
                                      Indicator* nameNull, Indicator* valueNull,
                                      Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);
using TextToRecordLocatorUdf = void(sqludf_locator* record, const char* name, const char* value,
                                    sqludf_locator** result, Indicator* recordNull,
                                    Indicator* nameNull, Indicator* valueNull,
                                    Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);
using NumberToNewRecordLocatorUdf = void(const char* name, const double* value,
                                         sqludf_locator** result, Indicator* nameNull,
                                         Indicator* valueNull, Indicator* resultNull,
                                         ORX_MESSAGE_ARGUMENTS);
using TextToNewRecordLocatorUdf = void(const char* name, const char* value, sqludf_locator** result,
                                       Indicator* nameNull, Indicator* valueNull,
                                       Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);
using NumberToRecordValueUdf = void(sqludf_lob* record, const char* name, const double* value,
                                    sqludf_lob* result, Indicator* recordNull, Indicator* nameNull,
                                    Indicator* valueNull, Indicator* resultNull,
                                    ORX_MESSAGE_ARGUMENTS);
using TextToRecordValueUdf = void(sqludf_lob* record, const char* name, const char* value,
                                  sqludf_lob* result, Indicator* recordNull, Indicator* nameNull,
                                  Indicator* valueNull, Indicator* resultNull,
                                  ORX_MESSAGE_ARGUMENTS);
using NumberToNewRecordValueUdf = void(const char* name, const double* value, sqludf_lob* result,
                                       Indicator* nameNull, Indicator* valueNull,
                                       Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);
using TextToNewRecordValueUdf = void(const char* name, const char* value, sqludf_lob* result,
                                     Indicator* nameNull, Indicator* valueNull,
                                     Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);

// Taking a record made elsewhere: from a character value or a CLOB, to a locator or a value.
using TextImportLocatorUdf = void(const char* text, sqludf_locator** result, Indicator* textNull,
                                  Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);
using TextImportValueUdf = void(const char* text, sqludf_lob* result, Indicator* textNull,
                                Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);
using ClobImportLocatorUdf = void(sqludf_locator* text, sqludf_locator** result,
                                  Indicator* textNull, Indicator* resultNull,
                                  ORX_MESSAGE_ARGUMENTS);
using ClobImportValueUdf = void(sqludf_lob* text, sqludf_lob* result, Indicator* textNull,
                                Indicator* resultNull, ORX_MESSAGE_ARGUMENTS);

#undef ORX_MESSAGE_ARGUMENTS

}  // namespace orx
