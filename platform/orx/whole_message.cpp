#include "orx/whole_message.h"

#include <cstring>
#include <string_view>

#include "orx/sqludf.h"

namespace orx {
namespace {

struct WholeMessage {
  const char* buffer = nullptr;
  std::string text;
};

thread_local WholeMessage handed;

// The word that opens an engine's message, its letter, its number and the space after them
// ("E8641 "), or nothing where the text does not open so.
std::string_view engineNumber(std::string_view text) {
  if (text.size() < 3 || (text[0] != 'E' && text[0] != 'W')) return {};
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos || space < 2) return {};
  for (std::size_t i = 1; i < space; ++i) {
    if (text[i] < '0' || text[i] > '9') return {};
  }
  return text.substr(0, space + 1);
}

}  // namespace

std::optional<std::string> takeWholeMessage(const char* message) {
  if (handed.buffer == nullptr) return std::nullopt;
  WholeMessage whole = std::move(handed);
  handed = WholeMessage();
  if (whole.buffer != message) return std::nullopt;
  const std::string_view start(message, strnlen(message, SQLUDF_MSGTEXT_LEN));
  // An engine's message cuts its tokens in the middle, so only its number is the same.
  const std::string_view number = engineNumber(start);
  const bool same =
      whole.text.starts_with(start) || (!number.empty() && whole.text.starts_with(number));
  if (!same) return std::nullopt;
  return std::move(whole.text);
}

}  // namespace orx

extern "C" void sqludf_whole_message(const char* message, const char* text, long length) {
  if (message == nullptr || text == nullptr || length < 0) return;
  orx::handed.buffer = message;
  orx::handed.text.assign(text, static_cast<std::size_t>(length));
}
