// One call of an external function: its SQL arguments adapted to the host's parameter style, and
// its outcome (SQLSTATE, message, result and null indicator) turned back into SQLite's terms.
//
// Input locators, lent by the call site, borrow the bytes of the SQL value, or read a table cell
// through the call site's blob handle; a value argument is copied into the call site's buffer.
// Every adapter returns false after it has failed the call with the reason.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

#include "orx/large_object.h"
#include "orx/sqlite/call_site.h"
#include "orx/udf_signatures.h"

namespace orx::sqlite {

// The database information of every call: the database code page is UTF-8.
sqludf_dbinfo utf8DatabaseInfo();

struct LocatorArgument {
  Indicator null = SQLUDF_NULL;
  LocatorPtr locator;
  sqludf_locator* get() const { return locator.get(); }
};
struct ValueArgument {
  Indicator null = SQLUDF_NULL;
  sqludf_lob* lob = nullptr;
};
struct TextArgument {
  Indicator null = SQLUDF_NULL;
  const char* text = "";
};
struct NumberArgument {
  Indicator null = SQLUDF_NULL;
  double value = 0;
};

struct CharacterResult {
  Indicator null = SQLUDF_NOT_NULL;
  char* text;
};
struct LocatorResult {
  Indicator null = SQLUDF_NOT_NULL;
  sqludf_locator* locator = nullptr;
};
struct ValueResult {
  Indicator null = SQLUDF_NOT_NULL;
  sqludf_lob* lob;
  long size;
};
template <typename T>
struct ScalarResult {
  Indicator null = SQLUDF_NOT_NULL;
  T value{};
};

// How a large-object result goes back to SQL.
enum class ResultType { kText, kBlob };

class Call {
 public:
  Call(sqlite3_context* context, sqlite3_value** values, CallSite& site);

  CallSite& site() { return site_; }
  bool isNull(int index) const;
  // A TEXT or a BLOB.
  bool isText(int index) const;
  // An INTEGER beyond 2^53, which a double does not keep to the last digit.
  bool isWideInteger(int index) const;

  bool locator(int index, int type, LocatorArgument& argument);
  bool value(int index, ValueArgument& argument);
  bool text(int index, TextArgument& argument);
  bool number(int index, NumberArgument& argument);

  CharacterResult characterResult() { return {SQLUDF_NOT_NULL, site_.characterResult()}; }
  ValueResult valueResult(long size) { return {SQLUDF_NOT_NULL, site_.result.reserve(size), size}; }

  // Each reports the outcome in `diagnostics`, then hands the result to SQLite unless it failed.
  void finish(const Diagnostics& diagnostics, const CharacterResult& result);
  void finish(const Diagnostics& diagnostics, LocatorResult& result, ResultType type);
  void finish(const Diagnostics& diagnostics, const ValueResult& result, ResultType type);
  void finish(const Diagnostics& diagnostics, const ScalarResult<double>& result);
  void finish(const Diagnostics& diagnostics, const ScalarResult<std::int32_t>& result);

 private:
  bool pointBlob(int index, std::span<const unsigned char> token);
  // False after an error, which fails the call; a warning is logged.
  bool report(const Diagnostics& diagnostics);
  void failArgument(int index, std::string_view sqlstate, std::string_view reason);

  sqlite3_context* context_;
  sqlite3_value** values_;
  CallSite& site_;
};

}  // namespace orx::sqlite
