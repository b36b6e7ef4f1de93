/*
 * Carries one SQL call to one C function of the libraries and its result back. callShape picks the
 * caller for the shape; that caller reads the SQL arguments through Call, casts the address to the
 * signature of the shape, calls it and ends in Call::finish. When an argument cannot be read, the
 * caller returns without the call and without finish. Only the apply functions are handed state
 * that lasts between calls, the scratchpad and the call type of their CallSite, and makeFinalCall
 * brings it to an end. argumentCount has to agree with the arguments that the callers read, since
 * registration relies on it.
 */
#include "orx/sqlite/shapes.h"

#include <cstring>

#include "orx/sqlite/host_states.h"
#include "orx/sqlite/sqlite_api.h"

namespace orx::sqlite {
namespace {

// Models are BLOBs; records and documents are character large objects.
constexpr int kModel = SQLUDF_BLOB_LOCATOR;
constexpr int kText = SQLUDF_CLOB_LOCATOR;

// No check is possible here: a shape that does not match the function behind the address yields a
// call with the wrong parameters. POSIX supports this cast from a data pointer for addresses that
// come from dlsym.
template <typename Udf>
Udf* as(void* function) {
  return reinterpret_cast<Udf*>(function);
}

// Needs a Diagnostics named d in scope. The four buffers stand in this order after the null
// indicators and before the scratchpad or the database info, where a signature has these.
#define ORX_DIAGNOSTICS d.sqlstate, d.functionName, d.specificName, d.message

void applyLocator(Call& call, void* function) {
  LocatorArgument model, record;
  if (!call.locator(0, kModel, model) || !call.locator(1, kText, record)) return;
  CallSite& site = call.site();
  // Taken before the call, since the function gets the indicators by address. A call with a null
  // model or record does not count as the first one.
  const bool present = model.null != SQLUDF_NULL && record.null != SQLUDF_NULL;
  // With a null record in the first row and full arguments in the next two, the call types are
  // first, first, normal: row 1 leaves firstCallMade false, row 2 sets it, row 3 finds it set.
  int callType = site.firstCallMade ? SQLUDF_NORMAL_CALL : SQLUDF_FIRST_CALL;
  Diagnostics& d = site.diagnostics();
  sqludf_dbinfo info = utf8DatabaseInfo();
  CharacterResult result = call.characterResult();
  // The parameters follow one order throughout: the arguments, the result, a null indicator for
  // each in that same order, then the diagnostics. Two exchanged indicators would still compile,
  // as they have the same type.
  as<ApplyLocatorUdf>(function)(model.get(), record.get(), result.text, &model.null, &record.null,
                                &result.null, ORX_DIAGNOSTICS, &site.scratchpad, &callType, &info);
  site.firstCallMade = site.firstCallMade || present;
  call.finish(d, result);
}

// The same protocol as applyLocator, with the contents of model and record in place of locators.
// The handling of the call type must stay alike in both.
void applyValue(Call& call, void* function) {
  ValueArgument model, record;
  if (!call.value(0, model) || !call.value(1, record)) return;
  CallSite& site = call.site();
  const bool present = model.null != SQLUDF_NULL && record.null != SQLUDF_NULL;
  int callType = site.firstCallMade ? SQLUDF_NORMAL_CALL : SQLUDF_FIRST_CALL;
  Diagnostics& d = site.diagnostics();
  sqludf_dbinfo info = utf8DatabaseInfo();
  CharacterResult result = call.characterResult();
  as<ApplyValueUdf>(function)(model.lob, record.lob, result.text, &model.null, &record.null,
                              &result.null, ORX_DIAGNOSTICS, &site.scratchpad, &callType, &info);
  site.firstCallMade = site.firstCallMade || present;
  call.finish(d, result);
}

// The six import shapes differ in what they read, in whether an encoding goes with it, and in
// whether the model comes back as a locator or a value. Arguments are read before the room of a
// value is taken, so an unreadable one costs no buffer.
void importModel(Call& call, Shape shape, void* function) {
  Diagnostics& d = call.site().diagnostics();
  sqludf_dbinfo info = utf8DatabaseInfo();
  TextArgument path, encoding;
  LocatorResult locator;
  // The room of a value result is only taken by the value forms.
  const auto valueResult = [&call] { return call.valueResult(SQLUDF_IMAGE_VALUE_SIZE); };
  switch (shape) {
    case Shape::kImportFileLocator:
      if (!call.text(0, path)) return;
      as<ImportFileLocatorUdf>(function)(path.text, &locator.locator, &path.null, &locator.null,
                                         ORX_DIAGNOSTICS, &info);
      return call.finish(d, locator, ResultType::kBlob);
    case Shape::kImportFileValue: {
      if (!call.text(0, path)) return;
      ValueResult value = valueResult();
      as<ImportFileValueUdf>(function)(path.text, value.lob, &path.null, &value.null,
                                       ORX_DIAGNOSTICS, &info);
      return call.finish(d, value, ResultType::kBlob);
    }
    case Shape::kImportFileEncodingLocator:
      if (!call.text(0, path) || !call.text(1, encoding)) return;
      as<ImportFileEncodingLocatorUdf>(function)(path.text, encoding.text, &locator.locator,
                                                 &path.null, &encoding.null, &locator.null,
                                                 ORX_DIAGNOSTICS, &info);
      return call.finish(d, locator, ResultType::kBlob);
    case Shape::kImportFileEncodingValue: {
      if (!call.text(0, path) || !call.text(1, encoding)) return;
      ValueResult value = valueResult();
      as<ImportFileEncodingValueUdf>(function)(path.text, encoding.text, value.lob, &path.null,
                                               &encoding.null, &value.null, ORX_DIAGNOSTICS, &info);
      return call.finish(d, value, ResultType::kBlob);
    }
    case Shape::kImportModelLocator: {
      LocatorArgument document;
      if (!call.locator(0, kText, document)) return;
      as<ImportModelLocatorUdf>(function)(document.get(), &locator.locator, &document.null,
                                          &locator.null, ORX_DIAGNOSTICS, &info);
      return call.finish(d, locator, ResultType::kBlob);
    }
    // This is kImportModelValue. A new import shape that callShape sends here without a case of
    // its own would be called with this signature.
    default: {
      ValueArgument document;
      if (!call.value(0, document)) return;
      ValueResult value = valueResult();
      as<ImportModelValueUdf>(function)(document.lob, value.lob, &document.null, &value.null,
                                        ORX_DIAGNOSTICS, &info);
      return call.finish(d, value, ResultType::kBlob);
    }
  }
}

// The accessors and the markup functions take a text first, so it is read once, ahead of the
// switch. These signatures carry no database info.
void readResultText(Call& call, Shape shape, void* function) {
  Diagnostics& d = call.site().diagnostics();
  TextArgument text;
  if (!call.text(0, text)) return;
  switch (shape) {
    case Shape::kTextAccessor: {
      CharacterResult result = call.characterResult();
      as<TextAccessorUdf>(function)(text.text, result.text, &text.null, &result.null,
                                    ORX_DIAGNOSTICS);
      return call.finish(d, result);
    }
    case Shape::kDoubleAccessor: {
      ScalarResult<double> result;
      as<DoubleAccessorUdf>(function)(text.text, &result.value, &text.null, &result.null,
                                      ORX_DIAGNOSTICS);
      return call.finish(d, result);
    }
    case Shape::kIntegerAccessor: {
      ScalarResult<std::int32_t> result;
      as<IntegerAccessorUdf>(function)(text.text, &result.value, &text.null, &result.null,
                                       ORX_DIAGNOSTICS);
      return call.finish(d, result);
    }
    default: {
      // The default is kMarkup, the one shape here with a second argument.
      TextArgument name;
      if (!call.text(1, name)) return;
      CharacterResult result = call.characterResult();
      as<MarkupUdf>(function)(text.text, name.text, result.text, &text.null, &name.null,
                              &result.null, ORX_DIAGNOSTICS);
      return call.finish(d, result);
    }
  }
}

void readModelInfo(Call& call, Shape shape, void* function) {
  Diagnostics& d = call.site().diagnostics();
  sqludf_dbinfo info = utf8DatabaseInfo();
  CharacterResult result = call.characterResult();
  if (shape == Shape::kModelInfoLocator) {
    LocatorArgument model;
    if (!call.locator(0, kModel, model)) return;
    as<ModelInfoLocatorUdf>(function)(model.get(), result.text, &model.null, &result.null,
                                      ORX_DIAGNOSTICS, &info);
  } else {
    ValueArgument model;
    if (!call.value(0, model)) return;
    as<ModelInfoValueUdf>(function)(model.lob, result.text, &model.null, &result.null,
                                    ORX_DIAGNOSTICS, &info);
  }
  call.finish(d, result);
}

// The builders that add to a record given as a locator, or start one, with a locator result.
void buildRecordLocator(Call& call, Shape shape, void* function) {
  Diagnostics& d = call.site().diagnostics();
  const bool withRecord =
      shape == Shape::kNumberToRecordLocator || shape == Shape::kTextToRecordLocator;
  // A form that starts a record has no argument for one, so the rest move down by one:
  // double2xml(record, name, number) has the name at 1 and the number at 2, double2xmlNI(name,
  // number) has them at 0 and 1.
  const int at = withRecord ? 1 : 0;
  LocatorArgument record;
  TextArgument name, text;
  NumberArgument number;
  LocatorResult result;
  // Without a record the first read is skipped; done anyway, it would take the name for a locator.
  if ((withRecord && !call.locator(0, kText, record)) || !call.text(at, name)) return;
  switch (shape) {
    case Shape::kNumberToRecordLocator:
      if (!call.number(at + 1, number)) return;
      as<NumberToRecordLocatorUdf>(function)(record.get(), name.text, &number.value,
                                             &result.locator, &record.null, &name.null,
                                             &number.null, &result.null, ORX_DIAGNOSTICS);
      break;
    case Shape::kTextToRecordLocator:
      if (!call.text(at + 1, text)) return;
      as<TextToRecordLocatorUdf>(function)(record.get(), name.text, text.text, &result.locator,
                                           &record.null, &name.null, &text.null, &result.null,
                                           ORX_DIAGNOSTICS);
      break;
    case Shape::kNumberToNewRecordLocator:
      if (!call.number(at + 1, number)) return;
      as<NumberToNewRecordLocatorUdf>(function)(name.text, &number.value, &result.locator,
                                                &name.null, &number.null, &result.null,
                                                ORX_DIAGNOSTICS);
      break;
    default:
      if (!call.text(at + 1, text)) return;
      as<TextToNewRecordLocatorUdf>(function)(name.text, text.text, &result.locator, &name.null,
                                              &text.null, &result.null, ORX_DIAGNOSTICS);
  }
  call.finish(d, result, ResultType::kText);
}

// The same with the record as a value and a value result.
void buildRecordValue(Call& call, Shape shape, void* function) {
  Diagnostics& d = call.site().diagnostics();
  const bool withRecord =
      shape == Shape::kNumberToRecordValue || shape == Shape::kTextToRecordValue;
  const int at = withRecord ? 1 : 0;
  ValueArgument record;
  TextArgument name, text;
  NumberArgument number;
  if ((withRecord && !call.value(0, record)) || !call.text(at, name)) return;
  ValueResult result = call.valueResult(SQLUDF_TEXT_VALUE_SIZE);
  switch (shape) {
    case Shape::kNumberToRecordValue:
      if (!call.number(at + 1, number)) return;
      as<NumberToRecordValueUdf>(function)(record.lob, name.text, &number.value, result.lob,
                                           &record.null, &name.null, &number.null, &result.null,
                                           ORX_DIAGNOSTICS);
      break;
    case Shape::kTextToRecordValue:
      if (!call.text(at + 1, text)) return;
      as<TextToRecordValueUdf>(function)(record.lob, name.text, text.text, result.lob, &record.null,
                                         &name.null, &text.null, &result.null, ORX_DIAGNOSTICS);
      break;
    case Shape::kNumberToNewRecordValue:
      if (!call.number(at + 1, number)) return;
      as<NumberToNewRecordValueUdf>(function)(name.text, &number.value, result.lob, &name.null,
                                              &number.null, &result.null, ORX_DIAGNOSTICS);
      break;
    default:
      if (!call.text(at + 1, text)) return;
      as<TextToNewRecordValueUdf>(function)(name.text, text.text, result.lob, &name.null,
                                            &text.null, &result.null, ORX_DIAGNOSTICS);
  }
  call.finish(d, result, ResultType::kText);
}

// Follows importModel, but the result is text and the signatures take no database info. callShape
// sends four shapes here, and the default stands for kClobImportValue.
void importRecord(Call& call, Shape shape, void* function) {
  Diagnostics& d = call.site().diagnostics();
  LocatorResult locator;
  const auto valueResult = [&call] { return call.valueResult(SQLUDF_TEXT_VALUE_SIZE); };
  TextArgument text;
  switch (shape) {
    case Shape::kTextImportLocator:
      if (!call.text(0, text)) return;
      as<TextImportLocatorUdf>(function)(text.text, &locator.locator, &text.null, &locator.null,
                                         ORX_DIAGNOSTICS);
      return call.finish(d, locator, ResultType::kText);
    case Shape::kTextImportValue: {
      if (!call.text(0, text)) return;
      ValueResult value = valueResult();
      as<TextImportValueUdf>(function)(text.text, value.lob, &text.null, &value.null,
                                       ORX_DIAGNOSTICS);
      return call.finish(d, value, ResultType::kText);
    }
    case Shape::kClobImportLocator: {
      LocatorArgument clob;
      if (!call.locator(0, kText, clob)) return;
      as<ClobImportLocatorUdf>(function)(clob.get(), &locator.locator, &clob.null, &locator.null,
                                         ORX_DIAGNOSTICS);
      return call.finish(d, locator, ResultType::kText);
    }
    default: {
      ValueArgument clob;
      if (!call.value(0, clob)) return;
      ValueResult value = valueResult();
      as<ClobImportValueUdf>(function)(clob.lob, value.lob, &clob.null, &value.null,
                                       ORX_DIAGNOSTICS);
      return call.finish(d, value, ResultType::kText);
    }
  }
}

}  // namespace

// The count that SQLite enforces for the name, and the base for the index of the last argument in
// callShape. The default of 2 covers the apply functions, the file imports with an encoding,
// markup and the builders that start a record; a new shape with another count needs a case of its
// own.
int argumentCount(Shape shape) {
  switch (shape) {
    case Shape::kImportFileLocator:
    case Shape::kImportFileValue:
    case Shape::kImportModelLocator:
    case Shape::kImportModelValue:
    case Shape::kModelInfoLocator:
    case Shape::kModelInfoValue:
    case Shape::kTextAccessor:
    case Shape::kDoubleAccessor:
    case Shape::kIntegerAccessor:
    case Shape::kTextImportLocator:
    case Shape::kTextImportValue:
    case Shape::kClobImportLocator:
    case Shape::kClobImportValue:
      return 1;
    case Shape::kNumberToRecordLocator:
    case Shape::kTextToRecordLocator:
    case Shape::kNumberToRecordValue:
    case Shape::kTextToRecordValue:
    // kNewRecordBuilderByValue is left to the default, so the two rows of DM_applData have the
    // counts 3 and 2 and do not replace each other.
    case Shape::kRecordBuilderByValue:
      return 3;
    default:
      return 2;
  }
}

// Has no default: for a shape without a case here, nothing is called and no result is set.
void callShape(Call& call, Shape shape, void* function) {
  switch (shape) {
    case Shape::kApplyLocator:
      return applyLocator(call, function);
    case Shape::kApplyValue:
      return applyValue(call, function);
    case Shape::kImportFileLocator:
    case Shape::kImportFileValue:
    case Shape::kImportFileEncodingLocator:
    case Shape::kImportFileEncodingValue:
    case Shape::kImportModelLocator:
    case Shape::kImportModelValue:
      return importModel(call, shape, function);
    case Shape::kModelInfoLocator:
    case Shape::kModelInfoValue:
      return readModelInfo(call, shape, function);
    case Shape::kTextAccessor:
    case Shape::kDoubleAccessor:
    case Shape::kIntegerAccessor:
    case Shape::kMarkup:
      return readResultText(call, shape, function);
    case Shape::kNumberToRecordLocator:
    case Shape::kTextToRecordLocator:
    case Shape::kNumberToNewRecordLocator:
    case Shape::kTextToNewRecordLocator:
      return buildRecordLocator(call, shape, function);
    case Shape::kNumberToRecordValue:
    case Shape::kTextToRecordValue:
    case Shape::kNumberToNewRecordValue:
    case Shape::kTextToNewRecordValue:
      return buildRecordValue(call, shape, function);
    case Shape::kTextImportLocator:
    case Shape::kTextImportValue:
    case Shape::kClobImportLocator:
    case Shape::kClobImportValue:
      return importRecord(call, shape, function);
    case Shape::kRecordBuilderByValue:
    case Shape::kNewRecordBuilderByValue: {
      // The value to store is the last argument: index 2 after record and name, index 1 after the
      // name alone.
      const int value = argumentCount(shape) - 1;
      // An integer that a double would round goes as its digits: a category gets them all, and a
      // numeric field reads them as the nearest double. Below 2^53 both write the same digits.
      const bool text = call.isText(value) || call.isWideInteger(value);
      const bool withRecord = shape == Shape::kRecordBuilderByValue;
      // The choice falls anew at each call. DM_applData(record, 'age', 42) becomes
      // kNumberToRecordValue with the main function, DM_applData('age', 'old') becomes
      // kTextToNewRecordValue with the text function. 9007199254740993, which is 2^53 + 1, goes as
      // text, because as a double it would end in 992.
      const Shape chosen =
          text ? (withRecord ? Shape::kTextToRecordValue : Shape::kTextToNewRecordValue)
               : (withRecord ? Shape::kNumberToRecordValue : Shape::kNumberToNewRecordValue);
      // Shape and address must change together, since the two functions have different signatures.
      // A row of kExports with one of these two shapes therefore needs a textSymbol; without it
      // the address for a text would be null.
      return buildRecordValue(call, chosen, text ? call.site().function().textFunction : function);
    }
  }
}

// Ends the state of an apply function: it gets the scratchpad once more, with the final call type
// and without data. Meant for sites of the two apply shapes, as any shape other than kApplyLocator
// is called like kApplyValue.
void makeFinalCall(CallSite& site) {
  const BoundFunction& function = site.function();
  int callType = SQLUDF_FINAL_CALL;
  Indicator modelNull = SQLUDF_NOT_NULL, recordNull = SQLUDF_NOT_NULL;
  Indicator resultNull = SQLUDF_NOT_NULL;
  Diagnostics d(function.name);
  sqludf_dbinfo info = utf8DatabaseInfo();
  char* result = site.characterResult();
  if (function.shape == Shape::kApplyLocator) {
    as<ApplyLocatorUdf>(function.function)(nullptr, nullptr, result, &modelNull, &recordNull,
                                           &resultNull, ORX_DIAGNOSTICS, &site.scratchpad,
                                           &callType, &info);
  } else {
    // No model and no record: empty values.
    sqludf_lob* none = site.values[0].reserve(0);
    as<ApplyValueUdf>(function.function)(none, none, result, &modelNull, &recordNull, &resultNull,
                                         ORX_DIAGNOSTICS, &site.scratchpad, &callType, &info);
  }
  // The lengths are bounded, so a state or a message that fills its field without a terminating
  // zero is not read past its end.
  const std::string_view sqlstate(d.sqlstate, strnlen(d.sqlstate, SQLUDF_SQLSTATE_LEN));
  // Class 00 is success. Everything else, warnings of class 01 included, goes to the log, because
  // there is no SQL call here whose result could carry it.
  if (!sqlstate.starts_with("00")) {
    logOutcome(sqlstate, {d.message, strnlen(d.message, SQLUDF_MSGTEXT_LEN)});
  }
}

#undef ORX_DIAGNOSTICS

}  // namespace orx::sqlite
