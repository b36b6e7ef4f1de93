// The tokens of a saved object stream: words, whole numbers, reals and texts, separated by white
// space. Numbers never depend on the process's locale, and a real reads back as exactly the double
// that was written. Every reader returns false, and consumes what it read, when the next token is
// not what it asks for.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace zor::stream {

// A word of at most this many characters; a longer one is no word.
inline constexpr std::size_t kMaxWordLength = 127;

bool readWord(std::istream& in, std::string& word);
bool readLong(std::istream& in, long& value);
bool readReal(std::istream& in, double& value);
// A text is its length, one blank and that many characters, so that it may hold anything.
bool readText(std::istream& in, std::string& text);

void writeLong(std::ostream& out, long value);
void writeReal(std::ostream& out, double value);
void writeText(std::ostream& out, std::string_view text);

// Whether only white space is left.
bool atEnd(std::istream& in);

}  // namespace zor::stream
