// Writes indented XML in UTF-8 to a stream that it borrows.
//
// A start tag stays open for attributes until content follows or the element ends. Doubles are
// written so that they read back exactly. A text that XML cannot hold raises a message and fails
// the stream, so one look at the stream tells whether the document is sound.
#pragma once

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// Whether XML can hold the text: UTF-8 of characters that XML allows, which leaves out the control
// characters but tab and line ends, U+FFFE and U+FFFF. Whatever writes a text into a model asks
// this, so that every kind refuses the same texts.
bool isXmlText(std::string_view text);

class ZORUXMLostream {
 public:
  explicit ZORUXMLostream(std::ostream& out) : out_(out) {}

  ZORUXMLostream& writeXMLdecl();

  ZORUXMLostream& startElem(std::string_view name);
  // Ends the innermost element, with an empty-element tag when it has no content.
  ZORUXMLostream& endElem();

  ZORUXMLostream& writeAttr(std::string_view name, std::string_view value);
  ZORUXMLostream& writeAttr(std::string_view name, double value);
  ZORUXMLostream& writeAttr(std::string_view name, std::integral auto value) {
    return writeAttr(name, std::to_string(value));
  }

  ZORUXMLostream& writePCDATA(std::string_view text);
  ZORUXMLostream& writePCDATA(double value);
  ZORUXMLostream& writeCDATA(std::string_view text);

  // Ends the open elements and flushes the stream. False when anything failed to be written.
  bool flushPendingStuff();
  bool good() const { return out_.good(); }
  // Whether a text was refused, which then failed the stream after its message.
  bool refusedText() const { return refusedText_; }

 private:
  void closeTag();
  void startLine();
  void checkCharacters(std::string_view text);
  void writeEscaped(std::string_view text);

  std::ostream& out_;
  std::vector<std::string> openElements_;
  bool tagOpen_ = false;
  bool afterText_ = false;
  bool atDocumentStart_ = true;
  bool refusedText_ = false;
};

}  // namespace zor
