/*
 * Puts the function table on a connection: registerFunctions gives SQLite a BoundFunction for each
 * entry, and callFunction, the one callback behind these entries, gets it back as user data and
 * runs its shape. useApi has to come first, because the sqlite3_ calls here go through the pointer
 * that it sets.
 */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <exception>
#include <memory>
#include <mutex>

#include "orx/sqlite/call_site.h"
#include "orx/sqlite/host_states.h"
#include "orx/sqlite/shapes.h"
#include "orx/sqlite/sql_functions.h"

namespace orx::sqlite {
namespace {

void callFunction(sqlite3_context* context, int, sqlite3_value** values) {
  const auto& function = *static_cast<const BoundFunction*>(sqlite3_user_data(context));
  // SQLite calls this from C code, through which no exception may pass, so the handlers turn one
  // into an error of the statement.
  try {
    if (CallSite* site = statementSite(context, function); site != nullptr) {
      Call call(context, values, *site);
      return callShape(call, function.shape, function.function);
    }
    // Nothing outlives this call, so an apply function has its first and its final call now.
    CallSite site(function);
    Call call(context, values, site);
    callShape(call, function.shape, function.function);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  } catch (const std::exception& failure) {
    raiseError(context, kBadResult, failure.what());
  }
}

// SQLite calls this when the function is replaced or its connection closes.
void destroyFunction(void* function) { delete static_cast<BoundFunction*>(function); }

int sqliteFlags(unsigned flags) {
  int result = SQLITE_UTF8;
  if ((flags & kReadsFiles) != 0) result |= SQLITE_DIRECTONLY;
  if ((flags & kDeterministic) != 0) result |= SQLITE_DETERMINISTIC;
  return result;
}

}  // namespace

void useApi(const sqlite3_api_routines* api) {
  static std::once_flag once;
  // Connections may come from several threads; only the first call sets the pointer.
  std::call_once(once, [api] { sqlite3_api = api; });
}

int registerFunctions(sqlite3* db, std::span<const SqlFunction> functions, std::string& error) {
  for (const SqlFunction& entry : functions) {
    auto* function = new BoundFunction{std::string(entry.name), entry.shape, entry.function,
                                       entry.textFunction, entry.flags};
    // SQLite owns the function from here, and destroys it also when the registration fails.
    const int code = sqlite3_create_function_v2(
        db, function->name.c_str(), argumentCount(entry.shape), sqliteFlags(entry.flags), function,
        callFunction, nullptr, nullptr, destroyFunction);
    if (code != SQLITE_OK) {
      error = "cannot register " + std::string(entry.name) + ": " + sqlite3_errmsg(db);
      return code;
    }
  }
  // SQLite checks the count before it calls, so orxLob is reached with 3 or 4 arguments only.
  for (const int count : {3, 4}) {
    const int code = sqlite3_create_function_v2(db, "orx_lob", count, SQLITE_UTF8, nullptr, orxLob,
                                                nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
      error = std::string("cannot register orx_lob: ") + sqlite3_errmsg(db);
      return code;
    }
  }
  return SQLITE_OK;
}

}  // namespace orx::sqlite
