/*
 * Gives a test its own in-memory SQLite database with the fake functions registered, and collects
 * what SQLite logs. The first TestDatabase triggers a setup shared by the whole process, which
 * installs the log callback and hands SQLite's routines to the binding; registering the functions
 * on a connection comes after that. Statements are stepped row by row into text. The log is one
 * mutex-guarded list for all connections, emptied by takeLog.
 */
#include "platform/orx/sqlite_test_database.h"

#include <gtest/gtest.h>

#include <mutex>

#include "orx/sqlite/sql_functions.h"
#include "platform/orx/fake_functions.h"

namespace orx::test {
namespace {

std::mutex logMutex;
std::vector<std::pair<int, std::string>> logEntries;

void logEntry(void*, int code, const char* text) {
  const std::lock_guard lock(logMutex);
  logEntries.emplace_back(code, text);
}

// The binding calls SQLite through the routines that a host hands to an extension; a test gets
// them the way an extension does.
int takeApi(sqlite3*, char**, const sqlite3_api_routines* api) {
  sqlite::useApi(api);
  return SQLITE_OK;
}

// Runs once per process, through the static's initialization. sqlite3_config is refused while the
// library is initialized, hence the shutdown before it, and no connection may be open at that
// point.
void prepareSqlite() {
  static const bool prepared = [] {
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_LOG, logEntry, nullptr);
    sqlite3_initialize();
    const auto entry = reinterpret_cast<void (*)()>(takeApi);
    sqlite3_auto_extension(entry);
    // Opening a connection is what makes SQLite call takeApi. The entry is cancelled afterwards so
    // that later databases do not run it again.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_close(db);
    sqlite3_cancel_auto_extension(entry);
    return true;
  }();
  (void)prepared;
}

std::string shown(sqlite3_stmt* statement, int column) {
  // Asked first: reading the text changes the type.
  const int type = sqlite3_column_type(statement, column);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  // Asked after the conversion to text, the byte count is the UTF-8 length, and zero bytes inside
  // a value are kept. An integer 5 becomes "i:5", while the text '5' stays "5".
  std::string value =
      text == nullptr ? "" : std::string(text, sqlite3_column_bytes(statement, column));
  switch (type) {
    case SQLITE_NULL:
      return "NULL";
    case SQLITE_INTEGER:
      return "i:" + value;
    case SQLITE_FLOAT:
      return "r:" + value;
    case SQLITE_BLOB:
      return "b:" + value;
    default:
      return value;
  }
}

}  // namespace

TestDatabase::TestDatabase() {
  prepareSqlite();
  EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
  std::string error;
  EXPECT_EQ(sqlite::registerFunctions(db_, fakeFunctions(), error), SQLITE_OK) << error;
}

// Closing fails with SQLITE_BUSY while a statement is not finalized, so a test that leaks one is
// reported here.
TestDatabase::~TestDatabase() { EXPECT_EQ(sqlite3_close(db_), SQLITE_OK); }

Rows TestDatabase::step(sqlite3_stmt* statement) const {
  Rows result;
  const int code = sqlite3_step(statement);
  if (code == SQLITE_ROW) {
    Row row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) row.push_back(shown(statement, i));
    result.rows.push_back(std::move(row));
  } else if (code != SQLITE_DONE) {
    result.error = sqlite3_errmsg(db_);
  }
  return result;
}

Rows TestDatabase::query(const std::string& sql) const {
  sqlite3_stmt* statement = nullptr;
  Rows result;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    result.error = sqlite3_errmsg(db_);
    return result;
  }
  for (;;) {
    Rows next = step(statement);
    if (!next.error.empty()) result.error = next.error;
    // No row means the end or a failure; rows read before a failure stay in the result beside its
    // error.
    if (next.rows.empty()) break;
    result.rows.push_back(std::move(next.rows.front()));
  }
  sqlite3_finalize(statement);
  return result;
}

std::string TestDatabase::value(const std::string& sql) const {
  const Rows result = query(sql);
  if (!result.error.empty()) return result.error;
  if (result.rows.size() != 1 || result.rows[0].size() != 1) return "<not one value>";
  return result.rows[0][0];
}

void TestDatabase::execute(const std::string& sql) const {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error != nullptr ? error : "");
  sqlite3_free(error);
}

std::vector<std::pair<int, std::string>> takeLog() {
  const std::lock_guard lock(logMutex);
  return std::exchange(logEntries, {});
}

}  // namespace orx::test
