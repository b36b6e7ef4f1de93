/*
 * Turns a sequence of calls into indented XML. startElem() pushes a name and leaves its tag open,
 * writeAttr() adds to that tag, and the first content or endElem() closes it by way of tagOpen_.
 * openElements_ supplies both the indentation and the names of the end tags, while afterText_
 * keeps an end tag on the line of the text before it. Texts pass checkCharacters() before they are
 * written, and a refusal fails the stream, so that later output is dropped.
 */
#include "anacore/xml/markup_writer.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <utility>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/numbers.h"

namespace zor {
namespace {

// Deeper elements are not indented further, or a deep tree would grow with the square of its depth.
constexpr std::size_t kDeepestIndent = 32;

bool isXmlCharacter(UChar32 c) {
  return c == '\t' || c == '\n' || c == '\r' || (c >= ' ' && c != 0xFFFE && c != 0xFFFF);
}

// White space is escaped too, since a parser would turn it into blanks inside an attribute.
std::string_view escapeOf(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return {};
  }
}

}  // namespace

bool isXmlText(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c = 0;
    // U8_NEXT moves i past the sequence and gives a negative value for ill-formed UTF-8, which
    // isXmlCharacter() refuses as it does a control character.
    U8_NEXT(bytes, i, text.size(), c);
    if (!isXmlCharacter(c)) return false;
  }
  return true;
}

ZORUXMLostream& ZORUXMLostream::writeXMLdecl() {
  startLine();
  out_ << R"(<?xml version="1.0" encoding="UTF-8"?>)";
  return *this;
}

ZORUXMLostream& ZORUXMLostream::startElem(std::string_view name) {
  closeTag();
  // Comes before the name is pushed, so that the parent's depth sets the indentation: with two
  // elements open the tag gets four blanks.
  startLine();
  out_ << '<' << name;
  openElements_.emplace_back(name);
  tagOpen_ = true;
  afterText_ = false;
  return *this;
}

ZORUXMLostream& ZORUXMLostream::endElem() {
  // An element must be open. Its name leaves the list before startLine() runs, so that the end tag
  // lines up with the start tag.
  const std::string name = std::move(openElements_.back());
  openElements_.pop_back();
  if (std::exchange(tagOpen_, false)) {
    out_ << "/>";
  } else {
    if (!afterText_) startLine();
    out_ << "</" << name << '>';
  }
  afterText_ = false;
  if (openElements_.empty()) out_ << '\n';
  return *this;
}

ZORUXMLostream& ZORUXMLostream::writeAttr(std::string_view name, std::string_view value) {
  out_ << ' ' << name << "=\"";
  writeEscaped(value);
  out_ << '"';
  return *this;
}

ZORUXMLostream& ZORUXMLostream::writeAttr(std::string_view name, double value) {
  NumberBuffer buffer;
  return writeAttr(name, zorRealToStringC(value, buffer));
}

ZORUXMLostream& ZORUXMLostream::writePCDATA(std::string_view text) {
  closeTag();
  writeEscaped(text);
  afterText_ = true;
  return *this;
}

ZORUXMLostream& ZORUXMLostream::writePCDATA(double value) {
  NumberBuffer buffer;
  return writePCDATA(zorRealToStringC(value, buffer));
}

ZORUXMLostream& ZORUXMLostream::writeCDATA(std::string_view text) {
  closeTag();
  checkCharacters(text);
  out_ << "<![CDATA[";
  // The end marker is split between two sections.
  for (std::size_t at = 0; (at = text.find("]]>")) != std::string_view::npos;) {
    // With a, the marker and b as text, the first section holds a and both square brackets, and
    // the second holds the angle bracket and b.
    out_ << text.substr(0, at) << "]]]]><![CDATA[>";
    text.remove_prefix(at + std::string_view("]]>").size());
  }
  out_ << text << "]]>";
  afterText_ = true;
  return *this;
}

bool ZORUXMLostream::flushPendingStuff() {
  while (!openElements_.empty()) endElem();
  return out_.flush().good();
}

void ZORUXMLostream::closeTag() {
  if (std::exchange(tagOpen_, false)) out_ << '>';
}

void ZORUXMLostream::startLine() {
  if (!std::exchange(atDocumentStart_, false)) out_ << '\n';
  for (std::size_t i = std::min(openElements_.size(), kDeepestIndent); i > 0; --i) out_ << "  ";
}

void ZORUXMLostream::checkCharacters(std::string_view text) {
  // A stream that has already failed is left alone, so only the first refused text raises a
  // message.
  if (!out_.good() || isXmlText(text)) return;
  fileError(msg::kTextNotWritable, text);
  refusedText_ = true;
  // Comes last, since setstate() throws when the stream has exceptions enabled.
  out_.setstate(std::ios::failbit);
}

void ZORUXMLostream::writeEscaped(std::string_view text) {
  checkCharacters(text);
  std::size_t plainFrom = 0;
  // Plain runs go out in one piece. For a<b that is a, then the escape, and b after the loop.
  // Bytes of multi-byte UTF-8 characters match no case and stay in the run.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view escape = escapeOf(text[i]);
    if (escape.empty()) continue;
    out_ << text.substr(plainFrom, i - plainFrom) << escape;
    plainFrom = i + 1;
  }
  out_ << text.substr(plainFrom);
}

}  // namespace zor
