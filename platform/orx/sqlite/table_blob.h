// Locators over table cells: `orx_lob(table, column, rowid)` names a cell, and a function that
// takes a locator reads the cell through an SQLite blob handle, as far as it reads and no further.
//
// The token that `orx_lob` returns is a small BLOB: eight bytes of mark, the rowid, then the
// schema, table and column names, each with a zero byte. It holds names, never pointers, so a
// forged token can at worst name a cell of the same connection; names are given to SQLite as names
// and never become SQL text. A token that is malformed, or names a cell that is gone, is an error.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orx/large_object.h"

namespace orx::sqlite {

// Each name is followed by a zero byte, as SQLite takes names; the views keep their lengths for
// the comparisons made on every row.
struct CellAddress {
  std::string_view schema;
  std::string_view table;
  std::string_view column;
  sqlite3_int64 rowid;
};

// The token of a cell, written over `token`, which keeps its room.
void encodeToken(std::string_view schema, std::string_view table, std::string_view column,
                 sqlite3_int64 rowid, std::string& token);
// Whether the bytes carry the mark of a token, well formed or not.
bool looksLikeToken(std::span<const unsigned char> bytes);
// The address in a well-formed token; it points into `bytes`.
std::optional<CellAddress> decodeToken(std::span<const unsigned char> bytes);

// A blob handle kept by one argument of one call site. Pointing it at another row of the same
// column reopens it, which costs a seek, whatever the size of the cell.
class TableBlob {
 public:
  TableBlob() = default;
  TableBlob(const TableBlob&) = delete;
  TableBlob& operator=(const TableBlob&) = delete;
  ~TableBlob() { close(); }

  // Points the handle at the cell, as it is now. False with SQLite's reason when that fails.
  bool point(sqlite3* db, const CellAddress& address, std::string& error);
  sqlite3_blob* handle() const { return handle_; }
  void close();

 private:
  // Whether the handle still reads its row: not when the row has changed since it was opened.
  bool isCurrent() const;

  sqlite3_blob* handle_ = nullptr;
  std::string schema_, table_, column_;
  sqlite3_int64 rowid_ = 0;
};

// What a locator over a table cell reads. Borrows the handle for one call.
class TableBlobObject final : public LargeObject {
 public:
  explicit TableBlobObject(sqlite3_blob* handle) : handle_(handle) {}

  int length(long& length) override;
  int read(long offset, std::span<unsigned char> buffer, long& copied) override;

 private:
  sqlite3_blob* handle_;
};

// The SQL function orx_lob([schema,] table, column, rowid).
void orxLob(sqlite3_context* context, int count, sqlite3_value** values);

}  // namespace orx::sqlite
