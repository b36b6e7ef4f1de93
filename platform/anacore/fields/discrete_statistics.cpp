#include "anacore/fields/discrete_statistics.h"

#include <numeric>

#include "anacore/fields/counts_element.h"
#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/xml/pmml.h"

namespace zor {

ZORDiscreteStatistics::ZORDiscreteStatistics(std::vector<long> frequencies, long missing)
    : frequencies_(std::move(frequencies)), missing_(missing) {
  values_ = std::accumulate(frequencies_.elements().begin(), frequencies_.elements().end(), 0L);
}

void ZORDiscreteStatistics::update(long index, long count) {
  if (index < 0) {
    missing_ += count;
    return;
  }
  frequencies_.at(index) += count;
  values_ += count;
}

ReturnCode ZORDiscreteStatistics::updateRemove(long index) {
  if ((index < 0 ? missing_ : getFrequency(index)) == 0) return kError;
  update(index, -1);
  return kDone;
}

void ZORDiscreteStatistics::resetAll() {
  frequencies_.reset();
  values_ = 0;
  missing_ = 0;
}

void ZORDiscreteStatistics::saveXML(ZORUXMLostream& xml) const {
  writeCounts(xml, {getNumberOfRecords(), missing_});
  xml.startElem("DiscrStats");
  writeArray(xml, frequencies_.elements());
  xml.endElem();
}

ReturnCode ZORDiscreteStatistics::loadXML(DOM_Element parent, long numberOfValues) {
  const auto counts = readCounts(parent);
  if (!counts) return fileError(msg::kBadElement, parent.getTagName(), "Counts");
  auto frequencies = readIntegerArray(
      parent.getFirstElementChildWithName("DiscrStats").getFirstElementChildWithName("Array"));
  if (!frequencies || std::ssize(*frequencies) > numberOfValues || !arePlausible(*frequencies)) {
    return fileError(msg::kBadElement, parent.getTagName(), "DiscrStats");
  }
  *this = ZORDiscreteStatistics(std::move(*frequencies), counts->missing);
  return kDone;
}

}  // namespace zor
