/*
 * Writes a scored record as a row of small elements into a text that the caller reuses, and finds
 * single values again by element name. Each serializer puts an ElementWriter over that text and
 * hands it the values in the order in which they are to appear. Reading cuts the text at its zero
 * byte, looks for the start tag and then walks to the matching end tag; the number readers convert
 * what lies between.
 */
#include "framework/result_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "anacore/text/numbers.h"

namespace zor {
namespace {

// Writes elements one after the other into a text that keeps its capacity.
class ElementWriter {
 public:
  // Clearing first means that a record without values leaves an empty text, not the row before.
  explicit ElementWriter(std::string& text) : text_(text) { text_.clear(); }

  void text(std::string_view name, std::string_view value) {
    text_.append("<").append(name).append(">").append(value);
    text_.append("</").append(name).append(">");
  }
  void number(std::string_view name, double value) {
    NumberBuffer buffer;
    text(name, zorRealToStringC(value, buffer));
  }
  void integer(std::string_view name, std::int32_t value) {
    char buffer[16];
    // The longest value, -2147483648, takes 11 of the 16 characters, so the conversion cannot fail
    // and its error code is not read.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text(name, std::string_view(buffer, end - buffer));
  }

  template <typename Value>
  void number(std::string_view name, const std::optional<Value>& value) {
    // An absent value writes no element at all, so reading it back finds nothing, not zero.
    if (!value) return;
    if constexpr (std::is_integral_v<Value>) {
      integer(name, static_cast<std::int32_t>(*value));
    } else {
      number(name, *value);
    }
  }

 private:
  std::string& text_;
};

bool endsName(char c) { return c == ' ' || c == '/' || c == '>'; }

// A result text ends at its first zero byte.
std::string_view upToZero(std::string_view text) {
  // Without a zero byte find gives npos, and the minimum is then the whole size.
  return text.substr(0, std::min(text.size(), text.find('\0')));
}

// The element in a text already cut at its zero.
std::optional<std::string_view> findElement(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    const std::string_view rest = text.substr(at + 1);
    if (!rest.starts_with(name)) continue;
    // A name that runs to the very end of the text counts as whole, as there is no next character
    // to test.
    if (rest.size() > name.size() && !endsName(rest[name.size()])) continue;
    const std::size_t close = text.find('>', at);
    return text.substr(at,
                       close == std::string_view::npos ? std::string_view::npos : close - at + 1);
  }
  return std::nullopt;
}

}  // namespace

void zorModelPredictedValueSerializeInto(std::string& text, const ZORModelPredictedValue& record) {
  ElementWriter out(text);
  out.number("predVal", record.predictedValue);
  out.number("loQLabel", record.lowerQuantileLabel);
  out.number("hiQLabel", record.upperQuantileLabel);
  out.number("RegionID", record.regionId);
}

void zorModelPredictedClassSerializeInto(std::string& text, const ZORModelPredictedClass& record) {
  ElementWriter out(text);
  if (record.classLabel) out.text("ClassID", *record.classLabel);
  out.number("Confidence", record.confidence);
}

void zorModelAssignedClusterSerializeInto(std::string& text,
                                          const ZORModelAssignedCluster& record) {
  ElementWriter out(text);
  out.number("ClusID1", record.clusId1);
  out.number("Score1", record.score1);
  out.number("ClusID2", record.clusId2);
  out.number("Score2", record.score2);
  out.number("Conf", record.conf);
}

std::optional<std::string_view> zorXmlFindElem(std::string_view text, std::string_view name) {
  return findElement(upToZero(text), name);
}

std::optional<std::string_view> zorXmlFindContent(std::string_view text, std::string_view name) {
  text = upToZero(text);
  const std::optional<std::string_view> tag = findElement(text, name);
  // An empty tag ends in a slash and '>', so its last character but one is the slash.
  if (!tag || (tag->size() >= 2 && (*tag)[tag->size() - 2] == '/')) return std::nullopt;
  const std::size_t start = static_cast<std::size_t>(tag->data() - text.data()) + tag->size();
  const std::string_view rest = text.substr(start);
  // Elements whose names begin with this one count for the depth, as they always have.
  int depth = 0;
  // At depth 0 the next end tag closes the element. An inner start tag of the same name raises the
  // depth to 1, so the first end tag only brings it back to 0 and the second one ends the content.
  for (std::size_t at = rest.find('<'); at != std::string_view::npos; at = rest.find('<', at + 1)) {
    const std::string_view after = rest.substr(at + 1);
    if (after.starts_with('/') && after.substr(1).starts_with(name)) {
      if (depth == 0) return rest.substr(0, at);
      --depth;
    } else if (after.starts_with(name)) {
      ++depth;
    }
  }
  return rest;
}

std::optional<double> resultElementDouble(std::string_view text, std::string_view name) {
  const std::optional<std::string_view> content = zorXmlFindContent(text, name);
  return content ? zorStringToRealC(*content) : std::nullopt;
}

std::optional<std::int32_t> resultElementInteger(std::string_view text, std::string_view name) {
  const std::optional<std::string_view> content = zorXmlFindContent(text, name);
  if (!content) return std::nullopt;
  const long value = leadingInteger(*content);
  // A long may be wider than 32 bits: 3000000000 becomes 2147483647 instead of wrapping to a
  // negative number.
  return static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace zor
