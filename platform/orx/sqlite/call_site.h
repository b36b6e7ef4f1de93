// What one place in a statement keeps between its calls: the scratchpad and call type of an apply
// function, the buffers of results and values, the blob handles of its `orx_lob` arguments, and the
// locators that it lends to its calls.
//
// SQLite drops the auxiliary data of a call after each row unless its argument is constant, but
// keeps data under a negative index for the whole statement, sharing it between every place of the
// statement. The binding keeps one map there, from each place's context to its call site, and
// SQLite destroys it when the statement finishes, fails, is interrupted, reset or finalized: that
// is when each apply function gets its final call. One statement runs on one thread at a time.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "orx/sqlite/sql_functions.h"
#include "orx/sqlite/table_blob.h"
#include "orx/sqludf.h"

namespace orx::sqlite {

// A registered function as SQLite holds it.
struct BoundFunction {
  std::string name;
  Shape shape;
  void* function;
  void* textFunction;
  unsigned flags;
};

// The arguments that every function takes after its own.
struct Diagnostics {
  explicit Diagnostics(std::string_view name);

  // Each is a zero-terminated text; the bytes after the zero are left as they are, since a call
  // is made for every function of every row.
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1] = "00000";
  char functionName[129];
  char specificName[129];
  char message[SQLUDF_MSGTEXT_LEN + 1];

  // Ready for another call: success and no message. The names stay as they were made, since no
  // function writes them.
  void reset() {
    std::memcpy(sqlstate, "00000", sizeof sqlstate);
    message[0] = '\0';
  }
};

// A large-object value with room for its bytes and a zero after them, kept for reuse.
class LobBuffer {
 public:
  // The buffer with its length field set to `size`.
  sqludf_lob* reserve(std::size_t size);

 private:
  std::unique_ptr<std::byte[]> storage_;
  std::size_t capacity_ = 0;
};

// What a locator argument lends to each call: the locator and the objects that it may stand for.
struct LentArgument {
  sqludf_locator locator;
  BorrowedBytes bytes;
  TableBlobObject cell{nullptr};
};

class CallSite {
 public:
  static constexpr std::size_t kMaxArguments = 3;

  explicit CallSite(const BoundFunction& function);
  CallSite(const CallSite&) = delete;
  CallSite& operator=(const CallSite&) = delete;
  // Makes the final call of an apply function whose first call went out.
  ~CallSite();

  const BoundFunction& function() const { return function_; }
  // The diagnostics of a call, reset for it: made once, as a site is called for every row.
  Diagnostics& diagnostics() {
    diagnostics_.reset();
    return diagnostics_;
  }
  // Room for a character result and its terminating zero.
  char* characterResult();

  // Set once a call with both the model and the record has gone out as the first call.
  bool firstCallMade = false;
  sqludf_scratchpad scratchpad{};
  std::array<TableBlob, kMaxArguments> blobs;
  std::array<LentArgument, kMaxArguments> lent;
  std::array<LobBuffer, kMaxArguments> values;
  LobBuffer result;

 private:
  const BoundFunction& function_;
  Diagnostics diagnostics_;
  std::unique_ptr<char[]> characters_;
};

// The call site of this call, kept by its statement; null where no statement can keep it.
CallSite* statementSite(sqlite3_context* context, const BoundFunction& function);

// Defined with the shapes.
void makeFinalCall(CallSite& site);

}  // namespace orx::sqlite
