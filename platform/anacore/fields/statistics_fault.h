// Where the statistics of a field in a document hold what cannot be read, so that the message that
// refuses them names the place and what it holds. Private to this folder.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "anacore/xml/dom_node.h"

namespace zor {

struct StatisticsFault {
  std::string place;                // Element@attribute, or Element/Array[entry]
  std::optional<std::string> text;  // What the place holds; nothing where it is missing.
};

// Records the attribute as the fault and gives false.
inline bool attributeFault(StatisticsFault& fault, DOM_Element element,
                           std::string_view attribute) {
  fault = {element.getTagName() + "@" + std::string(attribute),
           element.getAttributeValue(attribute)};
  return false;
}

inline bool missingFault(StatisticsFault& fault, std::string place) {
  fault = {std::move(place), std::nullopt};
  return false;
}

// The number of an attribute, nothing where it is absent. False where it holds text that is no
// number, or with `finite` a number that is not finite.
inline bool readRealAttribute(DOM_Element element, std::string_view attribute,
                              std::optional<double>& value, StatisticsFault& fault,
                              bool finite = true) {
  value.reset();
  const auto text = element.getAttributeValue(attribute);
  if (!text) return true;
  value = zorStringToRealC(*text);
  if (value && (!finite || std::isfinite(*value))) return true;
  return attributeFault(fault, element, attribute);
}

inline bool readIntegerAttribute(DOM_Element element, std::string_view attribute,
                                 std::optional<long>& value, StatisticsFault& fault) {
  value.reset();
  const auto text = element.getAttributeValue(attribute);
  if (!text) return true;
  value = zorStringToInteger(*text);
  return value.has_value() || attributeFault(fault, element, attribute);
}

// Why an array that the PMML reader refused cannot be read: it is missing, an entry is no number
// of its type, or its count n differs from its entries.
template <typename Number>
bool arrayFault(StatisticsFault& fault, DOM_Element array, const std::string& place,
                std::optional<Number> (*parse)(std::string_view)) {
  if (!array) return missingFault(fault, place);
  const std::string text = array.getText();
  long entry = 0;
  for (const std::string_view word : words(text)) {
    ++entry;
    if (!parse(word)) {
      fault = {place + "[" + std::to_string(entry) + "]", std::string(word)};
      return false;
    }
  }
  return attributeFault(fault, array, "n");
}

// Raises the message for the statistics of the field that `parent` describes.
inline ReturnCode refuseStatistics(DOM_Element parent, const StatisticsFault& fault) {
  const std::string field = parent.getAttributeValue("field").value_or(parent.getTagName());
  if (fault.text) return fileError(msg::kStatisticsValueUnusable, field, fault.place, *fault.text);
  return fileError(msg::kStatisticsValueMissing, field, fault.place);
}

}  // namespace zor
