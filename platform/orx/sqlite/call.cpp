#include "orx/sqlite/call.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "orx/sqlite/host_states.h"
#include "orx/sqlite/message_words.h"
#include "orx/sqlite/sqlite_api.h"
#include "orx/whole_message.h"

namespace orx::sqlite {
namespace {

constexpr std::int32_t kUtf8 = 1208;
constexpr std::int32_t kUtf16 = 1200;
// How much of a wrong argument an error message shows.
constexpr std::size_t kShownLength = 32;

char* dataOf(sqludf_lob* lob) { return reinterpret_cast<char*>(lob) + offsetof(sqludf_lob, data); }

std::span<const unsigned char> blobOf(sqlite3_value* value) {
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(value));
  return {bytes, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// Text as SQLite gives it; null only when memory ran out.
const char* textOf(sqlite3_value* value, std::size_t& length) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  length = static_cast<std::size_t>(sqlite3_value_bytes(value));
  return text;
}

std::optional<double> parseNumber(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

void copyName(char (&target)[129], std::string_view name) {
  const std::size_t length = std::min(name.size(), sizeof target - 1);
  std::memcpy(target, name.data(), length);
  target[length] = '\0';
}

}  // namespace

Diagnostics::Diagnostics(std::string_view name) {
  message[0] = '\0';
  copyName(functionName, name);
  copyName(specificName, name);
}

sqludf_dbinfo utf8DatabaseInfo() {
  sqludf_dbinfo info{};
  std::memcpy(info.dbname, "main", 5);
  info.sbcs_codepage = kUtf8;
  info.dbcs_codepage = kUtf16;
  info.comp_codepage = kUtf8;
  return info;
}

void raiseError(sqlite3_context* context, std::string_view sqlstate, std::string_view message) {
  std::string text = "SQLSTATE ";
  text.append(sqlstate).append(": ").append(wholeMessage(sqlstate, message));
  sqlite3_result_error(context, text.c_str(), static_cast<int>(text.size()));
}

void logOutcome(std::string_view sqlstate, std::string_view message) {
  std::string text = "SQLSTATE ";
  text.append(sqlstate).append(": ").append(wholeMessage(sqlstate, message));
  sqlite3_log(sqlstate.starts_with("01") ? SQLITE_WARNING : SQLITE_ERROR, "%s", text.c_str());
}

namespace {

// SQLite refuses a value beyond its limit on a value's length, 1,000,000,000 bytes unless the
// application lowers it, with words that name neither the limit nor the length.
bool fitsAValue(sqlite3_context* context, std::size_t length) {
  const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
  if (length <= static_cast<std::size_t>(limit)) return true;
  raiseError(context, kValueTooLong,
             "The result of " + std::to_string(length) + " bytes exceeds SQLite's limit of " +
                 std::to_string(limit) + " bytes on the length of a value (SQLITE_LIMIT_LENGTH).");
  return false;
}

void resultBytes(sqlite3_context* context, const char* data, std::size_t length, ResultType type) {
  if (!fitsAValue(context, length)) return;
  if (type == ResultType::kBlob) {
    return sqlite3_result_blob64(context, data, length, SQLITE_TRANSIENT);
  }
  sqlite3_result_text64(context, data, length, SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

Call::Call(sqlite3_context* context, sqlite3_value** values, CallSite& site)
    : context_(context), values_(values), site_(site) {}

bool Call::isNull(int index) const { return sqlite3_value_type(values_[index]) == SQLITE_NULL; }

bool Call::isText(int index) const {
  const int type = sqlite3_value_type(values_[index]);
  return type == SQLITE_TEXT || type == SQLITE_BLOB;
}

bool Call::isWideInteger(int index) const {
  constexpr sqlite3_int64 kWidestExact = sqlite3_int64{1} << 53;
  sqlite3_value* value = values_[index];
  if (sqlite3_value_type(value) != SQLITE_INTEGER) return false;
  const sqlite3_int64 number = sqlite3_value_int64(value);
  return number > kWidestExact || number < -kWidestExact;
}

void Call::failArgument(int index, std::string_view sqlstate, std::string_view reason) {
  std::string message = "argument " + std::to_string(index + 1) + " of " + site_.function().name;
  raiseError(context_, sqlstate, message.append(reason));
}

bool Call::pointBlob(int index, std::span<const unsigned char> token) {
  const std::optional<CellAddress> address = decodeToken(token);
  if (!address) {
    failArgument(index, kBadLocator, " is no locator made by orx_lob");
    return false;
  }
  std::string error;
  if (!site_.blobs[index].point(sqlite3_context_db_handle(context_), *address, error)) {
    failArgument(index, kBadLocator, ": " + error);
    return false;
  }
  return true;
}

bool Call::locator(int index, int type, LocatorArgument& argument) {
  sqlite3_value* value = values_[index];
  LentArgument& lent = site_.lent[index];
  LargeObject* object = &lent.bytes;
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return true;
    case SQLITE_BLOB: {
      const std::span<const unsigned char> bytes = blobOf(value);
      if (looksLikeToken(bytes)) {
        if (!pointBlob(index, bytes)) return false;
        lent.cell = TableBlobObject(site_.blobs[index].handle());
        object = &lent.cell;
      } else {
        lent.bytes = BorrowedBytes(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      }
      break;
    }
    default: {
      std::size_t length = 0;
      const char* text = textOf(value, length);
      if (text == nullptr) return sqlite3_result_error_nomem(context_), false;
      lent.bytes = BorrowedBytes(std::string_view(text, length));
    }
  }
  argument.locator = lendLocator(lent.locator, type, *object);
  argument.null = SQLUDF_NOT_NULL;
  return true;
}

bool Call::value(int index, ValueArgument& argument) {
  sqlite3_value* value = values_[index];
  LobBuffer& buffer = site_.values[index];
  std::string_view bytes;
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      argument.lob = buffer.reserve(0);
      return true;
    case SQLITE_BLOB: {
      const std::span<const unsigned char> blob = blobOf(value);
      if (looksLikeToken(blob)) {
        if (!pointBlob(index, blob)) return false;
        sqlite3_blob* handle = site_.blobs[index].handle();
        const int length = sqlite3_blob_bytes(handle);
        argument.lob = buffer.reserve(length);
        if (length > 0 && sqlite3_blob_read(handle, dataOf(argument.lob), length, 0) != SQLITE_OK) {
          failArgument(index, kBadLocator, ": the cell cannot be read");
          return false;
        }
        dataOf(argument.lob)[length] = '\0';
        argument.null = SQLUDF_NOT_NULL;
        return true;
      }
      bytes = {reinterpret_cast<const char*>(blob.data()), blob.size()};
      break;
    }
    default: {
      std::size_t length = 0;
      const char* text = textOf(value, length);
      if (text == nullptr) return sqlite3_result_error_nomem(context_), false;
      bytes = {text, length};
    }
  }
  argument.lob = buffer.reserve(bytes.size());
  if (!bytes.empty()) std::memcpy(dataOf(argument.lob), bytes.data(), bytes.size());
  dataOf(argument.lob)[bytes.size()] = '\0';
  argument.null = SQLUDF_NOT_NULL;
  return true;
}

bool Call::text(int index, TextArgument& argument) {
  if (isNull(index)) return true;
  argument.text = reinterpret_cast<const char*>(sqlite3_value_text(values_[index]));
  if (argument.text == nullptr) return sqlite3_result_error_nomem(context_), false;
  argument.null = SQLUDF_NOT_NULL;
  return true;
}

bool Call::number(int index, NumberArgument& argument) {
  sqlite3_value* value = values_[index];
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return true;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      argument.value = sqlite3_value_double(value);
      break;
    case SQLITE_BLOB:
      failArgument(index, kNoNumber, " is a BLOB, not a number");
      return false;
    default: {
      std::size_t length = 0;
      const char* text = textOf(value, length);
      if (text == nullptr) return sqlite3_result_error_nomem(context_), false;
      const std::optional<double> parsed = parseNumber({text, length});
      if (!parsed) {
        const std::string shown(text, std::min(length, kShownLength));
        failArgument(index, kNoNumber, " is no number: '" + shown + "'");
        return false;
      }
      argument.value = *parsed;
    }
  }
  argument.null = SQLUDF_NOT_NULL;
  return true;
}

bool Call::report(const Diagnostics& diagnostics) {
  const char* state = diagnostics.sqlstate;
  // Success, the outcome of nearly every call, is told without measuring the texts.
  const auto filled = [state] {
    return std::none_of(state, state + SQLUDF_SQLSTATE_LEN, [](char c) { return c == '\0'; });
  };
  // The whole text of a message that the buffer cuts, forgotten after a success too.
  std::optional<std::string> whole = takeWholeMessage(diagnostics.message);
  if (state[0] == '0' && state[1] == '0' && filled()) return true;
  const std::string_view sqlstate(state, strnlen(state, SQLUDF_SQLSTATE_LEN));
  const std::string_view message =
      whole
          ? std::string_view(*whole)
          : std::string_view(diagnostics.message, strnlen(diagnostics.message, SQLUDF_MSGTEXT_LEN));
  if (sqlstate.size() == SQLUDF_SQLSTATE_LEN && sqlstate.starts_with("01")) {
    logOutcome(sqlstate, message);
    return true;
  }
  raiseError(context_, sqlstate, message);
  return false;
}

void Call::finish(const Diagnostics& diagnostics, const CharacterResult& result) {
  if (!report(diagnostics)) return;
  if (result.null == SQLUDF_NULL) return sqlite3_result_null(context_);
  const std::size_t length = strnlen(result.text, SQLUDF_CHAR_RESULT_SIZE + 1);
  if (length > SQLUDF_CHAR_RESULT_SIZE) {
    return raiseError(context_, kBadResult,
                      site_.function().name + " handed back a character result without its end");
  }
  resultBytes(context_, result.text, length, ResultType::kText);
}

void Call::finish(const Diagnostics& diagnostics, LocatorResult& result, ResultType type) {
  // Taken before anything else, so that no locator outlives the call, whatever the outcome.
  std::optional<std::string> bytes;
  if (result.locator != nullptr) bytes = takeResult(std::exchange(result.locator, nullptr));
  if (!report(diagnostics)) return;
  if (result.null == SQLUDF_NULL) return sqlite3_result_null(context_);
  if (!bytes) {
    return raiseError(context_, kBadResult,
                      site_.function().name + " handed back no locator of its own");
  }
  resultBytes(context_, bytes->data(), bytes->size(), type);
}

void Call::finish(const Diagnostics& diagnostics, const ValueResult& result, ResultType type) {
  if (!report(diagnostics)) return;
  if (result.null == SQLUDF_NULL) return sqlite3_result_null(context_);
  const long length = result.lob->length;
  if (length < 0 || length > result.size) {
    return raiseError(context_, kBadResult,
                      site_.function().name + " handed back a length of " + std::to_string(length) +
                          " for room of " + std::to_string(result.size));
  }
  resultBytes(context_, dataOf(result.lob), static_cast<std::size_t>(length), type);
}

void Call::finish(const Diagnostics& diagnostics, const ScalarResult<double>& result) {
  if (!report(diagnostics)) return;
  if (result.null == SQLUDF_NULL) return sqlite3_result_null(context_);
  sqlite3_result_double(context_, result.value);
}

void Call::finish(const Diagnostics& diagnostics, const ScalarResult<std::int32_t>& result) {
  if (!report(diagnostics)) return;
  if (result.null == SQLUDF_NULL) return sqlite3_result_null(context_);
  sqlite3_result_int(context_, result.value);
}

}  // namespace orx::sqlite
