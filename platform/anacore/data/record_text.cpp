/*
 * Appends fields to a record as escaped text, and holds the checks for reading one back. Names and
 * values both pass through appendEscaped, so a raw "<" in a record starts a tag, which the reader
 * and zorRecordPruneRowTags count on.
 */
#include "anacore/data/record_text.h"

#include <cmath>

#include "anacore/text/numbers.h"
#include "anacore/text/words.h"

namespace zor {
namespace {

constexpr std::string_view kRowStart = "<row>";
constexpr std::string_view kRowEnd = "</row>";

// An apostrophe needs no escape, because names are written between double quotes. "A<B" becomes
// "A&lt;B".
void appendEscaped(std::string& record, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        record += "&amp;";
        break;
      case '<':
        record += "&lt;";
        break;
      case '>':
        record += "&gt;";
        break;
      case '"':
        record += "&quot;";
        break;
      default:
        record += c;
    }
  }
}

void appendName(std::string& record, std::string_view name) {
  record += "<field name=\"";
  appendEscaped(record, name);
}

}  // namespace

void zorRecordDataNum(std::string& record, std::string_view name, double value) {
  NumberBuffer buffer;
  appendName(record, name);
  record.append("\">").append(zorRealToStringC(value, buffer)).append("</field>");
}

void zorRecordDataNum0(std::string& record, std::string_view name) {
  appendName(record, name);
  record += "\"/>";
}

void zorRecordDataStr(std::string& record, std::string_view name, std::string_view value) {
  appendName(record, name);
  record += "\">";
  appendEscaped(record, value);
  record += "</field>";
}

std::optional<double> zorRecordNumber(std::string_view text) {
  const std::optional<double> number = zorStringToRealC(text);
  return number && std::isfinite(*number) ? number : std::nullopt;
}

std::optional<std::string_view> zorRecordPruneRowTags(std::string_view text) {
  text = trim(text);
  // An empty view is a valid record without fields, and differs from nullopt, which means
  // malformed.
  if (text == "<row/>") return text.substr(0, 0);
  if (text.starts_with(kRowStart) && text.ends_with(kRowEnd)) {
    text.remove_prefix(kRowStart.size());
    text.remove_suffix(kRowEnd.size());
    text = trim(text);
  }
  if (text.empty()) return text;
  // Only the two ends and stray row tags are checked; the elements are left to the reader. Two
  // rows in one text are refused, since "</row><row>" remains inside once the outer tags are off.
  const bool isOneRecord = text.starts_with("<field") && text.ends_with('>') &&
                           text.find(kRowStart) == std::string_view::npos &&
                           text.find(kRowEnd) == std::string_view::npos;
  return isOneRecord ? std::optional(text) : std::nullopt;
}

}  // namespace zor
