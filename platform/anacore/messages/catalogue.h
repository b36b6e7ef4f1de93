// The texts of the numbered messages. The catalogue is the file `zormsg` beside this library; it
// is read once, when the first text is needed, and then shared by all threads.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace zor {

// The text of a message with its tokens filled in. A number that the catalogue lacks still gives a
// text, made of the number and the tokens.
std::string messageText(long number, std::span<const std::string> tokens = {});

// The same for a number that the catalogue has; nothing for any other.
std::optional<std::string> catalogueText(long number, std::span<const std::string> tokens = {});

// Whether the catalogue's text of the number has places for tokens; false for a number it lacks.
bool catalogueTextHasTokens(long number);

}  // namespace zor
