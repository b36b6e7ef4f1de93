/*
 * Converts number arrays to and from the Array element, with one template per direction shared by
 * reals and integers. Writing joins the numbers with blanks and states their count; reading splits
 * the text into words, parses each and compares the result with the stated count.
 */
#include "anacore/xml/pmml.h"

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"

namespace zor {
namespace {

template <typename Number>
void writeNumbers(ZORUXMLostream& xml, std::string_view type, std::span<const Number> values) {
  std::string text;
  for (const Number value : values) {
    if (!text.empty()) text += ' ';
    text += makeTokens(value).front();
  }
  xml.startElem("Array").writeAttr("n", values.size()).writeAttr("type", type);
  xml.writePCDATA(text).endElem();
}

template <typename Number>
std::optional<std::vector<Number>> readNumbers(DOM_Element array,
                                               std::optional<Number> (*parse)(std::string_view)) {
  if (!array) return std::nullopt;
  const std::string text = array.getText();
  std::vector<Number> values;
  for (const std::string_view word : words(text)) {
    const std::optional<Number> value = parse(word);
    // One bad word gives up the whole array, so that a caller never gets a shortened one.
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  const long count = std::ssize(values);
  // A missing or unreadable n passes, because count stands in for it. Three numbers with an n of 4
  // give nothing.
  if (array.getIntegerAttribute("n").value_or(count) != count) return std::nullopt;
  return values;
}

}  // namespace

std::string_view copyrightNotice() { return ZOR_COPYRIGHT_NOTICE; }

void writeArray(ZORUXMLostream& xml, std::span<const double> values) {
  writeNumbers(xml, "real", values);
}

void writeArray(ZORUXMLostream& xml, std::span<const long> values) {
  writeNumbers(xml, "int", values);
}

std::optional<std::vector<double>> readRealArray(DOM_Element array) {
  return readNumbers(array, zorStringToRealC);
}

std::optional<std::vector<long>> readIntegerArray(DOM_Element array) {
  return readNumbers(array, zorStringToInteger);
}

}  // namespace zor
