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

}  // namespace

std::optional<std::string> takeWholeMessage(const char* message) {
  if (handed.buffer == nullptr) return std::nullopt;
  WholeMessage whole = std::move(handed);
  handed = WholeMessage();
  const std::string_view start(message, strnlen(message, SQLUDF_MSGTEXT_LEN));
  if (whole.buffer != message || !whole.text.starts_with(start)) return std::nullopt;
  return std::move(whole.text);
}

}  // namespace orx

extern "C" void sqludf_whole_message(const char* message, const char* text, long length) {
  if (message == nullptr || text == nullptr || length < 0) return;
  orx::handed.buffer = message;
  orx::handed.text.assign(text, static_cast<std::size_t>(length));
}
