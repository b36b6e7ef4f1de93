// A large object given as a value, as the host hands one over: its length, then its bytes, and not
// a byte more, so that a read past them is caught.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "orx/sqludf.h"

namespace zor::fuzz {

class Lob {
 public:
  explicit Lob(std::string_view bytes) : Lob(bytes, bytes.size()) {}
  // A result's value, with room for `room` bytes.
  static Lob withRoom(std::size_t room) { return Lob({}, room); }

  sqludf_lob* get() { return reinterpret_cast<sqludf_lob*>(storage_.data()); }

 private:
  Lob(std::string_view bytes, std::size_t room) : storage_(offsetof(sqludf_lob, data) + room) {
    const auto length = static_cast<std::int32_t>(room);
    std::memcpy(storage_.data(), &length, sizeof length);
    const std::size_t given = std::min(bytes.size(), room);
    std::copy_n(bytes.begin(), given, storage_.begin() + offsetof(sqludf_lob, data));
  }

  std::vector<char> storage_;
};

}  // namespace zor::fuzz
