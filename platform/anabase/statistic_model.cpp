/*
 * Reads an input to its end once per pass and itself keeps only a count; the statistics gather in
 * the filter as the records run through it.
 */
#include "anabase/statistic_model.h"

namespace zor {

ZORBStatisticModel::ZORBStatisticModel(long totalRecords, ZORDataInput& input,
                                       ZORInStatisticsFilter& filter, const NameList& names,
                                       bool withStatistics)
    : totalRecords_(totalRecords), input_(input), filter_(filter) {
  if (withStatistics) filter_.setWithStatistics(names);
}

ReturnCode ZORBStatisticModel::runPass(long pass) {
  const ReturnCode opened = pass <= 1 ? input_.open() : input_.rewind();
  if (opened < 0) return opened;
  long records = 0;
  while (input_.getNextRecord()) ++records;
  if (input_.getState() != ZORDataInput::State::kEndOfData) return kError;
  // Compared after a full read: with 100 expected, 99 or 101 is an error, while kUnknownSize turns
  // the comparison off.
  if (totalRecords_ != ZORDataInput::kUnknownSize && records != totalRecords_) return kError;
  return kDone;
}

}  // namespace zor
