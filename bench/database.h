// One SQLite connection with the extension loaded, the bench's table of numeric rows and a table of
// models. Owned by one thread at a time.
#pragma once

#include <sqlite3.h>

#include <string>

namespace bench {

constexpr int kRows = 200'000;
constexpr int kColumns = 10;

std::string column(int i);

class Database {
 public:
  // Opens `path` (an empty one is a database in memory) and fills its table `t` with `rows` rows
  // that are the same in every database.
  explicit Database(const std::string& path = "", int rows = kRows);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void execute(const std::string& sql);
  // The value of a query of one row and one column.
  double value(const std::string& sql);
  // Adds a model under `name` made by `import` (an SQL import function) from `argument`: a
  // document or a file's path.
  void insertModel(const std::string& name, const std::string& import, const std::string& argument);
  sqlite3* handle() { return db_; }

 private:
  void check(int code);
  void fillTable(int rows);

  sqlite3* db_ = nullptr;
};

}  // namespace bench
