// The words of an engine's message. An engine's error or warning reaches the host as its number
// and its tokens only ("E8641 %1=12 "), to fit the 70 characters of the message; the binding adds
// the catalogue's text of that number, with the tokens filled in, for whoever reads the error.
// Safe across threads: the catalogue is read once and then only looked up.
#pragma once

#include <string>
#include <string_view>

namespace orx::sqlite {

// The message followed by the catalogue's text, when it has the form of an engine's message and
// the catalogue knows its number; otherwise the message as it is.
std::string withWords(std::string_view message);

// What the host shows of a call's outcome: an engine's message with its words, and the whole text
// of a message of the system's own, such as 38916, whose number is the SQLSTATE and which the 70
// characters have cut. Only a text without tokens is known whole from the catalogue; one with
// tokens stays as it was cut, unless the library handed its whole text (sqludf_whole_message),
// which is then given here in place of the cut one.
std::string wholeMessage(std::string_view sqlstate, std::string_view message);

}  // namespace orx::sqlite
