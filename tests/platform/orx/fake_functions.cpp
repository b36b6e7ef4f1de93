/*
 * The fakes turn what they receive into a string and hand it back, by locator through readAll and
 * locatorOf or by value through lobText and putValue. Nulls travel through the indicators,
 * failures through an SQLSTATE and a message, and chosen inputs such as "fail" or "leak" provoke
 * particular outcomes. Both apply forms meet in applyRow, which numbers the call site in the
 * scratchpad and logs the call in the process-wide ApplyEvents, whose state a mutex guards. The
 * table kFakes ties each function to a name and a shape, and fakeFunctions hands that table out.
 */
#include "platform/orx/fake_functions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace orx::test {
namespace {

using sqlite::Shape;
using sqlite::SqlFunction;

// The view that applyRow takes of the scratchpad's data. A site of 0 means that no number has been
// given yet, which works because nextSite starts at 1 and because a fresh scratchpad is expected
// to be zeroed.
struct Pad {
  int site;
};

// Asks for the length first, so that the buffer fits the whole value; positions in a locator count
// from 1. A locator whose length cannot be had yields a marker text, which then shows up in the
// result of the fake instead of being lost.
std::string readAll(sqludf_locator* locator) {
  long length = 0, copied = 0;
  if (sqludf_length(locator, &length) != 0) return "<unreadable>";
  std::string bytes(length, '\0');
  sqludf_substr(locator, 1, length, reinterpret_cast<unsigned char*>(bytes.data()), &copied);
  return bytes;
}

// What the apply driver does on later rows: reads only the head of the model.
std::string headOf(sqludf_locator* locator, long length) {
  std::string bytes(length, '\0');
  long copied = 0;
  if (sqludf_substr(locator, 1, length, reinterpret_cast<unsigned char*>(bytes.data()), &copied) !=
      0) {
    return "<unreadable>";
  }
  // The buffer was sized for the length asked for. Cutting it to the count reported as copied
  // keeps padding zeros out of the text when the value is shorter than that.
  bytes.resize(copied);
  return bytes;
}

// Takes exactly length bytes, so the data needs no terminating zero and may contain zeros.
std::string lobText(const sqludf_lob* lob) { return std::string(lob->data, lob->length); }

// Writes text.size() + 1 bytes, the terminating zero included, so the caller's buffer must have
// room for one byte more than the text.
void put(char* result, std::string_view text) {
  std::memcpy(result, text.data(), text.size());
  result[text.size()] = '\0';
}

// A text longer than the message buffer is handed whole as well, as the libraries do.
void raise(char* sqlstate, char* message, const char* state, const char* text) {
  // The state must be a full SQLSTATE with its terminating zero, since the copy has a fixed size
  // and takes that zero along.
  std::memcpy(sqlstate, state, SQLUDF_SQLSTATE_LEN + 1);
  std::snprintf(message, SQLUDF_MSGTEXT_LEN + 1, "%s", text);
  const std::size_t length = std::strlen(text);
  if (length > SQLUDF_MSGTEXT_LEN) sqludf_whole_message(message, text, static_cast<long>(length));
}

// "fail" is an error, "warn" a warning, and "38900:<message>" or "01H00:<message>" that error or
// warning: false after an error.
bool outcomeOf(std::string_view input, char* sqlstate, char* message) {
  // The comma expression raises the error and then yields false. A caller that gets false must
  // stop without producing a value.
  if (input == "fail") return raise(sqlstate, message, "38900", "E3 engine failed"), false;
  // There is no return here: the four characters of "warn" fail the size test below, so the
  // function ends in true and the caller still delivers its result beside the warning.
  if (input == "warn") raise(sqlstate, message, "01H00", "W4 engine warned");
  // At least one character must follow the colon. With "38900:E7 " the state is "38900", the
  // message is "E7 " with its blank, and the class 38 makes the outcome false; with "01H00:W1" the
  // message is raised as well, but the outcome is true. Whatever has a colon as its sixth
  // character is read in this way.
  if (input.size() > 6 && input[5] == ':') {
    const std::string state(input.substr(0, 5));
    raise(sqlstate, message, state.c_str(), std::string(input.substr(6)).c_str());
    return !state.starts_with("38");
  }
  return true;
}

// Makes a new locator of the given type and fills it with one append. Nothing here frees it: it
// passes through the fake's result pointer to the caller, which has to release it.
sqludf_locator* locatorOf(std::string_view bytes, int type) {
  sqludf_locator* locator = nullptr;
  long length = 0;
  sqludf_create_locator(type, &locator);
  sqludf_append(locator, reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<long>(bytes.size()), &length);
  return locator;
}

// A value result: refused unless it is given the registered room.
void putValue(sqludf_lob* result, long room, std::string_view text, Indicator* null, char* sqlstate,
              char* message) {
  // On entry the length field states the room that the caller provides, and it must equal the
  // registered size exactly. On a mismatch the data and the null indicator stay untouched.
  if (result->length != room) return raise(sqlstate, message, "38001", "wrong room");
  std::memcpy(result->data, text.data(), text.size());
  // From here on the same field means the length of the result. The room itself is not compared
  // with the text, so the text must fit into it.
  result->length = static_cast<std::int32_t>(text.size());
  *null = SQLUDF_NOT_NULL;
}

// The value is read only when its indicator allows it. The format %g keeps six significant digits,
// so 2.5 stays "2.5" while 9007199254740992 becomes "9.0072e+15".
std::string numberText(const double* value, const Indicator* null) {
  if (*null == SQLUDF_NULL) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%g", *value);
  return text;
}

// The common part of apply and applyF, which have already reduced model and record to text. It
// checks the scratchpad, logs the call, and then answers by call type and nulls. Of the model's
// text only the head arrives here, so an outcome such as "fail" has to fit in eight characters.
void applyRow(std::string_view model, std::string_view record, char* result, Indicator* modelNull,
              Indicator* recordNull, Indicator* resultNull, char* sqlstate, char* message,
              sqludf_scratchpad* scratchpad, int* callType, sqludf_dbinfo* dbinfo, bool noModel) {
  auto* pad = reinterpret_cast<Pad*>(scratchpad->data);
  // This can be true on a final call too, because the indicators may be zero there although no
  // values are passed. The call type therefore has to be tested as well before a value is used.
  const bool present = *modelNull == SQLUDF_NOT_NULL && *recordNull == SQLUDF_NOT_NULL;
  // A first call with a null leaves the site at 0, so the next row can come as a first call again
  // and still find the scratchpad fresh. The number is drawn only when both values are there.
  if (*callType == SQLUDF_FIRST_CALL && present) {
    if (pad->site != 0 || scratchpad->length != SQLUDF_SCRATCHPAD_LEN) {
      return raise(sqlstate, message, "38002", "scratchpad not fresh");
    }
    pad->site = applyEvents().nextSite();
  }
  // Logged before the model is examined, so a call that goes on to fail with "fail" still appears
  // among the events. Only the refusal of a scratchpad above returns without leaving an event.
  applyEvents().add({pad->site, *callType, *modelNull, *recordNull, noModel});
  // Checked on each call that gets this far, null rows and final calls included, so the database
  // information has to be passed with all of them.
  if (dbinfo->comp_codepage != 1208) return raise(sqlstate, message, "38999", "code page");
  // Neither case writes a text. A final call reports a result that is not null, a row with a
  // missing model or record reports null.
  if (!present || *callType == SQLUDF_FINAL_CALL) {
    *resultNull = *callType == SQLUDF_FINAL_CALL ? SQLUDF_NOT_NULL : SQLUDF_NULL;
    return;
  }
  if (!outcomeOf(model, sqlstate, message)) return void(*resultNull = SQLUDF_NULL);
  // The result names the site, the head of the model and the record: site 1 with model "M1" and
  // record "a" gives "1:M1:a".
  put(result, std::to_string(pad->site) + ":" + std::string(model) + ":" + std::string(record));
  *resultNull = SQLUDF_NOT_NULL;
}

// The locator form. It fetches the bytes itself and leaves everything else to applyRow; on a null
// row or a final call it touches neither locator, as there may be none.
void apply(sqludf_locator* model, sqludf_locator* record, char* result, Indicator* modelNull,
           Indicator* recordNull, Indicator* resultNull, char* sqlstate, char*, char*,
           char* message, sqludf_scratchpad* scratchpad, int* callType, sqludf_dbinfo* dbinfo) {
  const bool present = *modelNull == SQLUDF_NOT_NULL && *recordNull == SQLUDF_NOT_NULL;
  std::string modelBytes, recordBytes;
  if (present && *callType != SQLUDF_FINAL_CALL) {
    // The first call reads the whole model, later ones only eight bytes of it.
    modelBytes = *callType == SQLUDF_FIRST_CALL ? readAll(model) : headOf(model, 8);
    // Cuts the model of the first call to the same eight bytes, so that first and later rows give
    // equal texts: "MODEL-ONE" shows as "MODEL-ON" on both.
    if (*callType == SQLUDF_FIRST_CALL)
      modelBytes.resize(std::min<std::size_t>(8, modelBytes.size()));
    recordBytes = readAll(record);
  }
  applyRow(modelBytes, recordBytes, result, modelNull, recordNull, resultNull, sqlstate, message,
           scratchpad, callType, dbinfo, model == nullptr && record == nullptr);
}

// The value form. Both structures are read on each call, so they must exist even when a value is
// null or the call is final; a final call is recognised as passing nothing by two lengths of zero.
void applyF(sqludf_lob* model, sqludf_lob* record, char* result, Indicator* modelNull,
            Indicator* recordNull, Indicator* resultNull, char* sqlstate, char*, char*,
            char* message, sqludf_scratchpad* scratchpad, int* callType, sqludf_dbinfo* dbinfo) {
  applyRow(lobText(model).substr(0, 8), lobText(record), result, modelNull, recordNull, resultNull,
           sqlstate, message, scratchpad, callType, dbinfo,
           model->length == 0 && record->length == 0);
}

void impFile(const char* path, sqludf_locator** result, Indicator* pathNull, Indicator* resultNull,
             char* sqlstate, char*, char*, char* message, sqludf_dbinfo*) {
  // A null path gives a null result before the text is looked at. The same test opens the other
  // import functions that take a path or a document.
  if (*pathNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  if (!outcomeOf(path, sqlstate, message)) return void(*resultNull = SQLUDF_NULL);
  *result = locatorOf(std::string("image of ") + path, SQLUDF_BLOB_LOCATOR);
  *resultNull = SQLUDF_NOT_NULL;
}

void impFileF(const char* path, sqludf_lob* result, Indicator* pathNull, Indicator* resultNull,
              char* sqlstate, char*, char*, char* message, sqludf_dbinfo*) {
  // The pattern of outcomeOf is not applied in this form, so "fail" is an ordinary path here; only
  // "overlong" is special, and it claims one byte more than the room without writing any data.
  if (*pathNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  // A library that writes beyond its room.
  if (std::string_view(path) == "overlong") return void(result->length += 1);
  putValue(result, SQLUDF_IMAGE_VALUE_SIZE, std::string("image of ") + path, resultNull, sqlstate,
           message);
}

void impFileE(const char* path, const char* encoding, sqludf_locator** result, Indicator* pathNull,
              Indicator* encodingNull, Indicator* resultNull, char*, char*, char*, char*,
              sqludf_dbinfo*) {
  if (*pathNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  // A null encoding is no reason for a null result: it appears as "?", so that a test can tell it
  // from an encoding that was passed.
  const std::string in = *encodingNull == SQLUDF_NULL ? "?" : encoding;
  *result = locatorOf(std::string("image of ") + path + " in " + in, SQLUDF_BLOB_LOCATOR);
  *resultNull = SQLUDF_NOT_NULL;
}

void impFileEF(const char* path, const char* encoding, sqludf_lob* result, Indicator* pathNull,
               Indicator* encodingNull, Indicator* resultNull, char* sqlstate, char*, char*,
               char* message, sqludf_dbinfo*) {
  if (*pathNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  const std::string in = *encodingNull == SQLUDF_NULL ? "?" : encoding;
  putValue(result, SQLUDF_IMAGE_VALUE_SIZE, std::string("image of ") + path + " in " + in,
           resultNull, sqlstate, message);
}

void impModel(sqludf_locator* document, sqludf_locator** result, Indicator* documentNull,
              Indicator* resultNull, char*, char*, char*, char*, sqludf_dbinfo*) {
  // The image is the document behind a fixed prefix, so the result proves that the bytes came
  // through the locator complete.
  if (*documentNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  *result = locatorOf("image of " + readAll(document), SQLUDF_BLOB_LOCATOR);
  *resultNull = SQLUDF_NOT_NULL;
}

void impModelF(sqludf_lob* document, sqludf_lob* result, Indicator* documentNull,
               Indicator* resultNull, char* sqlstate, char*, char*, char* message, sqludf_dbinfo*) {
  if (*documentNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  // Same text as impModel, but it is written into the caller's memory, so no locator is created.
  putValue(result, SQLUDF_IMAGE_VALUE_SIZE, "image of " + lobText(document), resultNull, sqlstate,
           message);
}

void modelName(sqludf_locator* model, char* result, Indicator* modelNull, Indicator* resultNull,
               char*, char*, char*, char*, sqludf_dbinfo*) {
  if (*modelNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  // Goes into a plain character buffer, where the terminating zero marks the end of the result,
  // unlike the values with a length field.
  put(result, "name of " + readAll(model));
  *resultNull = SQLUDF_NOT_NULL;
}

void modelNameF(sqludf_lob* model, char* result, Indicator* modelNull, Indicator* resultNull, char*,
                char*, char*, char*, sqludf_dbinfo*) {
  if (*modelNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  put(result, "name of " + lobText(model));
  *resultNull = SQLUDF_NOT_NULL;
}

void textOf(const char* text, char* result, Indicator* textNull, Indicator* resultNull,
            char* sqlstate, char*, char*, char* message) {
  if (*textNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  // After an error the indicator is left as the caller set it, so the SQLSTATE alone tells of the
  // failure.
  if (!outcomeOf(text, sqlstate, message)) return;
  // A library that forgets the terminating zero.
  if (std::string_view(text) == "unterminated") {
    // Fills the size of a character result plus one byte with 'x', so no zero is left in that
    // range. The buffer must therefore have SQLUDF_CHAR_RESULT_SIZE + 1 bytes.
    return void(std::memset(result, 'x', SQLUDF_CHAR_RESULT_SIZE + 1));
  }
  put(result, std::string("[") + text + "]");
  *resultNull = SQLUDF_NOT_NULL;
}

void numberOf(const char* text, double* result, Indicator* textNull, Indicator* resultNull, char*,
              char*, char*, char*) {
  *resultNull = *textNull;
  // Converts the leading number and ignores the rest; text that starts with none gives 0, as
  // '<x>2.5' does. A null text leaves the result unwritten.
  if (*textNull != SQLUDF_NULL) *result = std::strtod(text, nullptr);
}

void integerOf(const char* text, std::int32_t* result, Indicator* textNull, Indicator* resultNull,
               char*, char*, char*, char*) {
  *resultNull = *textNull;
  // Takes the leading digits in the same way, so '42x' gives 42.
  if (*textNull != SQLUDF_NULL) *result = std::atoi(text);
}

void markup(const char* text, const char* name, char* result, Indicator* textNull,
            Indicator* nameNull, Indicator* resultNull, char*, char*, char*, char*) {
  // Either null makes the result null, whereas the record builders below show a null value as "?".
  if (*textNull == SQLUDF_NULL || *nameNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  put(result, std::string(text) + "|" + name);
  *resultNull = SQLUDF_NOT_NULL;
}

std::string numberPart(const char* name, const double* value, const Indicator* valueNull) {
  // One field of a record, closed by a semicolon so that fields can simply be strung together:
  // "n=2.5;" or, for a null value, "n=?;".
  return std::string(name) + "=" + numberText(value, valueNull) + ";";
}
std::string textPart(const char* name, const char* value, const Indicator* valueNull) {
  // Text stands in quotes, which tells the text '1.5' from the number 1.5 in a record. A null is
  // shown as '?' within the quotes, and the value's pointer is then not read.
  return std::string(name) + "='" + (*valueNull == SQLUDF_NULL ? "?" : value) + "';";
}

void num2rec(sqludf_locator* record, const char* name, const double* value, sqludf_locator** result,
             Indicator* recordNull, Indicator* nameNull, Indicator* valueNull,
             Indicator* resultNull, char* sqlstate, char*, char*, char* message) {
  // Only a null name makes the result null. A null record counts as an empty one, so the new field
  // then stands alone, and a null value is written into the field.
  if (*nameNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  const std::string prefix = *recordNull == SQLUDF_NULL ? "" : readAll(record);
  *result = locatorOf(prefix + numberPart(name, value, valueNull), SQLUDF_BLOB_LOCATOR);
  // A library that fails and leaves its result locator behind.
  if (std::string_view(name) == "leak") return raise(sqlstate, message, "38900", "E5 leaked");
  *resultNull = SQLUDF_NOT_NULL;
}

void text2rec(sqludf_locator* record, const char* name, const char* value, sqludf_locator** result,
              Indicator* recordNull, Indicator* nameNull, Indicator* valueNull,
              Indicator* resultNull, char*, char*, char*, char*) {
  if (*nameNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  // Works as num2rec does, but its result is a CLOB locator where num2rec makes a BLOB locator.
  const std::string prefix = *recordNull == SQLUDF_NULL ? "" : readAll(record);
  *result = locatorOf(prefix + textPart(name, value, valueNull), SQLUDF_CLOB_LOCATOR);
  *resultNull = SQLUDF_NOT_NULL;
}

void num2new(const char* name, const double* value, sqludf_locator** result, Indicator* nameNull,
             Indicator* valueNull, Indicator* resultNull, char*, char*, char*, char*) {
  // Starts a record instead of extending one, so there is no prefix to read.
  if (*nameNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  *result = locatorOf(numberPart(name, value, valueNull), SQLUDF_BLOB_LOCATOR);
  *resultNull = SQLUDF_NOT_NULL;
}

void text2new(const char* name, const char* value, sqludf_locator** result, Indicator* nameNull,
              Indicator* valueNull, Indicator* resultNull, char*, char*, char*, char*) {
  // The text counterpart of num2new, with the same rule for a null name.
  if (*nameNull == SQLUDF_NULL) return void(*resultNull = SQLUDF_NULL);
  *result = locatorOf(textPart(name, value, valueNull), SQLUDF_BLOB_LOCATOR);
  *resultNull = SQLUDF_NOT_NULL;
}

void num2recF(sqludf_lob* record, const char* name, const double* value, sqludf_lob* result,
              Indicator* recordNull, Indicator*, Indicator* valueNull, Indicator* resultNull,
              char* sqlstate, char*, char*, char* message) {
  // The name's indicator has no parameter name here because it is not examined: the four record
  // builders by value need a name that is not null.
  const std::string prefix = *recordNull == SQLUDF_NULL ? "" : lobText(record);
  putValue(result, SQLUDF_TEXT_VALUE_SIZE, prefix + numberPart(name, value, valueNull), resultNull,
           sqlstate, message);
}

void text2recF(sqludf_lob* record, const char* name, const char* value, sqludf_lob* result,
               Indicator* recordNull, Indicator*, Indicator* valueNull, Indicator* resultNull,
               char* sqlstate, char*, char*, char* message) {
  const std::string prefix = *recordNull == SQLUDF_NULL ? "" : lobText(record);
  putValue(result, SQLUDF_TEXT_VALUE_SIZE, prefix + textPart(name, value, valueNull), resultNull,
           sqlstate, message);
}

void num2newF(const char* name, const double* value, sqludf_lob* result, Indicator*,
              Indicator* valueNull, Indicator* resultNull, char* sqlstate, char*, char*,
              char* message) {
  // Without a record the single field is the whole result, and putValue sets its length and its
  // indicator.
  putValue(result, SQLUDF_TEXT_VALUE_SIZE, numberPart(name, value, valueNull), resultNull, sqlstate,
           message);
}

void text2newF(const char* name, const char* value, sqludf_lob* result, Indicator*,
               Indicator* valueNull, Indicator* resultNull, char* sqlstate, char*, char*,
               char* message) {
  putValue(result, SQLUDF_TEXT_VALUE_SIZE, textPart(name, value, valueNull), resultNull, sqlstate,
           message);
}

// A null text is imported as "{}" and the result is never null. The other three import forms for
// text below follow the same rule.
void textImport(const char* text, sqludf_locator** result, Indicator* textNull,
                Indicator* resultNull, char*, char*, char*, char*) {
  *result = locatorOf(*textNull == SQLUDF_NULL ? "{}" : std::string("{") + text + "}",
                      SQLUDF_CLOB_LOCATOR);
  *resultNull = SQLUDF_NOT_NULL;
}

void textImportF(const char* text, sqludf_lob* result, Indicator* textNull, Indicator* resultNull,
                 char* sqlstate, char*, char*, char* message) {
  putValue(result, SQLUDF_TEXT_VALUE_SIZE,
           *textNull == SQLUDF_NULL ? "{}" : std::string("{") + text + "}", resultNull, sqlstate,
           message);
}

void clobImport(sqludf_locator* text, sqludf_locator** result, Indicator* textNull,
                Indicator* resultNull, char*, char*, char*, char*) {
  *result =
      locatorOf(*textNull == SQLUDF_NULL ? "{}" : "{" + readAll(text) + "}", SQLUDF_CLOB_LOCATOR);
  *resultNull = SQLUDF_NOT_NULL;
}

void clobImportF(sqludf_lob* text, sqludf_lob* result, Indicator* textNull, Indicator* resultNull,
                 char* sqlstate, char*, char*, char* message) {
  putValue(result, SQLUDF_TEXT_VALUE_SIZE,
           *textNull == SQLUDF_NULL ? "{}" : "{" + lobText(text) + "}", resultNull, sqlstate,
           message);
}

// Each fake is checked against its shape here, as the libraries check their exports.
template <typename Udf>
void* shaped(Udf* function) {
  // The table names Udf explicitly, so a function with another signature does not compile. The
  // cast to void* loses the type, which leaves this as the last place where it can be checked.
  return reinterpret_cast<void*>(function);
}

// The names are those used in SQL. "applData" stands there twice, with and without a record to
// extend, and each entry carries a second function for text beside the one for numbers. The
// functions that take a path are flagged kReadsFiles.
const SqlFunction kFakes[] = {
    {"apply", Shape::kApplyLocator, shaped<ApplyLocatorUdf>(apply)},
    {"applyF", Shape::kApplyValue, shaped<ApplyValueUdf>(applyF)},
    {"impFile", Shape::kImportFileLocator, shaped<ImportFileLocatorUdf>(impFile),
     sqlite::kReadsFiles},
    {"impFileF", Shape::kImportFileValue, shaped<ImportFileValueUdf>(impFileF),
     sqlite::kReadsFiles},
    {"impFileE", Shape::kImportFileEncodingLocator, shaped<ImportFileEncodingLocatorUdf>(impFileE),
     sqlite::kReadsFiles},
    {"impFileEF", Shape::kImportFileEncodingValue, shaped<ImportFileEncodingValueUdf>(impFileEF),
     sqlite::kReadsFiles},
    {"impModel", Shape::kImportModelLocator, shaped<ImportModelLocatorUdf>(impModel)},
    {"impModelF", Shape::kImportModelValue, shaped<ImportModelValueUdf>(impModelF)},
    {"modelName", Shape::kModelInfoLocator, shaped<ModelInfoLocatorUdf>(modelName)},
    {"modelNameF", Shape::kModelInfoValue, shaped<ModelInfoValueUdf>(modelNameF)},
    {"textOf", Shape::kTextAccessor, shaped<TextAccessorUdf>(textOf), sqlite::kDeterministic},
    {"numberOf", Shape::kDoubleAccessor, shaped<DoubleAccessorUdf>(numberOf)},
    {"integerOf", Shape::kIntegerAccessor, shaped<IntegerAccessorUdf>(integerOf)},
    {"markup", Shape::kMarkup, shaped<MarkupUdf>(markup)},
    {"num2rec", Shape::kNumberToRecordLocator, shaped<NumberToRecordLocatorUdf>(num2rec)},
    {"text2rec", Shape::kTextToRecordLocator, shaped<TextToRecordLocatorUdf>(text2rec)},
    {"num2new", Shape::kNumberToNewRecordLocator, shaped<NumberToNewRecordLocatorUdf>(num2new)},
    {"text2new", Shape::kTextToNewRecordLocator, shaped<TextToNewRecordLocatorUdf>(text2new)},
    {"num2recF", Shape::kNumberToRecordValue, shaped<NumberToRecordValueUdf>(num2recF)},
    {"text2recF", Shape::kTextToRecordValue, shaped<TextToRecordValueUdf>(text2recF)},
    {"num2newF", Shape::kNumberToNewRecordValue, shaped<NumberToNewRecordValueUdf>(num2newF)},
    {"text2newF", Shape::kTextToNewRecordValue, shaped<TextToNewRecordValueUdf>(text2newF)},
    {"textImport", Shape::kTextImportLocator, shaped<TextImportLocatorUdf>(textImport)},
    {"textImportF", Shape::kTextImportValue, shaped<TextImportValueUdf>(textImportF)},
    {"clobImport", Shape::kClobImportLocator, shaped<ClobImportLocatorUdf>(clobImport)},
    {"clobImportF", Shape::kClobImportValue, shaped<ClobImportValueUdf>(clobImportF)},
    {"applData", Shape::kRecordBuilderByValue, shaped<NumberToRecordValueUdf>(num2recF),
     sqlite::kNoFlags, shaped<TextToRecordValueUdf>(text2recF)},
    {"applData", Shape::kNewRecordBuilderByValue, shaped<NumberToNewRecordValueUdf>(num2newF),
     sqlite::kNoFlags, shaped<TextToNewRecordValueUdf>(text2newF)},
};

}  // namespace

void ApplyEvents::add(const ApplyEvent& event) {
  const std::lock_guard lock(mutex_);
  events_.push_back(event);
}

std::vector<ApplyEvent> ApplyEvents::take() {
  const std::lock_guard lock(mutex_);
  // The exchange hands the events over and leaves an empty list in one step under the lock. The
  // site counter goes on, so later sites get new numbers.
  return std::exchange(events_, {});
}

void ApplyEvents::reset() {
  const std::lock_guard lock(mutex_);
  events_.clear();
  sites_ = 0;
}

int ApplyEvents::nextSite() {
  const std::lock_guard lock(mutex_);
  // Counts up before returning, so the first site is 1 and 0 stays free for "none yet".
  return ++sites_;
}

ApplyEvents& applyEvents() {
  // One object for the whole process, made at the first use; C++ guarantees that this happens once
  // even when several threads arrive together.
  static ApplyEvents events;
  return events;
}

// The span refers to a static array, so it stays valid for as long as the program runs.
std::span<const SqlFunction> fakeFunctions() { return kFakes; }

}  // namespace orx::test
