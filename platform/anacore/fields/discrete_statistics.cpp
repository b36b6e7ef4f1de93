/*
 * Counts records by value index and keeps a running total beside the frequencies, so that the
 * number of values needs no summing. Counting and taking back share one path, which moves a
 * frequency and the total together. Loading checks a whole document first and replaces the object
 * last.
 */
#include "anacore/fields/discrete_statistics.h"

#include <numeric>

#include "anacore/fields/counts_element.h"
#include "anacore/fields/statistics_fault.h"
#include "anacore/messages/message_service.h"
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
  // Refusing at zero keeps each count from going negative, since the removal below is an update by
  // -1.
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

// A refused document leaves the present statistics as they were. The number of values comes from
// the frequencies, not from totalFreq.
ReturnCode ZORDiscreteStatistics::loadXML(DOM_Element parent, long numberOfValues) {
  StatisticsFault fault;
  const auto counts = readCounts(parent, fault);
  if (!counts) return refuseStatistics(parent, fault);
  const DOM_Element array =
      parent.getFirstElementChildWithName("DiscrStats").getFirstElementChildWithName("Array");
  auto frequencies = readIntegerArray(array);
  if (!frequencies) {
    arrayFault(fault, array, "DiscrStats frequencies", zorStringToInteger);
    return refuseStatistics(parent, fault);
  }
  // More frequencies than the field has values.
  if (std::ssize(*frequencies) > numberOfValues) {
    attributeFault(fault, array, "n");
    return refuseStatistics(parent, fault);
  }
  long total = 0;
  for (std::size_t i = 0; i < frequencies->size(); ++i) {
    const long frequency = (*frequencies)[i];
    // Comparing with what is left below the limit, rather than adding first, means that the sum
    // cannot overflow even for a huge entry.
    if (frequency < 0 || frequency > kLargestCount - total) {
      fault = {"DiscrStats frequencies[" + std::to_string(i + 1) + "]", std::to_string(frequency)};
      return refuseStatistics(parent, fault);
    }
    total += frequency;
  }
  *this = ZORDiscreteStatistics(std::move(*frequencies), counts->missing);
  return kDone;
}

}  // namespace zor
