// The line-based statistics result file of version 6, token by token.
//
// Every line is a list of tokens separated by ","; there is no quoting. An entry starts with a key
// line: the entry's name, a type word and, for the compound forms, the element type and sizes.
//
//   name,int,value       name,real,value       name,string,value
//   name,array,TYPE,COUNT            then one line of COUNT values
//   name,matrix,TYPE,ROWS,COLUMNS    then ROWS lines of COLUMNS values (none when COLUMNS is 0)
//   name,table,ROWS,COLUMNS          then headings, kinds (1 decimal, 0 text) and ROWS lines
//
// A "," inside a text is written ":.:". What a line cannot carry as it stands is written ":xHH:",
// the byte in two lower-case hex digits: a line feed or carriage return, a blank at either end of
// a line (the reader trims lines), and a colon of the text that would read as the start of an
// escape. Texts without any of these are written as they are. Numbers are in the C locale, reals
// so that they read back exactly. A value line whose values are all empty texts is written as ","
// so that it is not taken for a blank line, which the reader skips. Tokens are taken as bytes: a
// UTF-8 name reads back unchanged. Each codec owns its stream and is used by one thread at a time.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/messages/return_code.h"
#include "engines/regression/stat_table.h"

namespace zor {

template <typename T>
struct ZORMatrix0 {
  long rows = 0;
  long columns = 0;
  std::vector<T> values;  // Row by row.

  ZORMatrix0() = default;
  ZORMatrix0(long r, long c) : rows(r), columns(c), values(static_cast<std::size_t>(r * c)) {}
  long getNbRows() const { return rows; }
  long getNbColumns() const { return columns; }
  T getValue(long r, long c) const { return values.at(static_cast<std::size_t>(r * columns + c)); }
  void setValue(long r, long c, T v) { values.at(static_cast<std::size_t>(r * columns + c)) = v; }
};

class ZORCfOutFile {
 public:
  ReturnCode open(const std::string& path);
  void close() { out_.close(); }
  bool fail() const { return out_.fail() || out_.bad(); }

  void writeToken(std::string_view name, long value);
  void writeToken(std::string_view name, double value);
  void writeToken(std::string_view name, std::string_view value);
  void writeToken(std::string_view name, const std::vector<long>& values);
  void writeToken(std::string_view name, const std::vector<double>& values);
  void writeToken(std::string_view name, const std::vector<std::string>& values);
  void writeToken(std::string_view name, const ZORMatrix0<long>& matrix);
  void writeToken(std::string_view name, const ZORMatrix0<double>& matrix);
  void writeToken(std::string_view name, const ZORMatrix0<std::string>& matrix);
  void writeToken(std::string_view name, const ZORStatTable& table);

  void writeArrayPrefix(std::string_view name, std::string_view type, long count);
  void writeMatrixPrefix(std::string_view name, std::string_view type, long rows, long columns);
  void writeTablePrefix(std::string_view name, long rows, long columns);

 private:
  void writeLine(const std::vector<std::string>& tokens);
  template <typename T, typename Text>
  void writeMatrix(std::string_view name, std::string_view type, const ZORMatrix0<T>& matrix,
                   Text text);

  std::ofstream out_;
};

class ZORCfInFile {
 public:
  ReturnCode open(const std::string& path);
  void close() { in_.close(); }
  bool fail() const { return in_.fail() || in_.bad(); }

  // The first token of the next non-blank line; false, with an empty name, at the end.
  bool readNextToken(std::string& name);

  // Each reads the type word and the value of the current key line. A wrong type word gives 0,
  // 0.0, "" or an empty object and drops the rest of the line.
  void readTokenValue(long& value);
  void readTokenValue(double& value);
  void readTokenValue(std::string& value);
  void readTokenValue(std::vector<long>& values);
  void readTokenValue(std::vector<double>& values);
  void readTokenValue(std::vector<std::string>& values);
  void readTokenValue(ZORMatrix0<long>& matrix);
  void readTokenValue(ZORMatrix0<double>& matrix);
  void readTokenValue(ZORMatrix0<std::string>& matrix);
  void readTokenValue(ZORStatTable& table);

  bool readNextLine();
  std::size_t lineLength() const { return line_.size(); }
  bool getNextLineToken(std::string& token);
  void readArrayPrefix(std::string& type, long& count);
  void readMatrixPrefix(std::string& type, long& rows, long& columns);
  void readTablePrefix(long& rows, long& columns);

 private:
  long nextInteger();
  double nextReal();
  std::string nextText();
  bool expect(std::string_view word);
  template <typename T, typename Read>
  void readMatrix(ZORMatrix0<T>& matrix, Read read);

  std::ifstream in_;
  std::string line_;
  std::size_t position_ = 0;
};

// The text as written, with "," as ":.:" and line ends and colons that would be misread as ":xHH:",
// and back. Blanks at the ends of a line are escaped when the line is written.
std::string escapeStatText(std::string_view text);
std::string unescapeStatText(std::string_view text);

}  // namespace zor
