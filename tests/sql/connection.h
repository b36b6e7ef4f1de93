// A connection of its own to an in-memory database that has loaded orx_sqlite, for the tests that
// drive the built libraries through SQLite.
#pragma once

#include <sqlite3.h>

#include <string>

namespace zor::test {

// A text as an SQL string literal.
inline std::string quoted(const std::string& text) {
  std::string literal = "'";
  for (const char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return literal + "'";
}

class Connection {
 public:
  Connection() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) return;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
    char* error = nullptr;
    if (sqlite3_load_extension(db_, ZOR_ORX_SQLITE, nullptr, &error) != SQLITE_OK) {
      loadError_ = error != nullptr ? error : "no message";
    }
    sqlite3_free(error);
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& loadError() const { return loadError_; }

  // Runs the statements and gives every row they return, one line each, or the error.
  std::string run(const std::string& sql) {
    std::string printed;
    char* error = nullptr;
    const int status = sqlite3_exec(
        db_, sql.c_str(),
        [](void* out, int columns, char** values, char**) {
          auto& text = *static_cast<std::string*>(out);
          for (int i = 0; i < columns; ++i) {
            text += i == 0 ? "" : "|";
            text += values[i] != nullptr ? values[i] : "NULL";
          }
          text += '\n';
          return 0;
        },
        &printed, &error);
    if (status != SQLITE_OK) printed += std::string("error: ") + (error ? error : "?") + '\n';
    sqlite3_free(error);
    return printed;
  }

 private:
  sqlite3* db_ = nullptr;
  std::string loadError_;
};

}  // namespace zor::test
