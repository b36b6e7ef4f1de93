// How the binding reports: an error fails the statement with "SQLSTATE <five characters>:
// <message>", a warning goes to the SQLite log and the result stands. These are the SQLSTATE values
// that the binding raises itself, besides those of the functions it calls.
#pragma once

#include <sqlite3.h>

#include <string_view>

namespace orx::sqlite {

// A text given for a numeric argument is no number.
inline constexpr std::string_view kNoNumber = "22018";
// An `orx_lob` token is malformed, or the cell that it names cannot be read.
inline constexpr std::string_view kBadLocator = "0F001";
// A function handed back what it may not: no locator of its own, a length beyond its buffer, a
// character result without its terminating zero.
inline constexpr std::string_view kBadResult = "58004";
// A result longer than SQLite holds in a value: the SQLSTATE of a result beyond its room.
inline constexpr std::string_view kValueTooLong = "38921";

void raiseError(sqlite3_context* context, std::string_view sqlstate, std::string_view message);
// The log entry of a warning, or of an error that no statement can fail with any more.
void logOutcome(std::string_view sqlstate, std::string_view message);

}  // namespace orx::sqlite
