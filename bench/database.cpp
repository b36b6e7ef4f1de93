/*
 * Wraps a SQLite connection and turns its result codes into exceptions. Construction opens the
 * database, loads the extension and then fills the table, in that order. The single-statement
 * methods prepare, step once, copy the error text and finalize before they decide whether to
 * throw.
 */
#include "database.h"

#include <random>
#include <stdexcept>

namespace bench {

std::string column(int i) { return "c" + std::to_string(i); }

Database::Database(const std::string& path, int rows) {
  check(sqlite3_open(path.empty() ? ":memory:" : path.c_str(), &db_));
  // SQLite refuses to load extensions by default, so the next call would fail without this.
  sqlite3_enable_load_extension(db_, 1);
  char* error = nullptr;
  if (sqlite3_load_extension(db_, ZOR_EXTENSION, nullptr, &error) != SQLITE_OK) {
    throw std::runtime_error(error != nullptr ? error : "the extension does not load");
  }
  fillTable(rows);
}

Database::~Database() { sqlite3_close(db_); }

void Database::execute(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(text + " in " + sql.substr(0, 200));
  }
}

// A NULL reads as 0, so a sum over no rows returns 0; a query that yields no row at all throws.
double Database::value(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr));
  const int step = sqlite3_step(statement);
  const double result = sqlite3_column_double(statement, 0);
  // Copied before the finalize, since a later SQLite call may overwrite the message.
  const std::string error = sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  if (step != SQLITE_ROW) throw std::runtime_error(error + " in " + sql.substr(0, 200));
  return result;
}

void Database::insertModel(const std::string& name, const std::string& import,
                           const std::string& argument) {
  sqlite3_stmt* statement = nullptr;
  // A function name cannot be a bound parameter, so it is spliced into the text; the name and
  // document are bound and need no quoting.
  check(sqlite3_prepare_v2(db_, ("INSERT INTO models VALUES (?, " + import + "(?))").c_str(), -1,
                           &statement, nullptr));
  sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, argument.c_str(), static_cast<int>(argument.size()),
                    SQLITE_TRANSIENT);
  const int step = sqlite3_step(statement);
  const std::string error = sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE) throw std::runtime_error(error + " importing " + name);
}

void Database::check(int code) {
  if (code != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
}

void Database::fillTable(int rows) {
  std::string columns;
  for (int i = 0; i < kColumns; ++i) columns += (i > 0 ? ", " : "") + column(i) + " REAL";
  execute("CREATE TABLE t(" + columns + "); CREATE TABLE models(name TEXT, image BLOB)");
  std::string placeholders;
  for (int i = 0; i < kColumns; ++i) placeholders += i > 0 ? ", ?" : "?";
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db_, ("INSERT INTO t VALUES (" + placeholders + ")").c_str(), -1,
                           &insert, nullptr));
  // The fixed seed and row-by-row drawing make a shorter table a prefix of a longer one, which the
  // training table relies on.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> uniform(0.0, 100.0);
  // One transaction for all rows; otherwise each insert would commit by itself.
  execute("BEGIN");
  for (int row = 0; row < rows; ++row) {
    for (int i = 0; i < kColumns; ++i) sqlite3_bind_double(insert, i + 1, uniform(random));
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  execute("COMMIT");
  sqlite3_finalize(insert);
}

}  // namespace bench
