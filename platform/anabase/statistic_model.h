// The statistics passes of a mining run: reads the whole input through its statistics filter,
// once for the values and once more for the histograms of continuous fields whose bucket limits
// were placed at the end of the first. Between the two the caller may change those limits.
//
// Borrows the input and the filter. One thread at a time.
#pragma once

#include "anacore/data/statistics_filter.h"

namespace zor {

class ZORBStatisticModel {
 public:
  // `input` is the filter or an input above it; the statistics are those of `names`.
  ZORBStatisticModel(long totalRecords, ZORDataInput& input, ZORInStatisticsFilter& filter,
                     const NameList& names, bool withStatistics = true);

  // Reads one whole pass. An error when the input fails, or holds other than totalRecords records.
  ReturnCode runPass(long pass);
  // Whether the filter needs no further pass.
  bool isLastPass() const { return filter_.isComplete(); }

 private:
  long totalRecords_;
  ZORDataInput& input_;
  ZORInStatisticsFilter& filter_;
};

}  // namespace zor
