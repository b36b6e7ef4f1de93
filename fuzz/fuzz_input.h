// Taking a fuzzer's input apart: a few leading choices, then the rest as texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zor::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // A number below `count` from the next byte, or 0 when there is none.
  unsigned choice(unsigned count) {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<unsigned char>(rest_.front());
    rest_.remove_prefix(1);
    return byte % count;
  }
  // The text up to the next zero byte, which is taken too.
  std::string_view text() {
    const std::size_t end = rest_.find('\0');
    const std::string_view part = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return part;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace zor::fuzz
