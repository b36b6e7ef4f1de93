/*
 * Counts records on their way through. stage_ tells what is still to be gathered and pass_ how far
 * the current reading has come; the stage moves on only in endPass, at the true end of the data.
 */
#include "anacore/data/statistics_filter.h"

#include <algorithm>

namespace zor {

void ZORInStatisticsFilter::setWithStatistics(const NameList& names) {
  fields_.clear();
  for (ZORField* field : getFields(names)) {
    // A field listed twice would count each value twice.
    if (std::ranges::find(fields_, field) == fields_.end()) fields_.push_back(field);
  }
  awaitingHistogram_.clear();
  stage_ = Stage::kValues;
}

ReturnCode ZORInStatisticsFilter::open() {
  pass_ = Pass::kNotBegun;
  return ZORInputFilter::open();
}

ReturnCode ZORInStatisticsFilter::rewind() {
  pass_ = Pass::kNotBegun;
  return ZORInputFilter::rewind();
}

bool ZORInStatisticsFilter::getNextRecord() {
  // Begun only when a record is asked for, so opening or rewinding alone does not wipe the
  // statistics.
  if (pass_ == Pass::kNotBegun) beginPass();
  if (ZORInputFilter::getNextRecord()) {
    countRecord();
    return true;
  }
  // After a failure the stage stays as it was, and the next pass starts the same work afresh.
  if (pass_ == Pass::kUnderWay && getState() == State::kEndOfData) endPass();
  return false;
}

void ZORInStatisticsFilter::beginPass() {
  pass_ = Pass::kUnderWay;
  if (stage_ == Stage::kValues) {
    for (ZORField* field : fields_) {
      field->continuousStatistics().resetAll();
      field->discreteStatistics().resetAll();
    }
  }
  // The list is empty in the first pass. In the second, this sizes the histograms for the limits
  // as they now stand.
  for (ZORField* field : awaitingHistogram_) field->continuousStatistics().resetHistogram();
}

void ZORInStatisticsFilter::countRecord() {
  if (stage_ == Stage::kValues) {
    for (ZORField* field : fields_) field->updateStatistics();
  }
  for (ZORField* field : awaitingHistogram_) {
    if (const auto value = field->getNumericValue()) {
      field->continuousStatistics().updateHistogram(*value);
    }
  }
}

void ZORInStatisticsFilter::endPass() {
  pass_ = Pass::kEnded;
  awaitingHistogram_.clear();
  if (stage_ == Stage::kValues) {
    for (ZORField* field : fields_) {
      if (!field->isContinuous() || field->continuousStatistics().hasLimits()) continue;
      field->continuousStatistics().makeAbsoluteLimits();
      awaitingHistogram_.push_back(field);
    }
  }
  stage_ = awaitingHistogram_.empty() ? Stage::kComplete : Stage::kHistograms;
}

}  // namespace zor
