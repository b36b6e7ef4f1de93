#include "orx/sqlite/message_words.h"

#include <charconv>
#include <optional>
#include <vector>

#include "anacore/messages/catalogue.h"

namespace orx::sqlite {
namespace {

constexpr std::size_t kTokenCount = 5;

// The position of a token, 1 to 5, as a marker writes it; 0 for any other character.
std::size_t positionOf(char c) {
  return c >= '1' && c < static_cast<char>('1' + kTokenCount) ? c - '0' : 0;
}

// Where the marker " %k=" of a later token starts in `text`, from `from` on: a blank, a percent
// sign, a position and an equals sign. A token may hold blanks, percent signs and equals signs
// itself, but not that.
std::size_t nextMarker(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find(" %", from); at != std::string_view::npos;
       at = text.find(" %", at + 1)) {
    if (at + 3 < text.size() && positionOf(text[at + 2]) != 0 && text[at + 3] == '=') return at;
  }
  return std::string_view::npos;
}

struct EngineMessage {
  long number = 0;
  std::vector<std::string> tokens;
};

// "E" or "W", the number and a blank, then "%k=<token> " for each token in order of k. The
// message may be cut anywhere in its last token.
std::optional<EngineMessage> parse(std::string_view message) {
  if (message.size() < 3 || (message[0] != 'E' && message[0] != 'W')) return std::nullopt;
  EngineMessage parsed;
  const char* end = message.data() + message.size();
  const auto [afterNumber, error] = std::from_chars(message.data() + 1, end, parsed.number);
  if (error != std::errc() || afterNumber == end || *afterNumber != ' ' || parsed.number <= 0) {
    return std::nullopt;
  }
  std::string_view rest = message.substr(afterNumber + 1 - message.data());
  parsed.tokens.resize(kTokenCount);
  std::size_t last = 0;
  while (!rest.empty()) {
    // Positions rise from token to token.
    const std::size_t position = rest.size() >= 3 ? positionOf(rest[1]) : 0;
    if (rest[0] != '%' || position <= last || rest[2] != '=') return std::nullopt;
    last = position;
    const std::size_t marker = nextMarker(rest, 3);
    std::string_view token =
        rest.substr(3, marker == std::string_view::npos ? rest.npos : marker - 3);
    if (marker == std::string_view::npos) {
      if (token.ends_with(' ')) token.remove_suffix(1);
      rest = {};
    } else {
      rest.remove_prefix(marker + 1);
    }
    parsed.tokens[position - 1] = std::string(token);
  }
  return parsed;
}

}  // namespace

std::string withWords(std::string_view message) {
  std::string text(message);
  const std::optional<EngineMessage> parsed = parse(message);
  if (!parsed) return text;
  const std::optional<std::string> words = zor::catalogueText(parsed->number, parsed->tokens);
  if (!words) return text;
  if (!text.ends_with(' ')) text += ' ';
  return text.append(*words);
}

std::string wholeMessage(std::string_view sqlstate, std::string_view message) {
  long number = 0;
  const auto [end, error] =
      std::from_chars(sqlstate.data(), sqlstate.data() + sqlstate.size(), number);
  if (error != std::errc() || end != sqlstate.data() + sqlstate.size() || number <= 0 ||
      zor::catalogueTextHasTokens(number)) {
    return withWords(message);
  }
  std::optional<std::string> whole = zor::catalogueText(number);
  if (!whole || whole->size() <= message.size() || !whole->starts_with(message)) {
    return withWords(message);
  }
  return std::move(*whole);
}

}  // namespace orx::sqlite
