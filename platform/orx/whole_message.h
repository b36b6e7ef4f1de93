// The host's side of sqludf_whole_message: the whole text of a call's message, which the message
// buffer of SQLUDF_MSGTEXT_LEN characters cuts. A call runs on the host's thread from start to
// end, so the text is kept for the thread and taken when the call has returned.
#pragma once

#include <optional>
#include <string>

namespace orx {

// The whole text handed for the buffer `message`, if the buffer still holds its start, or for an
// engine's message, whose tokens are cut in the middle, its number. Forgets it either way, so that
// no later call is shown the words of an earlier one.
std::optional<std::string> takeWholeMessage(const char* message);

}  // namespace orx
