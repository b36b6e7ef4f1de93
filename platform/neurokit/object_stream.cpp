/*
 * Reads and writes the pieces of a saved record: numbers as words between white space, and text as
 * its length, one space and its characters. The readers return false on input they cannot use, and
 * the number readers then leave the caller's value as it was. Each reader relies on the layout its
 * writer produces, so the two must change together.
 */
#include "neurokit/object_stream.h"

#include <algorithm>

#include "anacore/text/numbers.h"
#include "anacore/text/words.h"

namespace zor::stream {

bool readWord(std::istream& in, std::string& word) {
  word.clear();
  std::istream::sentry ready(in);  // Skips the white space.
  if (!ready) return false;
  for (int c = in.peek(); c != std::char_traits<char>::eof() && !isSpace(static_cast<char>(c));
       c = in.peek()) {
    word.push_back(static_cast<char>(in.get()));
  }
  // Peeking again once the end has been met sets failbit. It is cleared so that a last word with
  // nothing after it still counts as read, while eofbit stays set.
  if (in.peek() == std::char_traits<char>::eof()) in.clear(in.rdstate() & ~std::ios::failbit);
  return !word.empty() && word.size() <= kMaxWordLength;
}

bool readLong(std::istream& in, long& value) {
  std::string word;
  if (!readWord(in, word)) return false;
  const auto number = zorStringToInteger(word);
  if (number) value = *number;
  return number.has_value();
}

bool readReal(std::istream& in, double& value) {
  std::string word;
  if (!readWord(in, word)) return false;
  const auto number = zorStringToRealC(word);
  if (number) value = *number;
  return number.has_value();
}

bool readText(std::istream& in, std::string& text) {
  long length = 0;
  // Exactly one space is taken after the length, because the text may itself begin with white
  // space.
  if (!readLong(in, length) || length < 0 || in.get() != ' ') return false;
  // The text grows by pieces as its characters come: a length in a short stream must not make
  // for a large allocation.
  constexpr long kPiece = 4096;
  text.clear();
  for (long left = length; left > 0;) {
    const long piece = std::min(left, kPiece);
    const std::size_t done = text.size();
    text.resize(done + static_cast<std::size_t>(piece));
    if (!in.read(text.data() + done, piece)) return false;
    left -= piece;
  }
  return static_cast<bool>(in);
}

void writeReal(std::ostream& out, double value) {
  NumberBuffer buffer;
  out << zorRealToStringC(value, buffer);
}

void writeLong(std::ostream& out, long value) { out << std::to_string(value); }

void writeText(std::ostream& out, std::string_view text) {
  writeLong(out, static_cast<long>(text.size()));
  out << ' ' << text;
}

// Trailing white space is consumed, so the newline that ends a saved object does not count as more
// data.
bool atEnd(std::istream& in) {
  while (in.good() && isSpace(static_cast<char>(in.peek()))) in.get();
  return in.peek() == std::char_traits<char>::eof();
}

}  // namespace zor::stream
