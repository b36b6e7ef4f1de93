#include "anacore/messages/catalogue.h"

#include <dlfcn.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <unordered_map>
#include <utility>

#include "anacore/text/numbers.h"

namespace zor {
namespace {

using Catalogue = std::unordered_map<long, std::string>;

// The library may have been loaded by a relative path, so its place is settled at load time,
// before the process can change its working directory.
const auto kLibraryPath = []() noexcept {
  static const char kAnchor = 0;
  std::array<char, PATH_MAX> path{};
  Dl_info library{};
  if (dladdr(&kAnchor, &library) == 0 || realpath(library.dli_fname, path.data()) == nullptr) {
    path[0] = 0;
  }
  return path;
}();

Catalogue readCatalogue() {
  const std::string library = kLibraryPath.data();
  std::ifstream in(library.substr(0, library.rfind('/') + 1) + "zormsg");
  if (!in) return {};
  // Otherwise getline would hide an allocation failure, and half a catalogue would be kept.
  in.exceptions(std::ios::badbit);
  Catalogue catalogue;
  for (std::string line; std::getline(in, line);) {
    const long number = leadingInteger(line);
    if (number != 0) catalogue.emplace(number, line.substr(line.find(' ') + 1));
  }
  return catalogue;
}

std::string fillIn(std::string_view pattern, std::span<const std::string> tokens) {
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (pattern[i] != '%' || next < '1' || next > '9') {
      text += pattern[i];
      continue;
    }
    if (const std::size_t token = next - '1'; token < tokens.size()) text += tokens[token];
    ++i;
  }
  return text;
}

const Catalogue& catalogue() {
  static const Catalogue kCatalogue = readCatalogue();
  return kCatalogue;
}

}  // namespace

std::optional<std::string> catalogueText(long number, std::span<const std::string> tokens) {
  if (const auto entry = catalogue().find(number); entry != catalogue().end()) {
    return fillIn(entry->second, tokens);
  }
  return std::nullopt;
}

bool catalogueTextHasTokens(long number) {
  const auto entry = catalogue().find(number);
  if (entry == catalogue().end()) return false;
  const std::string& pattern = entry->second;
  for (std::size_t at = pattern.find('%'); at != std::string::npos;
       at = pattern.find('%', at + 1)) {
    if (at + 1 < pattern.size() && pattern[at + 1] >= '1' && pattern[at + 1] <= '9') return true;
  }
  return false;
}

std::string messageText(long number, std::span<const std::string> tokens) {
  if (std::optional<std::string> text = catalogueText(number, tokens)) return std::move(*text);
  std::string text = "Message " + std::to_string(number);
  for (const std::string& token : tokens) text.append(" ").append(token);
  return text;
}

}  // namespace zor
