// The functions that every scoring library exports to the host: one line each, over the drivers.
// Each is checked against the argument list that the host calls it with.
#include <type_traits>

#include "framework/apply_driver.h"
#include "framework/import_driver.h"
#include "framework/model_info.h"
#include "framework/result_accessors.h"

using orx::Indicator;
using zor::ZORModelType;

namespace {

// The family comes from the exported function, not from the library that it is built into: each
// library gets all three. The lists below hand these on as their family argument.
constexpr ZORModelType kClustering = ZORModelType::kClustering;
constexpr ZORModelType kClassification = ZORModelType::kClassification;
constexpr ZORModelType kRegression = ZORModelType::kRegression;

}  // namespace

// The macros paste types and names, which parentheses would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ZOR_CHECKED(name, shape) static_assert(std::is_same_v<decltype(name), orx::shape>)
// These four follow the indicators in each shape; what the host passes besides, such as the
// scratchpad or dbinfo, comes behind them.
#define ZOR_MESSAGE_PARAMETERS char *sqlstate, char *, char *, char *message

// Model and record are both of modelType, so it and the driver must be chosen as a pair:
// sqludf_locator with zorModelGenericApply, sqludf_lob with zorModelGenericApplyF. The braces fill
// the driver's argument structure by position, so their order must follow its members. The
// scratchpad goes along because the state that lasts from row to row is kept there, and callType
// tells the driver the first and the final call, where that state is made and deleted.
#define ZOR_APPLY(name, modelType, driver, shape, family, header)                               \
  extern "C" void name(modelType* model, modelType* record, char* result, Indicator* modelNull, \
                       Indicator* recordNull, Indicator* resultNull, ZOR_MESSAGE_PARAMETERS,    \
                       sqludf_scratchpad* scratchpad, int* callType, sqludf_dbinfo* dbinfo) {   \
    zor::driver(model, record,                                                                  \
                {result,                                                                        \
                 modelNull,                                                                     \
                 recordNull,                                                                    \
                 resultNull,                                                                    \
                 {sqlstate, message, header},                                                   \
                 scratchpad,                                                                    \
                 callType,                                                                      \
                 dbinfo,                                                                        \
                 family});                                                                      \
  }                                                                                             \
  ZOR_CHECKED(name, shape)

// There is no encoding parameter here, so both the encoding and its indicator go on as null
// pointers. A null indicator pointer is different from an indicator that says null: it cannot be
// read through.
#define ZOR_IMPORT_FILE(name, resultType, driver, shape, family, header)                       \
  extern "C" void name(const char* path, resultType result, Indicator* pathNull,               \
                       Indicator* resultNull, ZOR_MESSAGE_PARAMETERS, sqludf_dbinfo* dbinfo) { \
    zor::driver(path, nullptr, pathNull, nullptr, result,                                      \
                {resultNull, {sqlstate, message, header}, dbinfo, family});                    \
  }                                                                                            \
  ZOR_CHECKED(name, shape)

// The host passes the values first and then the indicators, while the driver takes the result
// after the input indicators. The indicators of path and encoding have one type, so swapping them
// would still compile.
#define ZOR_IMPORT_FILE_E(name, resultType, driver, shape, family, header)                  \
  extern "C" void name(const char* path, const char* encoding, resultType result,           \
                       Indicator* pathNull, Indicator* encodingNull, Indicator* resultNull, \
                       ZOR_MESSAGE_PARAMETERS, sqludf_dbinfo* dbinfo) {                     \
    zor::driver(path, encoding, pathNull, encodingNull, result,                             \
                {resultNull, {sqlstate, message, header}, dbinfo, family});                 \
  }                                                                                         \
  ZOR_CHECKED(name, shape)

// The result type is given whole, with its stars, as the locator form takes sqludf_locator** and
// the value form sqludf_lob*; documentType gets its one star here.
#define ZOR_IMPORT_MODEL(name, documentType, resultType, driver, shape, family, header)        \
  extern "C" void name(documentType* document, resultType result, Indicator* documentNull,     \
                       Indicator* resultNull, ZOR_MESSAGE_PARAMETERS, sqludf_dbinfo* dbinfo) { \
    zor::driver(document, documentNull, result,                                                \
                {resultNull, {sqlstate, message, header}, dbinfo, family});                    \
  }                                                                                            \
  ZOR_CHECKED(name, shape)

#define ZOR_MODEL_INFO(name, modelType, driver, shape, family, header)                         \
  extern "C" void name(modelType* model, char* result, Indicator* modelNull,                   \
                       Indicator* resultNull, ZOR_MESSAGE_PARAMETERS, sqludf_dbinfo* dbinfo) { \
    zor::driver(model,                                                                         \
                {result, modelNull, resultNull, {sqlstate, message, header}, dbinfo, family}); \
  }                                                                                            \
  ZOR_CHECKED(name, shape)

// The reader gets no SQL state or message, so an accessor answers through the result and its
// indicator alone. The casts to void only quiet the warning about unused parameters, which must
// stay because the host passes them. Reader and resultType must agree, as the reader is given the
// result pointer.
#define ZOR_ACCESSOR(name, resultType, reader, shape, element)                    \
  extern "C" void name(const char* text, resultType* result, Indicator* textNull, \
                       Indicator* resultNull, ZOR_MESSAGE_PARAMETERS) {           \
    (void)sqlstate;                                                               \
    (void)message;                                                                \
    zor::reader(element, text, result, textNull, resultNull);                     \
  }                                                                               \
  ZOR_CHECKED(name, shape)

// One function serves both exports: content is false for xmlelemUDF and true for
// zorXmlFindContentUDF. The element name is an argument of the call here, so it has an indicator
// of its own, unlike the fixed names of the accessors.
#define ZOR_MARKUP(name, content)                                                           \
  extern "C" void name(const char* text, const char* elementName, char* result,             \
                       Indicator* textNull, Indicator* nameNull, Indicator* resultNull,     \
                       ZOR_MESSAGE_PARAMETERS) {                                            \
    (void)sqlstate;                                                                         \
    (void)message;                                                                          \
    zor::zorMarkupFind(content, text, elementName, result, textNull, nameNull, resultNull); \
  }                                                                                         \
  ZOR_CHECKED(name, MarkupUdf)

// NOLINTEND(bugprone-macro-parentheses)

// clang-format off
ZOR_APPLY(udf_applyClassifMdl, sqludf_locator, zorModelGenericApply, ApplyLocatorUdf, kClassification, "DM_applyClasModel");
// The F form takes model and record as whole values where the other takes locators. Both carry one
// header, so it does not tell which form was called.
ZOR_APPLY(udf_applyClassifMdlF, sqludf_lob, zorModelGenericApplyF, ApplyValueUdf, kClassification, "DM_applyClasModel");
ZOR_APPLY(udf_applyClusterMdl, sqludf_locator, zorModelGenericApply, ApplyLocatorUdf, kClustering, "DM_applyClusModel");
ZOR_APPLY(udf_applyClusterMdlF, sqludf_lob, zorModelGenericApplyF, ApplyValueUdf, kClustering, "DM_applyClusModel");
ZOR_APPLY(udf_applyRegressMdl, sqludf_locator, zorModelGenericApply, ApplyLocatorUdf, kRegression, "DM_applyRegModel");
ZOR_APPLY(udf_applyRegressMdlF, sqludf_lob, zorModelGenericApplyF, ApplyValueUdf, kRegression, "DM_applyRegModel");

// Four functions for each family: with and without an encoding, giving a locator or a value. In
// each row the macro, the result type, the driver and the shape must fit together. The shape check
// catches a wrong macro or result type, but not a wrong family or header, which do not show in the
// function's type.
ZOR_IMPORT_FILE(udf_impClusterFile, sqludf_locator**, zorModelGenericImport, ImportFileLocatorUdf, kClustering, "DM_impClusFile");
ZOR_IMPORT_FILE_E(udf_impClusterFileE, sqludf_locator**, zorModelGenericImport, ImportFileEncodingLocatorUdf, kClustering, "DM_impClusFile");
ZOR_IMPORT_FILE(udf_impClusterFileF, sqludf_lob*, zorModelGenericImportF, ImportFileValueUdf, kClustering, "DM_impClusFile");
ZOR_IMPORT_FILE_E(udf_impClusterFileEF, sqludf_lob*, zorModelGenericImportF, ImportFileEncodingValueUdf, kClustering, "DM_impClusFile");
ZOR_IMPORT_FILE(udf_impClassifFile, sqludf_locator**, zorModelGenericImport, ImportFileLocatorUdf, kClassification, "DM_impClasFile");
ZOR_IMPORT_FILE_E(udf_impClassifFileE, sqludf_locator**, zorModelGenericImport, ImportFileEncodingLocatorUdf, kClassification, "DM_impClasFile");
ZOR_IMPORT_FILE(udf_impClassifFileF, sqludf_lob*, zorModelGenericImportF, ImportFileValueUdf, kClassification, "DM_impClasFile");
ZOR_IMPORT_FILE_E(udf_impClassifFileEF, sqludf_lob*, zorModelGenericImportF, ImportFileEncodingValueUdf, kClassification, "DM_impClasFile");
ZOR_IMPORT_FILE(udf_impRegressFile, sqludf_locator**, zorModelGenericImport, ImportFileLocatorUdf, kRegression, "DM_impRegFile");
ZOR_IMPORT_FILE_E(udf_impRegressFileE, sqludf_locator**, zorModelGenericImport, ImportFileEncodingLocatorUdf, kRegression, "DM_impRegFile");
ZOR_IMPORT_FILE(udf_impRegressFileF, sqludf_lob*, zorModelGenericImportF, ImportFileValueUdf, kRegression, "DM_impRegFile");
ZOR_IMPORT_FILE_E(udf_impRegressFileEF, sqludf_lob*, zorModelGenericImportF, ImportFileEncodingValueUdf, kRegression, "DM_impRegFile");

// The model comes as an argument here instead of from a file, under the same header as the file
// imports of its family.
ZOR_IMPORT_MODEL(udf_impClusterModel, sqludf_locator, sqludf_locator**, zorModelGenericConvert, ImportModelLocatorUdf, kClustering, "DM_impClusFile");
ZOR_IMPORT_MODEL(udf_impClusterModelF, sqludf_lob, sqludf_lob*, zorModelGenericConvertF, ImportModelValueUdf, kClustering, "DM_impClusFile");
ZOR_IMPORT_MODEL(udf_impClassifModel, sqludf_locator, sqludf_locator**, zorModelGenericConvert, ImportModelLocatorUdf, kClassification, "DM_impClasFile");
ZOR_IMPORT_MODEL(udf_impClassifModelF, sqludf_lob, sqludf_lob*, zorModelGenericConvertF, ImportModelValueUdf, kClassification, "DM_impClasFile");
ZOR_IMPORT_MODEL(udf_impRegressModel, sqludf_locator, sqludf_locator**, zorModelGenericConvert, ImportModelLocatorUdf, kRegression, "DM_impRegFile");
ZOR_IMPORT_MODEL(udf_impRegressModelF, sqludf_lob, sqludf_lob*, zorModelGenericConvertF, ImportModelValueUdf, kRegression, "DM_impRegFile");

// Reading a name uses the import header of the family, such as DM_impClusFile; the information
// functions have no header of their own.
ZOR_MODEL_INFO(udf_getClusterModelName, sqludf_locator, zorModelGenericGetName, ModelInfoLocatorUdf, kClustering, "DM_impClusFile");
ZOR_MODEL_INFO(udf_getClusterModelNameF, sqludf_lob, zorModelGenericGetNameF, ModelInfoValueUdf, kClustering, "DM_impClusFile");
ZOR_MODEL_INFO(udf_getClassifModelName, sqludf_locator, zorModelGenericGetName, ModelInfoLocatorUdf, kClassification, "DM_impClasFile");
ZOR_MODEL_INFO(udf_getClassifModelNameF, sqludf_lob, zorModelGenericGetNameF, ModelInfoValueUdf, kClassification, "DM_impClasFile");
ZOR_MODEL_INFO(udf_getRegressModelName, sqludf_locator, zorModelGenericGetName, ModelInfoLocatorUdf, kRegression, "DM_impRegFile");
ZOR_MODEL_INFO(udf_getRegressModelNameF, sqludf_lob, zorModelGenericGetNameF, ModelInfoValueUdf, kRegression, "DM_impRegFile");
// Only clustering has type functions; the other two families have just the name.
ZOR_MODEL_INFO(udf_getClusterModelType, sqludf_locator, zorModelGenericGetType, ModelInfoLocatorUdf, kClustering, "DM_impClusFile");
ZOR_MODEL_INFO(udf_getClusterModelTypeF, sqludf_lob, zorModelGenericGetTypeF, ModelInfoValueUdf, kClustering, "DM_impClusFile");

// The label is the one result element handed out as text, into the host's character buffer. Its
// element is missing from the result text when the record has no label.
ZOR_ACCESSOR(udf_getPredClass, char, zorModelGenericResultElemStr, TextAccessorUdf, "ClassID");
// Element names must be spelled exactly as the serializers in result_text.cpp write them. A slip
// still compiles, but names an element that no serializer writes.
ZOR_ACCESSOR(udf_getClassifConf, double, zorModelGenericResultElemDouble, DoubleAccessorUdf, "Confidence");
ZOR_ACCESSOR(udf_getPredValue, double, zorModelGenericResultElemDouble, DoubleAccessorUdf, "predVal");
ZOR_ACCESSOR(udf_getUpperQuant, double, zorModelGenericResultElemDouble, DoubleAccessorUdf, "hiQLabel");
ZOR_ACCESSOR(udf_getLowerQuant, double, zorModelGenericResultElemDouble, DoubleAccessorUdf, "loQLabel");
ZOR_ACCESSOR(udf_getRegionId, std::int32_t, zorModelGenericResultElemInt, IntegerAccessorUdf, "RegionID");
// The digit in the element name picks the cluster. In a text with ClusID1 2, Score1 0.9, ClusID2 4
// and Score2 0.6, the element named here holds 2 and that of udf_getClusterId2 holds 4.
ZOR_ACCESSOR(udf_getClusterId, std::int32_t, zorModelGenericResultElemInt, IntegerAccessorUdf, "ClusID1");
ZOR_ACCESSOR(udf_getClusterScore, double, zorModelGenericResultElemDouble, DoubleAccessorUdf, "Score1");
ZOR_ACCESSOR(udf_getClusterId2, std::int32_t, zorModelGenericResultElemInt, IntegerAccessorUdf, "ClusID2");
ZOR_ACCESSOR(udf_getClusterScore2, double, zorModelGenericResultElemDouble, DoubleAccessorUdf, "Score2");
// Conf also begins the name Confidence. The lookup in result_text.cpp compares whole names: after
// Conf it meets an i, which does not end a name, and goes on searching.
ZOR_ACCESSOR(udf_getClusterConf, double, zorModelGenericResultElemDouble, DoubleAccessorUdf, "Conf");

ZOR_MARKUP(xmlelemUDF, false);
ZOR_MARKUP(zorXmlFindContentUDF, true);
// clang-format on
