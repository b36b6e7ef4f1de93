// Gathers the statistics of some fields from the records that pass through it.
//
// The first whole pass starts the statistics afresh and counts every value. Continuous fields that
// had no bucket limits get them at its end, and the next whole pass fills their histograms; the
// limits may be changed in between. After that the filter only passes records on. A pass that is
// given up half-way is made again.
#pragma once

#include "anacore/data/data_input.h"

namespace zor {

class ZORInStatisticsFilter final : public ZORInputFilter {
 public:
  using ZORInputFilter::ZORInputFilter;

  // Chooses the fields, and starts over.
  void setWithStatistics(const NameList& names);
  // Whether no further pass is needed.
  bool isComplete() const { return stage_ == Stage::kComplete; }

  ReturnCode open() override;
  ReturnCode rewind() override;
  bool getNextRecord() override;

 private:
  enum class Stage { kValues, kHistograms, kComplete };
  enum class Pass { kNotBegun, kUnderWay, kEnded };

  void beginPass();
  void countRecord();
  void endPass();

  FieldList fields_;
  FieldList awaitingHistogram_;
  Stage stage_ = Stage::kValues;
  Pass pass_ = Pass::kNotBegun;
};

}  // namespace zor
