// The binding of external functions to SQLite: each function of a table becomes an SQL function of
// a connection, called in the host's parameter style with its arguments adapted to its shape.
//
// The binding keeps every state of a call in the statement that makes it: the scratchpad and the
// call type of each place in the statement where an apply function is called, the buffers of the
// results, and the blob handles behind `orx_lob` locators. Nothing is shared between connections or
// statements, so statements may run on different threads. Registering copies the table; the
// function pointers must stay valid for as long as the connection is open.
#pragma once

#include <sqlite3.h>

#include <span>
#include <string>
#include <string_view>

namespace orx::sqlite {

// One for each argument list of orx/udf_signatures.h, and two that choose between a number and a
// text builder by the type of the value.
enum class Shape {
  kApplyLocator,
  kApplyValue,
  kImportFileLocator,
  kImportFileValue,
  kImportFileEncodingLocator,
  kImportFileEncodingValue,
  kImportModelLocator,
  kImportModelValue,
  kModelInfoLocator,
  kModelInfoValue,
  kTextAccessor,
  kDoubleAccessor,
  kIntegerAccessor,
  kMarkup,
  kNumberToRecordLocator,
  kTextToRecordLocator,
  kNumberToNewRecordLocator,
  kTextToNewRecordLocator,
  kNumberToRecordValue,
  kTextToRecordValue,
  kNumberToNewRecordValue,
  kTextToNewRecordValue,
  kTextImportLocator,
  kTextImportValue,
  kClobImportLocator,
  kClobImportValue,
  // (record, name, value) and (name, value): a number or a NULL goes to `function`, a text or a
  // blob to `textFunction`; both take the record and give the result as values.
  kRecordBuilderByValue,
  kNewRecordBuilderByValue,
};

enum FunctionFlags : unsigned {
  kNoFlags = 0,
  // The function reads files of the database server: it may be called only from top-level SQL,
  // never from a view, a trigger or a schema.
  kReadsFiles = 1U << 0,
  // The same arguments always give the same result, so SQLite may evaluate a call once.
  kDeterministic = 1U << 1,
};

struct SqlFunction {
  std::string_view name;
  Shape shape;
  void* function;
  unsigned flags = kNoFlags;
  void* textFunction = nullptr;
};

// The number of SQL arguments of a shape.
int argumentCount(Shape shape);

// Makes the SQLite interface of a loading host the one that the binding calls. Needed once, before
// the first registration; later calls change nothing.
void useApi(const sqlite3_api_routines* api);

// Registers every function of the table and `orx_lob` on the connection. SQLITE_OK, or an SQLite
// code with `error` saying which function could not be registered.
int registerFunctions(sqlite3* db, std::span<const SqlFunction> functions, std::string& error);

}  // namespace orx::sqlite
