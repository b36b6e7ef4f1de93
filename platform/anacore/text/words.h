// Cutting texts apart and looking them up. The views returned borrow from the text given.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zor {

constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The longest start of a UTF-8 text of at most `length` bytes that ends with a whole character.
constexpr std::string_view wholeCharacters(std::string_view text, std::size_t length) {
  if (length >= text.size()) return text;
  // A continuation byte at the cut belongs to a character that begins before it.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return text.substr(0, length);
}

// The runs of characters between white space.
std::vector<std::string_view> words(std::string_view text);

// The pieces between separators, empty ones included. The empty text has no pieces.
std::vector<std::string_view> split(std::string_view text, char separator);

// The next line of a stream, as std::getline reads it. A stream takes whatever is thrown while it
// reads for a failure of its own, so memory that runs out while getline grows a line would pass
// for the end of the input; here the line grows outside the stream, and std::bad_alloc goes on.
bool readLine(std::istream& in, std::string& line);

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>()(text);
  }
};

// A map from texts that can be searched with a string_view, without allocating.
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

}  // namespace zor
