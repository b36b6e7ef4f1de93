// How often each value of a discrete field occurred, by the field's value index. A plain value.
#pragma once

#include <utility>
#include <vector>

#include "anacore/fields/zor_array.h"
#include "anacore/messages/return_code.h"
#include "anacore/xml/dom_node.h"
#include "anacore/xml/markup_writer.h"

namespace zor {

class ZORDiscreteStatistics {
 public:
  ZORDiscreteStatistics() = default;
  explicit ZORDiscreteStatistics(std::vector<long> frequencies, long missing = 0);

  // Counts `count` records with that value index. A negative index means that they lack a value.
  void update(long index, long count = 1);
  // Takes one record back. An error, without a message, when none such was counted.
  ReturnCode updateRemove(long index);
  void resetAll();

  // May be shorter than the field's value range.
  const ZORArray<long>& getFrequencies() const { return frequencies_; }
  long getFrequency(long index) const { return frequencies_.get(index); }
  long getSumOfFrequencies() const { return values_; }
  long getNumberOfRecords() const { return values_ + missing_; }

  // The content of a UnivariateStats or PartitionFieldStats element. Loading raises a message when
  // it fails, as it does for more frequencies than `numberOfValues`.
  void saveXML(ZORUXMLostream& xml) const;
  ReturnCode loadXML(DOM_Element parent, long numberOfValues);

 private:
  ZORArray<long> frequencies_;
  long values_ = 0;
  long missing_ = 0;
};

}  // namespace zor
