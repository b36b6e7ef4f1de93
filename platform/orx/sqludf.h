// The host's function runtime as the libraries see it: the argument structures of a call, the
// registered sizes of results, and the large-object functions behind locators.
//
// A function is called with its arguments in the host's parameter style: the SQL arguments, the
// result, a null indicator for each of them (-1 null, 0 not null), a five-character SQLSTATE, the
// function name, the specific name, a message buffer of 70 characters, and then, where the function
// is registered with them, a scratchpad, the call type and the database information. Each buffer
// has room for its terminating zero.
//
// A locator stands for a large object that the host keeps. Input locators are valid for the call;
// a locator that a function creates becomes the host's when the function hands it back as its
// result, and is freed by the function only when it fails. Locators are used by one thread at a
// time. Every large-object function returns 0 or a negative code: -1 and -4 misuse, -2 a locator
// that is not known, -3 a failure of the host itself.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

enum : int {
  SQLUDF_FIRST_CALL = -1,
  SQLUDF_NORMAL_CALL = 0,
  SQLUDF_FINAL_CALL = 1,
};

enum : int {
  SQLUDF_BLOB_LOCATOR = 404,
  SQLUDF_CLOB_LOCATOR = 408,
};

enum : std::int16_t {
  SQLUDF_NULL = -1,
  SQLUDF_NOT_NULL = 0,
};

// The lengths of the SQLSTATE and the message, without their terminating zero.
inline constexpr std::size_t SQLUDF_SQLSTATE_LEN = 5;
inline constexpr std::size_t SQLUDF_MSGTEXT_LEN = 70;

// The sizes with which the host registers results. A function never writes more than this; a
// character result has room for one more byte, its terminating zero.
inline constexpr long SQLUDF_CHAR_RESULT_SIZE = 32672;
// Large objects handed back as values: a model image, and a record or a result text.
inline constexpr long SQLUDF_IMAGE_VALUE_SIZE = 64L << 20;
inline constexpr long SQLUDF_TEXT_VALUE_SIZE = 1L << 20;

inline constexpr std::size_t SQLUDF_SCRATCHPAD_LEN = 256;

// A large object given or returned as a value. For a result, `length` holds the registered size
// when the function is called, and the function sets it to the length written.
struct sqludf_lob {
  std::int32_t length;
  char data[1];  // In truth `length` bytes, or the registered size of a result.
};

// Kept by the host for one statement and one place in it, zero-filled before the first call.
struct sqludf_scratchpad {
  std::int32_t length;
  alignas(std::max_align_t) char data[SQLUDF_SCRATCHPAD_LEN];
};

struct sqludf_dbinfo {
  char dbname[129];
  // The database's code pages: single-byte, double-byte and composite (0 when there is none).
  std::int32_t sbcs_codepage;
  std::int32_t dbcs_codepage;
  std::int32_t comp_codepage;
};

struct sqludf_locator;

int sqludf_length(sqludf_locator* locator, long* length);
// Copies up to `length` bytes from `start` (1 = the first byte) and says how many it copied.
int sqludf_substr(sqludf_locator* locator, long start, long length, unsigned char* buffer,
                  long* copied);
// Creates an empty large object of a SQLUDF_…_LOCATOR type.
int sqludf_create_locator(int type, sqludf_locator** locator);
int sqludf_append(sqludf_locator* locator, const unsigned char* buffer, long length,
                  long* newLength);
int sqludf_free_locator(sqludf_locator* locator);

// The whole of a message text that the SQLUDF_MSGTEXT_LEN characters of the call's `message`
// buffer cut, which that buffer holds the start of. A host that can show more shows it instead.
void sqludf_whole_message(const char* message, const char* text, long length);

}  // extern "C"
