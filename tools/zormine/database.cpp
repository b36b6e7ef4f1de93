/*
 * Begins a transaction on each connection it opens, so later statements take effect together at a
 * COMMIT, and closing the connection without one rolls them back.
 */
#include "zormine/database.h"

#include "anacore/messages/message_service.h"
#include "zormine/messages.h"

namespace zor::tool {
namespace {

constexpr int kBusyTimeoutMilliseconds = 5000;

}  // namespace

std::string quoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  // Doubles each inner quote: a"b becomes "a""b".
  for (const char c : name) quoted.append(c == '"' ? 2 : 1, c);
  return quoted + '"';
}

std::optional<Database> Database::open(const std::string& path, bool forWriting) {
  sqlite3* connection = nullptr;
  const int access = forWriting ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  const int code =
      sqlite3_open_v2(path.c_str(), &connection, access | SQLITE_OPEN_NOMUTEX, nullptr);
  Database database;
  // Owned before the code is checked: a failed open usually still yields a connection, which must
  // be closed and holds the text that lastError reads.
  database.connection_.reset(connection);
  if (code == SQLITE_OK) {
    sqlite3_busy_timeout(connection, kBusyTimeoutMilliseconds);
    // IMMEDIATE takes the write lock now, so a database locked by another writer fails here, not
    // midway.
    if (database.execute(forWriting ? "BEGIN IMMEDIATE" : "BEGIN")) return database;
  }
  miningError(msg::kDatabaseNotOpened, path, database.lastError());
  return std::nullopt;
}

Statement Database::prepare(const std::string& sql) const {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(connection_.get(), sql.c_str(), -1, &statement, nullptr);
  return Statement(statement);
}

bool Database::execute(const std::string& sql) const {
  return sqlite3_exec(connection_.get(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace zor::tool
