// The functions that the record library exports to the host: one line each, over the builders.
// Each is checked against the argument list that the host calls it with.
#include <type_traits>

#include "framework/locator_helpers.h"
#include "records/record_builders.h"

using orx::Indicator;
using zor::RecordValue;

namespace {

// Goes with the SQL state and message of the functions that add a field or start a record.
// udf_clobImport also uses it, but just while it reads its input.
constexpr const char* kBuilderHeader = "DM_applData";
constexpr const char* kImportHeader = "DM_impApplData";

// A null value keeps its kind but loses its pointer, so the builder still learns whether a number
// or a text was meant. The macros below take this function's name as their kind argument and call
// it with value and valueNull.
constexpr RecordValue number(const double* value, const Indicator* valueNull) {
  return {RecordValue::Kind::kNumber, *valueNull == SQLUDF_NULL ? nullptr : value, nullptr};
}
constexpr RecordValue text(const char* value, const Indicator* valueNull) {
  return {RecordValue::Kind::kText, nullptr, *valueNull == SQLUDF_NULL ? nullptr : value};
}

// A null indicator becomes a null pointer, the same argument that the start functions pass for
// having no input record. Adding to a null record and starting a new one therefore reach the
// builder alike.
sqludf_locator* present(sqludf_locator* record, const Indicator* recordNull) {
  return *recordNull == SQLUDF_NULL ? nullptr : record;
}
const sqludf_lob* present(const sqludf_lob* record, const Indicator* recordNull) {
  return *recordNull == SQLUDF_NULL ? nullptr : record;
}
// The host's text is measured up to its zero byte, so it is read only once the indicator says that
// it is there. An empty text stays a present value of length 0, apart from a null one.
std::optional<std::string_view> present(const char* input, const Indicator* inputNull) {
  if (*inputNull == SQLUDF_NULL) return std::nullopt;
  return input;
}

zor::BuilderArguments builderArguments(const char* fieldName, const Indicator* nameNull,
                                       RecordValue value, Indicator* resultNull, char* sqlstate,
                                       char* message) {
  return {fieldName, nameNull, value, resultNull, {sqlstate, message, kBuilderHeader}};
}

}  // namespace

// A parameter list that differs from the host's shape stops the build; at run time the host would
// pass its arguments by position into the wrong parameters. The use supplies the closing
// semicolon.
#define ZOR_CHECKED(name, shape) static_assert(std::is_same_v<decltype(name), orx::shape>)
// The two middle parameters have no name because nothing here uses them, but they must stay to
// keep message in its place.
#define ZOR_MESSAGE_PARAMETERS char *sqlstate, char *, char *, char *message
// Works only inside a function whose parameters bear exactly these names, since it picks them up
// from there.
#define ZOR_BUILDER_ARGUMENTS(kind) \
  builderArguments(fieldName, nameNull, kind(value, valueNull), resultNull, sqlstate, message)

// With an input record given as a locator, the result a new locator of `type`.
#define ZOR_ADD_TO_LOCATOR(name, valueType, kind, type, shape)                                 \
  extern "C" void name(sqludf_locator* record, const char* fieldName, valueType value,         \
                       sqludf_locator** result, Indicator* recordNull, Indicator* nameNull,    \
                       Indicator* valueNull, Indicator* resultNull, ZOR_MESSAGE_PARAMETERS) {  \
    zor::zorGenericLocator2xml(type, present(record, recordNull), ZOR_BUILDER_ARGUMENTS(kind), \
                               result);                                                        \
  }                                                                                            \
  ZOR_CHECKED(name, shape)

// Without an input record there is neither a record parameter nor its indicator, so the shape
// differs from the adding one and null is passed in its place.
#define ZOR_START_LOCATOR(name, valueType, kind, type, shape)                            \
  extern "C" void name(const char* fieldName, valueType value, sqludf_locator** result,  \
                       Indicator* nameNull, Indicator* valueNull, Indicator* resultNull, \
                       ZOR_MESSAGE_PARAMETERS) {                                         \
    zor::zorGenericLocator2xml(type, nullptr, ZOR_BUILDER_ARGUMENTS(kind), result);      \
  }                                                                                      \
  ZOR_CHECKED(name, shape)

#define ZOR_ADD_TO_VALUE(name, valueType, kind, shape)                                        \
  extern "C" void name(sqludf_lob* record, const char* fieldName, valueType value,            \
                       sqludf_lob* result, Indicator* recordNull, Indicator* nameNull,        \
                       Indicator* valueNull, Indicator* resultNull, ZOR_MESSAGE_PARAMETERS) { \
    zor::zorGeneric2xml(present(record, recordNull), ZOR_BUILDER_ARGUMENTS(kind), result);    \
  }                                                                                           \
  ZOR_CHECKED(name, shape)

#define ZOR_START_VALUE(name, valueType, kind, shape)                                    \
  extern "C" void name(const char* fieldName, valueType value, sqludf_lob* result,       \
                       Indicator* nameNull, Indicator* valueNull, Indicator* resultNull, \
                       ZOR_MESSAGE_PARAMETERS) {                                         \
    zor::zorGeneric2xml(nullptr, ZOR_BUILDER_ARGUMENTS(kind), result);                   \
  }                                                                                      \
  ZOR_CHECKED(name, shape)

// clang-format off
ZOR_ADD_TO_LOCATOR(udf_double2xml, const double*, number, SQLUDF_BLOB_LOCATOR, NumberToRecordLocatorUdf);
// C linkage allows no overloads, so each mix of value type, locator type and input needs a name of
// its own.
ZOR_ADD_TO_LOCATOR(udf_char2xml, const char*, text, SQLUDF_BLOB_LOCATOR, TextToRecordLocatorUdf);
ZOR_START_LOCATOR(udf_double2xmlNI, const double*, number, SQLUDF_BLOB_LOCATOR, NumberToNewRecordLocatorUdf);
ZOR_START_LOCATOR(udf_char2xmlNI, const char*, text, SQLUDF_BLOB_LOCATOR, TextToNewRecordLocatorUdf);
// The same shapes as above with a CLOB locator. Both kinds of locator have one C type, so the
// shape check cannot notice a wrong type argument here.
ZOR_ADD_TO_LOCATOR(udf_double2xml3, const double*, number, SQLUDF_CLOB_LOCATOR, NumberToRecordLocatorUdf);
ZOR_ADD_TO_LOCATOR(udf_char2xml3, const char*, text, SQLUDF_CLOB_LOCATOR, TextToRecordLocatorUdf);
ZOR_START_LOCATOR(udf_double2xml3NI, const double*, number, SQLUDF_CLOB_LOCATOR, NumberToNewRecordLocatorUdf);
ZOR_START_LOCATOR(udf_char2xml3NI, const char*, text, SQLUDF_CLOB_LOCATOR, TextToNewRecordLocatorUdf);
// The F and 2 names expand to the same body and shape; they differ in name alone, so a change to
// the macro reaches both.
ZOR_ADD_TO_VALUE(udf_double2xmlF, const double*, number, NumberToRecordValueUdf);
ZOR_ADD_TO_VALUE(udf_double2xml2, const double*, number, NumberToRecordValueUdf);
ZOR_ADD_TO_VALUE(udf_char2xmlF, const char*, text, TextToRecordValueUdf);
ZOR_ADD_TO_VALUE(udf_char2xml2, const char*, text, TextToRecordValueUdf);
ZOR_START_VALUE(udf_double2xmlFNI, const double*, number, NumberToNewRecordValueUdf);
ZOR_START_VALUE(udf_double2xml2NI, const double*, number, NumberToNewRecordValueUdf);
ZOR_START_VALUE(udf_char2xmlFNI, const char*, text, TextToNewRecordValueUdf);
ZOR_START_VALUE(udf_char2xml2NI, const char*, text, TextToNewRecordValueUdf);
// clang-format on

extern "C" void udf_charImport(const char* input, sqludf_locator** result, Indicator* inputNull,
                               Indicator* resultNull, ZOR_MESSAGE_PARAMETERS) {
  zor::zorImportRecordLocator(present(input, inputNull), resultNull,
                              {sqlstate, message, kImportHeader}, result);
}
ZOR_CHECKED(udf_charImport, TextImportLocatorUdf);

extern "C" void udf_charImportF(const char* input, sqludf_lob* result, Indicator* inputNull,
                                Indicator* resultNull, ZOR_MESSAGE_PARAMETERS) {
  zor::zorImportRecordValue(present(input, inputNull), resultNull,
                            {sqlstate, message, kImportHeader}, result);
}
ZOR_CHECKED(udf_charImportF, TextImportValueUdf);

extern "C" void udf_clobImport(sqludf_locator* input, sqludf_locator** result, Indicator* inputNull,
                               Indicator* resultNull, ZOR_MESSAGE_PARAMETERS) {
  // Must live until the import below has returned, because text is a view into it.
  std::string bytes;
  if (*inputNull != SQLUDF_NULL) {
    // The input is read under the builders' name, as it always has been.
    if (zor::ZORGetLobFromLocator({sqlstate, message, kBuilderHeader}, input, bytes) < 0) {
      *resultNull = SQLUDF_NULL;
      return;
    }
  }
  // The bytes are empty for a null input and for an empty one, so the indicator is asked again to
  // keep the two apart.
  const std::optional<std::string_view> text =
      *inputNull == SQLUDF_NULL ? std::nullopt : std::optional<std::string_view>(bytes);
  zor::zorImportRecordLocator(text, resultNull, {sqlstate, message, kImportHeader}, result);
}
ZOR_CHECKED(udf_clobImport, ClobImportLocatorUdf);

extern "C" void udf_clobImportF(sqludf_lob* input, sqludf_lob* result, Indicator* inputNull,
                                Indicator* resultNull, ZOR_MESSAGE_PARAMETERS) {
  // The input is viewed where the host holds it, without a copy. A negative length counts as 0;
  // turned straight into a size it would become a huge one.
  const std::optional<std::string_view> text =
      *inputNull == SQLUDF_NULL
          ? std::nullopt
          : std::optional<std::string_view>(std::string_view(
                input->data, static_cast<std::size_t>(std::max(input->length, 0))));
  zor::zorImportRecordValue(text, resultNull, {sqlstate, message, kImportHeader}, result);
}
ZOR_CHECKED(udf_clobImportF, ClobImportValueUdf);
