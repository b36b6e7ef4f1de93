// PMML's Counts element, which both kinds of statistics begin with. Private to this folder.
#pragma once

#include <optional>
#include <span>

#include "anacore/fields/statistics_fault.h"
#include "anacore/xml/dom_node.h"
#include "anacore/xml/markup_writer.h"

namespace zor {

struct Counts {
  long total = 0;
  long missing = 0;
};

// Far beyond any table, and small enough that sums of counts cannot overflow.
inline constexpr long kLargestCount = 1L << 40;

inline void writeCounts(ZORUXMLostream& xml, Counts counts) {
  xml.startElem("Counts").writeAttr("totalFreq", counts.total);
  xml.writeAttr("missingFreq", counts.missing).endElem();
}

// Nothing, with the place in `fault`, when the element is absent or its numbers cannot be counts.
inline std::optional<Counts> readCounts(DOM_Element parent, StatisticsFault& fault) {
  const DOM_Element element = parent.getFirstElementChildWithName("Counts");
  if (!element) return missingFault(fault, "Counts"), std::nullopt;
  std::optional<long> total;
  std::optional<long> missing;
  if (!readIntegerAttribute(element, "totalFreq", total, fault) ||
      !readIntegerAttribute(element, "missingFreq", missing, fault)) {
    return std::nullopt;
  }
  if (!total) return missingFault(fault, "Counts@totalFreq"), std::nullopt;
  const Counts counts{*total, missing.value_or(0)};
  if (counts.total < 0 || counts.total > kLargestCount) {
    return attributeFault(fault, element, "totalFreq"), std::nullopt;
  }
  if (counts.missing < 0 || counts.missing > counts.total) {
    return attributeFault(fault, element, "missingFreq"), std::nullopt;
  }
  return counts;
}

inline bool arePlausible(std::span<const long> frequencies) {
  long sum = 0;
  for (const long frequency : frequencies) {
    if (frequency < 0 || frequency > kLargestCount - sum) return false;
    sum += frequency;
  }
  return true;
}

}  // namespace zor
