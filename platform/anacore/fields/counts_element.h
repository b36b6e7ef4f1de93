// PMML's Counts element, which both kinds of statistics begin with. Private to this folder.
#pragma once

#include <optional>
#include <span>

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

// Nothing when the element is absent or its numbers cannot be counts.
inline std::optional<Counts> readCounts(DOM_Element parent) {
  const DOM_Element element = parent.getFirstElementChildWithName("Counts");
  const Counts counts{element.getIntegerAttribute("totalFreq").value_or(-1),
                      element.getIntegerAttribute("missingFreq").value_or(0)};
  if (counts.missing < 0 || counts.missing > counts.total || counts.total > kLargestCount) {
    return std::nullopt;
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
