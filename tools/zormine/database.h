// A connection to the SQLite database that a run reads from and writes to, and its statements.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zor::tool {

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// A name as an SQL identifier.
std::string quoteIdentifier(std::string_view name);

class Database {
 public:
  // Opens an existing database and begins a transaction, so that every pass sees the same rows and
  // nothing written stays without a commit. Nothing, after a message, when that fails.
  static std::optional<Database> open(const std::string& path, bool forWriting);

  // Null and false stand for failure; lastError tells why.
  Statement prepare(const std::string& sql) const;
  bool execute(const std::string& sql) const;
  std::string lastError() const { return sqlite3_errmsg(connection_.get()); }

 private:
  struct Close {
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
  };

  std::unique_ptr<sqlite3, Close> connection_;
};

}  // namespace zor::tool
