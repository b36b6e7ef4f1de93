#include "orx/sqlite/table_blob.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "orx/sqlite/host_states.h"
#include "orx/sqlite/sqlite_api.h"

namespace orx::sqlite {
namespace {

constexpr unsigned char kMark[8] = {0x00, 'o', 'r', 'x', 'l', 'o', 'b', 0x01};
constexpr std::size_t kRowidOffset = sizeof kMark;
constexpr std::size_t kNamesOffset = kRowidOffset + sizeof(sqlite3_int64);

constexpr int kMisuse = -1;
constexpr int kHostFailure = -3;

// The next zero-terminated, non-empty name from `at`, or an empty one.
std::string_view takeName(std::span<const unsigned char> bytes, std::size_t& at) {
  const auto* start = bytes.data() + at;
  const auto* end = static_cast<const unsigned char*>(std::memchr(start, 0, bytes.size() - at));
  if (end == nullptr || end == start) return {};
  const auto length = static_cast<std::size_t>(end - start);
  at += length + 1;
  return {reinterpret_cast<const char*>(start), length};
}

// What orx_lob keeps from row to row: the handle, and the room of the token.
struct KeptCell {
  TableBlob blob;
  std::string token;
};

std::string_view textOf(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {text == nullptr ? "" : text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

}  // namespace

void encodeToken(std::string_view schema, std::string_view table, std::string_view column,
                 sqlite3_int64 rowid, std::string& token) {
  // Written in place, as orx_lob makes a token for every row.
  token.resize(kNamesOffset + schema.size() + table.size() + column.size() + 3);
  char* at = token.data();
  std::memcpy(at, kMark, sizeof kMark);
  std::memcpy(at + kRowidOffset, &rowid, sizeof rowid);
  at += kNamesOffset;
  for (const std::string_view name : {schema, table, column}) {
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '\0';
  }
}

bool looksLikeToken(std::span<const unsigned char> bytes) {
  return bytes.size() >= sizeof kMark && std::memcmp(bytes.data(), kMark, sizeof kMark) == 0;
}

std::optional<CellAddress> decodeToken(std::span<const unsigned char> bytes) {
  if (!looksLikeToken(bytes) || bytes.size() < kNamesOffset) return std::nullopt;
  CellAddress address{};
  std::memcpy(&address.rowid, bytes.data() + kRowidOffset, sizeof address.rowid);
  std::size_t at = kNamesOffset;
  address.schema = takeName(bytes, at);
  if (!address.schema.empty()) address.table = takeName(bytes, at);
  if (!address.table.empty()) address.column = takeName(bytes, at);
  if (address.column.empty() || at != bytes.size()) return std::nullopt;
  return address;
}

bool TableBlob::point(sqlite3* db, const CellAddress& address, std::string& error) {
  const bool sameColumn = handle_ != nullptr && schema_ == address.schema &&
                          table_ == address.table && column_ == address.column;
  // The handle of the row before still reads the cell as it is, unless the row has changed since,
  // which expires the handle: one byte read tells, and spares the seek of reopening.
  if (sameColumn && rowid_ == address.rowid && isCurrent()) return true;
  // Reopening keeps the handle's statement and only seeks; it also sees a cell changed since.
  if (sameColumn && sqlite3_blob_reopen(handle_, address.rowid) == SQLITE_OK) {
    rowid_ = address.rowid;
    return true;
  }
  close();
  if (sqlite3_blob_open(db, address.schema.data(), address.table.data(), address.column.data(),
                        address.rowid, 0, &handle_) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    close();
    return false;
  }
  schema_ = address.schema;
  table_ = address.table;
  column_ = address.column;
  rowid_ = address.rowid;
  return true;
}

bool TableBlob::isCurrent() const {
  unsigned char probe = 0;
  return sqlite3_blob_bytes(handle_) > 0 && sqlite3_blob_read(handle_, &probe, 1, 0) == SQLITE_OK;
}

void TableBlob::close() {
  if (handle_ != nullptr) sqlite3_blob_close(handle_);
  handle_ = nullptr;
}

int TableBlobObject::length(long& length) {
  length = sqlite3_blob_bytes(handle_);
  return 0;
}

int TableBlobObject::read(long offset, std::span<unsigned char> buffer, long& copied) {
  const long size = sqlite3_blob_bytes(handle_);
  if (offset < 0 || offset > size) return kMisuse;
  const long count = std::min(static_cast<long>(buffer.size()), size - offset);
  if (count > 0 && sqlite3_blob_read(handle_, buffer.data(), static_cast<int>(count),
                                     static_cast<int>(offset)) != SQLITE_OK) {
    return kHostFailure;
  }
  copied = count;
  return 0;
}

void orxLob(sqlite3_context* context, int count, sqlite3_value** values) {
  for (int i = 0; i < count; ++i) {
    if (sqlite3_value_type(values[i]) == SQLITE_NULL) return sqlite3_result_null(context);
  }
  sqlite3_value* const rowid = values[count - 1];
  if (sqlite3_value_numeric_type(rowid) != SQLITE_INTEGER) {
    return raiseError(context, kBadLocator, "orx_lob: the rowid is no integer");
  }
  // SQLite's texts end in a zero, so the names serve as they are.
  const std::string_view schema = count == 4 ? textOf(values[0]) : "main";
  const std::string_view table = textOf(values[count - 3]);
  const std::string_view column = textOf(values[count - 2]);
  for (const std::string_view name : {schema, table, column}) {
    if (name.find('\0') != std::string_view::npos) {
      return raiseError(context, kBadLocator, "orx_lob: a name holds a zero character");
    }
  }
  // The cell is opened here so that a wrong name or row is reported where it was given. The handle
  // is kept with the call's first argument, which SQLite keeps from row to row while it does not
  // change, so that a later row only seeks.
  auto* kept = static_cast<KeptCell*>(sqlite3_get_auxdata(context, 0));
  if (kept == nullptr) {
    kept = new (std::nothrow) KeptCell();
    if (kept == nullptr) return sqlite3_result_error_nomem(context);
    sqlite3_set_auxdata(context, 0, kept, [](void* cell) { delete static_cast<KeptCell*>(cell); });
    // SQLite frees the data at once when it cannot keep it; then the handle serves this row only.
    if (sqlite3_get_auxdata(context, 0) != kept) kept = nullptr;
  }
  std::optional<KeptCell> once;
  KeptCell& cell = kept != nullptr ? *kept : once.emplace();
  std::string error;
  if (!cell.blob.point(sqlite3_context_db_handle(context),
                       {schema, table, column, sqlite3_value_int64(rowid)}, error)) {
    return raiseError(context, kBadLocator, "orx_lob: " + error);
  }
  encodeToken(schema, table, column, sqlite3_value_int64(rowid), cell.token);
  sqlite3_result_blob64(context, cell.token.data(), cell.token.size(), SQLITE_TRANSIENT);
}

}  // namespace orx::sqlite
