/*
 * Stores named values as lines of comma-separated tokens and reads them back. On the way out the
 * writeToken overloads turn values into text tokens and pass them to writeLine, which joins them
 * and puts the line on the stream. On the way in readNextLine loads one trimmed line into line_,
 * and getNextLineToken moves position_ along it; the typed readers are built on these two. A
 * caller must take an entry's name with readNextToken before calling the readTokenValue that fits,
 * because the value is read from where the name ended. Compound values then load their further
 * lines themselves.
 */
#include "engines/regression/legacy/statistics_file.h"

#include <algorithm>
#include <optional>

#include "anacore/text/numbers.h"
#include "anacore/text/words.h"

namespace zor {
namespace {

constexpr char kSeparator = ',';
constexpr std::string_view kEscapedSeparator = ":.:";

std::string realText(double value) { return zorRealToStringC(value); }

// ":xHH:" carries one byte by its two lower-case hex digits. It stands for what a line cannot hold
// (line ends), for blanks at either end of a line, which the reader trims, and for the colon that
// would otherwise begin an escape of its own in the text.
constexpr std::string_view kHexDigits = "0123456789abcdef";

// The unsigned cast keeps bytes from 0x80 up positive, so both halves are valid indexes into the
// digits. A line feed, 0x0a, becomes ":x0a:".
std::string byteEscape(char c) {
  const auto b = static_cast<unsigned char>(c);
  return std::string(":x") + kHexDigits[b >> 4U] + kHexDigits[b & 0xfU] + ':';
}

// Upper-case digits do not count, so ":x0A:" in a file stays ordinary text.
bool isHexDigit(char c) { return kHexDigits.find(c) != std::string_view::npos; }

// The byte of a ":xHH:" at the start of text, if it is one.
std::optional<char> escapedByte(std::string_view text) {
  // The size test comes first because the lines below index up to text[4].
  if (text.size() < 5 || text.substr(0, 2) != ":x" || text[4] != ':') return std::nullopt;
  if (!isHexDigit(text[2]) || !isHexDigit(text[3])) return std::nullopt;
  // A digit's position in kHexDigits is its value: for ":x3a:" that is 3 << 4 | 10 = 58, the
  // colon.
  return static_cast<char>((kHexDigits.find(text[2]) << 4U) | kHexDigits.find(text[3]));
}

// A colon of the text that the reader could take for the start of an escape, whatever follows
// once the rest is escaped: one before "." or before "x" and two hex digits.
bool startsEscape(std::string_view text) {
  // The caller has already found a colon at text[0]. Two characters are enough to decide: the text
  // ":.," would otherwise be written ":.:.:", whose first three characters read back as a
  // separator.
  if (text.size() >= 2 && text[1] == '.') return true;
  // The closing colon is not required, because the next character's escape can supply it. The text
  // ":x41," would otherwise be written ":x41:.:" and read back as "A" followed by ".:".
  return text.size() >= 4 && text[1] == 'x' && isHexDigit(text[2]) && isHexDigit(text[3]);
}

}  // namespace

std::string escapeStatText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == kSeparator) {
      out += kEscapedSeparator;
    } else if (c == '\n' || c == '\r' || (c == ':' && startsEscape(text.substr(i)))) {
      // Only the colon itself is replaced; the characters after it are handled in later rounds.
      // ":.5" becomes ":x3a:.5".
      out += byteEscape(c);
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescapeStatText(std::string_view text) {
  std::string out;
  // The header has no increment because each branch advances i by what it consumed: 3 for a
  // separator, 5 for a byte, 1 for a plain character. Decoded characters are not scanned again, so
  // an unescaped colon cannot start a new escape.
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, kEscapedSeparator.size()) == kEscapedSeparator) {
      out += kSeparator;
      i += kEscapedSeparator.size();
    } else if (const std::optional<char> byte = escapedByte(text.substr(i))) {
      out += *byte;
      i += 5;
    } else {
      out += text[i++];
    }
  }
  return out;
}

ReturnCode ZORCfOutFile::open(const std::string& path) {
  // Binary mode keeps "\n" a single byte on every platform. An existing file is emptied.
  out_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  return fail() ? kError : kDone;
}

// A line of only empty tokens would be blank, and the reader skips blank lines.
void ZORCfOutFile::writeLine(const std::vector<std::string>& tokens) {
  std::string line;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) line += kSeparator;
    line += tokens[i];
  }
  // Only a single empty token gets here, since two already have a separator between them. The ","
  // reads back as an empty token. With no tokens at all, as for an empty array, the line stays
  // blank.
  if (line.empty() && !tokens.empty()) line = kSeparator;
  // Blanks at the ends of a line belong to a text, and the reader trims them.
  std::size_t first = 0;
  while (first < line.size() && isSpace(line[first])) ++first;
  // For a line of blanks only, first already equals the size and last stops there, so no blank is
  // escaped twice. "k,string,hi " has 12 characters, last becomes 11, and the line is written as
  // "k,string,hi:x20:".
  std::size_t last = line.size();
  while (last > first && isSpace(line[last - 1])) --last;
  for (std::size_t i = 0; i < first; ++i) out_ << byteEscape(line[i]);
  out_ << std::string_view(line).substr(first, last - first);
  for (std::size_t i = last; i < line.size(); ++i) out_ << byteEscape(line[i]);
  out_ << '\n';
}

// The name is written without escaping and read without unescaping, here and in the other
// overloads, so it must not contain a separator or a line end.
void ZORCfOutFile::writeToken(std::string_view name, long value) {
  writeLine({std::string(name), "int", std::to_string(value)});
}

void ZORCfOutFile::writeToken(std::string_view name, double value) {
  writeLine({std::string(name), "real", realText(value)});
}

void ZORCfOutFile::writeToken(std::string_view name, std::string_view value) {
  writeLine({std::string(name), "string", escapeStatText(value)});
}

void ZORCfOutFile::writeToken(std::string_view name, const std::vector<long>& values) {
  // The count has to go out before the values, because the reader uses it to know how many tokens
  // to take from the next line.
  writeArrayPrefix(name, "int", std::ssize(values));
  std::vector<std::string> tokens;
  tokens.reserve(values.size());
  for (const long v : values) tokens.push_back(std::to_string(v));
  // An empty array still writes its blank value line. The reader takes no value line for a count
  // of 0, and its next search for a name skips the blank one.
  writeLine(tokens);
}

void ZORCfOutFile::writeToken(std::string_view name, const std::vector<double>& values) {
  writeArrayPrefix(name, "real", std::ssize(values));
  std::vector<std::string> tokens;
  tokens.reserve(values.size());
  for (const double v : values) tokens.push_back(realText(v));
  writeLine(tokens);
}

void ZORCfOutFile::writeToken(std::string_view name, const std::vector<std::string>& values) {
  writeArrayPrefix(name, "string", std::ssize(values));
  std::vector<std::string> tokens;
  tokens.reserve(values.size());
  for (const std::string& v : values) tokens.push_back(escapeStatText(v));
  writeLine(tokens);
}

// The text argument turns one cell into its token, and for texts it must include the escaping,
// because writeLine joins tokens as they are.
template <typename T, typename Text>
void ZORCfOutFile::writeMatrix(std::string_view name, std::string_view type,
                               const ZORMatrix0<T>& matrix, Text text) {
  writeMatrixPrefix(name, type, matrix.rows, matrix.columns);
  // Without columns there are no row lines, whatever the number of rows. readMatrix stops on the
  // same condition, and the two must stay in step.
  if (matrix.columns < 1) return;
  for (long r = 0; r < matrix.rows; ++r) {
    std::vector<std::string> tokens;
    for (long c = 0; c < matrix.columns; ++c) tokens.push_back(text(matrix.getValue(r, c)));
    writeLine(tokens);
  }
}

void ZORCfOutFile::writeToken(std::string_view name, const ZORMatrix0<long>& matrix) {
  writeMatrix(name, "int", matrix, [](long v) { return std::to_string(v); });
}

void ZORCfOutFile::writeToken(std::string_view name, const ZORMatrix0<double>& matrix) {
  writeMatrix(name, "real", matrix, realText);
}

void ZORCfOutFile::writeToken(std::string_view name, const ZORMatrix0<std::string>& matrix) {
  writeMatrix(name, "string", matrix, [](const std::string& v) { return escapeStatText(v); });
}

void ZORCfOutFile::writeToken(std::string_view name, const ZORStatTable& table) {
  long rows = 0, columns = 0;
  table.getSize(rows, columns);
  writeTablePrefix(name, rows, columns);
  // A table without columns ends at its key line, with no headings, kinds or rows; the reader
  // returns at the same point.
  if (columns < 1) return;
  std::vector<std::string> headings, kinds;
  for (long c = 0; c < columns; ++c) {
    headings.push_back(escapeStatText(table.getColumnHeading(c)));
    // The kinds line must precede the rows, since the reader needs it to choose between number and
    // text for each cell.
    kinds.emplace_back(table.isDecimalColumn(c) ? "1" : "0");
  }
  writeLine(headings);
  writeLine(kinds);
  for (long r = 0; r < rows; ++r) {
    std::vector<std::string> cells;
    for (long c = 0; c < columns; ++c) {
      // A text cell without a value is written like an empty text, so the two can't be told apart
      // after reading.
      cells.push_back(table.isDecimalColumn(c)
                          ? realText(table.getDecimal(r, c))
                          : escapeStatText(table.getString(r, c).value_or(std::string_view())));
    }
    writeLine(cells);
  }
}

void ZORCfOutFile::writeArrayPrefix(std::string_view name, std::string_view type, long count) {
  writeLine({std::string(name), "array", std::string(type), std::to_string(count)});
}

void ZORCfOutFile::writeMatrixPrefix(std::string_view name, std::string_view type, long rows,
                                     long columns) {
  writeLine({std::string(name), "matrix", std::string(type), std::to_string(rows),
             std::to_string(columns)});
}

// There is no element type here, unlike in the other two prefixes, because each column has its own
// kind.
void ZORCfOutFile::writeTablePrefix(std::string_view name, long rows, long columns) {
  writeLine({std::string(name), "table", std::to_string(rows), std::to_string(columns)});
}

ReturnCode ZORCfInFile::open(const std::string& path) {
  in_.open(path, std::ios::in | std::ios::binary);
  return fail() ? kError : kDone;
}

bool ZORCfInFile::readNextLine() {
  // Clearing both fields first drops what was left of the previous line. At the end of the file
  // the line stays empty, so later token calls yield empty texts and not old values.
  line_.clear();
  position_ = 0;
  std::string raw;
  while (readLine(in_, raw)) {
    line_ = std::string(trim(raw));
    if (!line_.empty()) return true;
  }
  line_.clear();
  return false;
}

// The last token of a line is the rest of it; an empty token between two separators, like every
// token beyond the end, is an empty text.
bool ZORCfInFile::getNextLineToken(std::string& token) {
  token.clear();
  // "a,,b" gives "a", "" and "b". "a," gives "a" and then false, because position_ has reached the
  // size of 2; the token is empty all the same.
  if (position_ >= line_.size()) {
    position_ = line_.size();
    return false;
  }
  const std::size_t found = line_.find(kSeparator, position_);
  if (found == std::string::npos) {
    token = line_.substr(position_);
    position_ = line_.size();
  } else {
    token = line_.substr(position_, found - position_);
    position_ = found + 1;
  }
  return true;
}

// Moves on to a new line even if the current one was not used up. If an array's value line has not
// been read, its first token is returned here as a name.
bool ZORCfInFile::readNextToken(std::string& name) {
  if (!readNextLine()) {
    name.clear();
    return false;
  }
  getNextLineToken(name);
  return true;
}

bool ZORCfInFile::expect(std::string_view word) {
  std::string token;
  getNextLineToken(token);
  if (token == word) return true;
  // Moving to the end makes the tokens asked for afterwards empty, so a value of the wrong type is
  // not picked up by accident.
  position_ = line_.size();
  return false;
}

// The result of getNextLineToken is ignored here and in the next two readers: a missing token is
// treated as an empty text.
long ZORCfInFile::nextInteger() {
  std::string token;
  getNextLineToken(token);
  return leadingInteger(token);
}

double ZORCfInFile::nextReal() {
  std::string token;
  getNextLineToken(token);
  return leadingReal(token);
}

std::string ZORCfInFile::nextText() {
  std::string token;
  getNextLineToken(token);
  return unescapeStatText(token);
}

void ZORCfInFile::readTokenValue(long& value) { value = expect("int") ? nextInteger() : 0; }
void ZORCfInFile::readTokenValue(double& value) { value = expect("real") ? nextReal() : 0.0; }
void ZORCfInFile::readTokenValue(std::string& value) {
  value = expect("string") ? nextText() : std::string();
}

void ZORCfInFile::readArrayPrefix(std::string& type, long& count) {
  type.clear();
  count = 0;
  if (!expect("array")) return;
  getNextLineToken(type);
  // A negative count in the file becomes 0, so callers can use it as a loop limit; the matrix and
  // table sizes get the same treatment.
  count = std::max(0L, nextInteger());
}

void ZORCfInFile::readMatrixPrefix(std::string& type, long& rows, long& columns) {
  type.clear();
  rows = columns = 0;
  if (!expect("matrix")) return;
  getNextLineToken(type);
  rows = std::max(0L, nextInteger());
  columns = std::max(0L, nextInteger());
}

void ZORCfInFile::readTablePrefix(long& rows, long& columns) {
  rows = columns = 0;
  if (!expect("table")) return;
  rows = std::max(0L, nextInteger());
  columns = std::max(0L, nextInteger());
}

// The type word is read to get past it but is not compared with T: an array marked "int" can be
// read as reals. The read argument takes one value from the current line.
template <typename T, typename Read>
static void readArray(ZORCfInFile& file, std::vector<T>& values, Read read) {
  std::string type;
  long count = 0;
  file.readArrayPrefix(type, count);
  values.clear();
  if (count < 1) return;
  // A line of n characters has at most n + 1 tokens: "1,2,3" has 5 characters, so a count of up to
  // 6 passes the test below. A larger count leaves values empty, with the line already consumed.
  file.readNextLine();
  // The values are the tokens of one line: a count beyond what the line can hold is not believed.
  if (static_cast<unsigned long>(count) > file.lineLength() + 1) return;
  for (long i = 0; i < count; ++i) values.push_back(read());
}

void ZORCfInFile::readTokenValue(std::vector<long>& values) {
  readArray(*this, values, [this] { return nextInteger(); });
}
void ZORCfInFile::readTokenValue(std::vector<double>& values) {
  readArray(*this, values, [this] { return nextReal(); });
}
void ZORCfInFile::readTokenValue(std::vector<std::string>& values) {
  readArray(*this, values, [this] { return nextText(); });
}

template <typename T, typename Read>
void ZORCfInFile::readMatrix(ZORMatrix0<T>& matrix, Read read) {
  std::string type;
  long rows = 0, columns = 0;
  readMatrixPrefix(type, rows, columns);
  // Sizes beyond what the file can hold are not believed.
  constexpr long kMostCells = 1L << 24;
  // Testing rows and columns on their own first keeps the product at no more than 2^48, which fits
  // a 64-bit long. A refused size gives a matrix of 0 by 0.
  if (rows > kMostCells || columns > kMostCells || rows * columns > kMostCells) rows = columns = 0;
  matrix = ZORMatrix0<T>(rows, columns);
  if (columns < 1) return;
  for (long r = 0; r < rows; ++r) {
    readNextLine();
    // Exactly one token is taken for each cell: a short line is filled up with empty tokens, and
    // surplus tokens are dropped by the next readNextLine.
    for (long c = 0; c < columns; ++c) matrix.setValue(r, c, read());
  }
}

void ZORCfInFile::readTokenValue(ZORMatrix0<long>& matrix) {
  readMatrix(matrix, [this] { return nextInteger(); });
}
void ZORCfInFile::readTokenValue(ZORMatrix0<double>& matrix) {
  readMatrix(matrix, [this] { return nextReal(); });
}
void ZORCfInFile::readTokenValue(ZORMatrix0<std::string>& matrix) {
  readMatrix(matrix, [this] { return nextText(); });
}

void ZORCfInFile::readTokenValue(ZORStatTable& table) {
  long rows = 0, columns = 0;
  readTablePrefix(rows, columns);
  if (columns > 0) {
    readNextLine();
    // The headings are the tokens of one line: more columns than it can hold are not believed.
    if (static_cast<unsigned long>(columns) > lineLength() + 1) columns = 0;
  }
  table.setSize(columns);
  if (columns < 1) return;
  for (long c = 0; c < columns; ++c) table.setColumnHeading(c, nextText());
  // The headings must have been taken by now, because this replaces the line they stand on.
  readNextLine();
  for (long c = 0; c < columns; ++c) {
    // Any whole number other than 0 marks a decimal column.
    if (nextInteger() != 0) {
      table.setDecimalColumn(c);
    } else {
      table.setStringColumn(c);
    }
  }
  // The row count is not checked against a limit, so the end of the file is what stops a count
  // larger than the rows present.
  for (long r = 0; r < rows && !in_.eof(); ++r) {
    readNextLine();
    for (long c = 0; c < columns; ++c) {
      if (table.isDecimalColumn(c)) {
        table.append(c, nextReal());
      } else {
        table.append(c, nextText());
      }
    }
  }
}

}  // namespace zor
