/*
 * Reads a record's text into fields in one forward pass. setRecordValues first makes every field
 * missing, then lets readName and readValue take turns, each cutting its part off the front of the
 * same view. Start tags are remembered by their position in the record, so a repeated one costs a
 * single comparison. A negative code ends the record; otherwise the greatest code met is returned,
 * so a warning outlasts later successes.
 */
#include "anacore/data/record_feeder.h"

#include <unicode/utf8.h>

#include <array>
#include <charconv>

#include "anacore/data/record_text.h"
#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"

namespace zor {
namespace {

constexpr std::size_t kExcerptLength = 40;
constexpr std::size_t kNowhere = std::string_view::npos;

inline void skipSpace(std::string_view& rest) {
  while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
}

inline bool take(std::string_view& rest, std::string_view expected) {
  if (!rest.starts_with(expected)) return false;
  rest.remove_prefix(expected.size());
  return true;
}

bool takeAfterSpace(std::string_view& rest, std::string_view expected) {
  skipSpace(rest);
  return take(rest, expected);
}

// `digits` is what follows "&#".
bool appendCharacterReference(std::string_view digits, std::string& out) {
  // Only a small "x" marks hexadecimal: "&#65;" and "&#x41;" both give "A", while "&#X41;" is
  // malformed.
  const int base = take(digits, "x") ? 16 : 10;
  const char* const last = digits.data() + digits.size();
  std::uint32_t code = 0;
  const auto [end, error] = std::from_chars(digits.data(), last, code, base);
  // The digits must be used up to the last one, and zero, surrogates and numbers above 10FFFF are
  // refused.
  if (error != std::errc() || end != last || code == 0 || !U_IS_UNICODE_CHAR(code)) return false;
  std::array<char, U8_MAX_LENGTH> bytes{};
  std::size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, code);
  out.append(bytes.data(), length);
  return true;
}

// `name` is what stands between "&" and ";".
bool appendEntity(std::string_view name, std::string& out) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  if (take(name, "#")) return appendCharacterReference(name, out);
  for (const auto& [known, character] : kEntities) {
    if (name != known) continue;
    out += character;
    return true;
  }
  return false;
}

// `text` without its escapes, in `buffer` if it had any. Nothing when an escape is malformed.
std::optional<std::string_view> unescape(std::string_view text, std::string& buffer) {
  std::size_t start = text.find('&');
  // Text without escapes is returned as a view of the input itself, with no copy.
  if (start == kNowhere) return text;
  for (buffer.clear(); start != kNowhere; start = text.find('&')) {
    buffer += text.substr(0, start);
    const std::size_t end = text.find(';', start);
    // In "a&lt;b" the "&" is at 1 and the ";" at 4, so the name is the 2 characters from 2 on, and
    // "b" is left for the next turn.
    if (end == kNowhere || !appendEntity(text.substr(start + 1, end - start - 1), buffer)) {
      return std::nullopt;
    }
    text.remove_prefix(end + 1);
  }
  // The result now points into the buffer and holds only until the buffer is used again.
  return buffer += text;
}

// Takes `<field name="…"` and gives the name as written.
std::optional<std::string_view> takeName(std::string_view& rest) {
  if (!take(rest, "<field") || rest.empty() || !isSpace(rest.front())) return std::nullopt;
  if (!takeAfterSpace(rest, "name") || !takeAfterSpace(rest, "=")) return std::nullopt;
  skipSpace(rest);
  if (!rest.starts_with('"') && !rest.starts_with('\'')) return std::nullopt;
  // The name ends at the same kind of quote that opened it, so it may contain the other kind.
  const std::size_t end = rest.find(rest.front(), 1);
  if (end == kNowhere) return std::nullopt;
  const std::string_view name = rest.substr(1, end - 1);
  rest.remove_prefix(end + 1);
  return name.find('<') == kNowhere ? std::optional(name) : std::nullopt;
}

// Nearly every value is a plain number right before its end tag, and needs no other scan.
bool takePlainNumber(std::string_view& rest, ZORNumericField& field) {
  const std::size_t end = rest.find('<');
  if (end == kNowhere) return false;
  // Until the end tag has matched too, only copies are moved. After a failure `rest` is untouched
  // and readValue can scan the value again.
  const std::optional<double> number = zorRecordNumber(rest.substr(0, end));
  std::string_view after = rest.substr(end);
  if (!number || !take(after, "</field>")) return false;
  field.setValue(*number);
  rest = after;
  return true;
}

ReturnCode assign(ZORField& field, std::string_view text) {
  if (ZORCategoricalField* categorical = field.asCategorical()) {
    categorical->setValue(text);
    return kDone;
  }
  if (const auto number = zorRecordNumber(text)) {
    field.asNumeric()->setValue(*number);
    return kDone;
  }
  // The warning does not stop the record; its other fields are still read.
  field.setMissing();
  return ZORMsg::exception(kWarning, ZOR_Component::kFiles, msg::kNotANumber, field.getName(),
                           wholeCharacters(text, kExcerptLength));
}

ReturnCode malformed(std::string_view where) {
  return fileError(msg::kMalformedRecord, wholeCharacters(where, kExcerptLength));
}

}  // namespace

ReturnCode ZORDSingleRecordFeeder::setFields(FieldList fields) {
  // The remembered tags point into fieldsByName_, so they must go before the map is rebuilt.
  lastTags_.clear();
  fieldsByName_.clear();
  fields_ = std::move(fields);
  // Fields that share a name are listed together, and each of them gets the value.
  for (ZORField* field : fields_) fieldsByName_[field->getName()].push_back(field);
  return kDone;
}

void ZORDSingleRecordFeeder::allValuesAreValid(bool open) {
  for (ZORField* field : fields_) field->allValuesAreValid(open);
}

ReturnCode ZORDSingleRecordFeeder::setRecordValues(std::string_view record) {
  // Without this, a field that the record does not name would keep the value of the record before.
  for (ZORField* field : fields_) field->setMissing();
  skipSpace(record);
  if (record.starts_with("<row")) {
    const auto pruned = zorRecordPruneRowTags(record);
    if (!pruned) return malformed(record);
    record = *pruned;
  }
  ReturnCode outcome = kDone;
  for (std::size_t position = 0; !record.empty(); ++position) {
    // Both readers move `record` on, so the start of the element is kept for the message.
    const std::string_view element = record;
    const FieldList* fields = readName(record, position);
    const ReturnCode code = fields != nullptr ? readValue(record, *fields) : kError;
    // Fields read before the malformed element keep their new values.
    if (code < 0) return malformed(element);
    outcome = std::max(outcome, code);
    skipSpace(record);
  }
  return outcome;
}

const FieldList* ZORDSingleRecordFeeder::readName(std::string_view& rest, std::size_t position) {
  // The remembered text includes the closing quote, so the tag of "AGE" cannot match the start of
  // "AGE2".
  if (position < lastTags_.size() && take(rest, lastTags_[position].text)) {
    return lastTags_[position].fields;
  }
  const char* const start = rest.data();
  const auto written = takeName(rest);
  const auto name = written ? unescape(*written, unescaped_) : std::nullopt;
  if (!name) return nullptr;
  const auto found = fieldsByName_.find(*name);
  // An unknown name gets the empty list, not null: its value is still read over and checked, while
  // null means a malformed tag.
  KnownTag tag{{start, rest.data()}, found != fieldsByName_.end() ? &found->second : &noFields_};
  // Each earlier position was either matched or stored, so `position` is at most the size and one
  // new entry is enough.
  if (position == lastTags_.size()) lastTags_.emplace_back();
  return (lastTags_[position] = std::move(tag)).fields;
}

ReturnCode ZORDSingleRecordFeeder::readValue(std::string_view& rest, const FieldList& fields) {
  if (!takeAfterSpace(rest, ">")) {
    // The name may be a repeated one whose first value is already set, and the last one counts.
    for (ZORField* field : fields) field->setMissing();
    return take(rest, "/>") ? kDone : kError;
  }
  // The short way serves a single numeric field. Shared, unknown and text names take the general
  // way below.
  ZORNumericField* numeric = fields.size() == 1 ? fields.front()->asNumeric() : nullptr;
  if (numeric != nullptr && takePlainNumber(rest, *numeric)) return kDone;

  // Without any "<" this takes all that is left, and the test for the end tag then fails.
  const std::string_view written = rest.substr(0, rest.find('<'));
  rest.remove_prefix(written.size());
  const auto text = unescape(written, unescaped_);
  if (!text || !take(rest, "</field") || !takeAfterSpace(rest, ">")) return kError;
  ReturnCode outcome = kDone;
  for (ZORField* field : fields) outcome = std::max(outcome, assign(*field, *text));
  return outcome;
}

}  // namespace zor
