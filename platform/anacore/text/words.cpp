#include "anacore/text/words.h"

#include <algorithm>

namespace zor {

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  for (text = trim(text); !text.empty(); text = trim(text.substr(found.back().size()))) {
    found.emplace_back(text.begin(), std::find_if(text.begin(), text.end(), isSpace));
  }
  return found;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  for (std::size_t end = 0; (end = text.find(separator)) != std::string_view::npos;) {
    pieces.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  pieces.push_back(text);
  return pieces;
}

bool readLine(std::istream& in, std::string& line) {
  line.clear();
  bool read = false;
  for (char c = 0; in.get(c);) {
    read = true;
    if (c == '\n') return true;
    line.push_back(c);
  }
  // The last line has no line end: like getline, keep the end of the input but not the failure.
  if (read) in.clear(in.rdstate() & ~std::ios::failbit);
  return read;
}

}  // namespace zor
