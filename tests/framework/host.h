// A host for tests of the exported functions: it calls them as the database does, with locators
// over the test's bytes, a scratchpad per statement and the database code page 1208.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orx/large_object.h"
#include "orx/udf_signatures.h"

namespace zor::test {

// What a call left in its output arguments.
struct CallOutcome {
  std::string sqlstate;
  std::string message;
  std::optional<std::string> result;  // Nothing for a null result.
};

// Calls with the SQLSTATE and message buffers and the database information of the host.
class HostCallBuffers {
 public:
  explicit HostCallBuffers(std::int32_t codePage = 1208);

  char sqlstate[SQLUDF_SQLSTATE_LEN + 1];
  char message[SQLUDF_MSGTEXT_LEN + 1];
  sqludf_dbinfo dbinfo{};

  CallOutcome outcome(std::optional<std::string> result) const {
    return {sqlstate, message, result};
  }
};

// A character result up to its terminating zero.
inline std::string untilZero(const std::string& buffer) {
  return buffer.substr(0, buffer.find('\0'));
}

// An input locator over bytes that the caller keeps.
inline orx::LocatorPtr viewOf(std::string_view bytes, int type = SQLUDF_BLOB_LOCATOR) {
  return orx::makeLocator(type, std::make_unique<orx::BorrowedBytes>(bytes));
}

// A large object whose every operation fails with the same code of the host.
class FailingObject final : public orx::LargeObject {
 public:
  explicit FailingObject(int code) : code_(code) {}
  int length(long&) override { return code_; }
  int read(long, std::span<unsigned char>, long&) override { return code_; }
  int append(std::span<const unsigned char>, long&) override { return code_; }

 private:
  int code_;
};

inline orx::LocatorPtr failingLocator(int code) {
  return orx::makeLocator(SQLUDF_BLOB_LOCATOR, std::make_unique<FailingObject>(code));
}

// A large object given as a value.
class LobValue {
 public:
  explicit LobValue(std::string_view bytes);
  // An empty result value with room for `size` bytes.
  static LobValue withRoom(std::size_t size);
  sqludf_lob* get() { return reinterpret_cast<sqludf_lob*>(storage_.data()); }
  std::string bytes() const;

 private:
  LobValue() = default;
  std::vector<std::int32_t> storage_;
};

// One apply statement of one of the apply functions.
class ApplyStatement {
 public:
  ApplyStatement(orx::ApplyLocatorUdf* apply, std::int32_t codePage = 1208)
      : apply_(apply), buffers_(codePage) {}
  ApplyStatement(const ApplyStatement&) = delete;
  ApplyStatement& operator=(const ApplyStatement&) = delete;
  // A statement that ends gets its final call, as from the database.
  ~ApplyStatement() {
    if (!finished_) finish();
  }

  // The call type is first until a row has been applied, then normal.
  CallOutcome row(std::optional<std::string_view> model, std::optional<std::string_view> record);
  CallOutcome call(std::optional<std::string_view> model, std::optional<std::string_view> record,
                   int callType);
  CallOutcome finish();

 private:
  orx::ApplyLocatorUdf* apply_;
  HostCallBuffers buffers_;
  sqludf_scratchpad scratchpad_{};
  bool started_ = false;
  bool finished_ = false;
};

// The image that an import function makes of a document.
std::string importedImage(orx::ImportModelLocatorUdf* import, std::string_view document);

}  // namespace zor::test
