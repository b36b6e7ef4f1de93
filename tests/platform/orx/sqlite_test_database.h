// An in-memory database with the fake functions registered through the binding, and the entries
// that SQLite writes to its log.
#pragma once

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace orx::test {

// A value as text: TEXT as it stands, the others marked "i:", "r:", "b:" or NULL.
using Row = std::vector<std::string>;

struct Rows {
  std::string error;
  std::vector<Row> rows;
};

class TestDatabase {
 public:
  TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  ~TestDatabase();

  sqlite3* get() const { return db_; }
  Rows query(const std::string& sql) const;
  // The single value of a query, or its error.
  std::string value(const std::string& sql) const;
  void execute(const std::string& sql) const;
  // Steps a statement once: the row, or the error.
  Rows step(sqlite3_stmt* statement) const;

 private:
  sqlite3* db_ = nullptr;
};

// The log entries since the last call, as (code, text).
std::vector<std::pair<int, std::string>> takeLog();

}  // namespace orx::test
