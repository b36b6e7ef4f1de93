// The first filter of every RBF run: it counts the records read and passes on only those that a
// run can use. Under outlier treatment 2 it marks outliers of the continuous fields as not valid
// (in a test run the target keeps its value). Training and test runs pass a record only when its
// target has a value and more than a quarter of the active fields have one; an application passes
// every record. It also keeps the largest magnitude of a numeric target among the records it
// passed, in or out of the sample. One thread at a time.
#pragma once

#include "anacore/data/data_input.h"

namespace zor {

class ZORRBFModel;

class ZORRTrainingFilter final : public ZORInputFilter {
 public:
  using ZORInputFilter::ZORInputFilter;

  void initialize(ZORRBFModel* model);

  ReturnCode open() override;
  bool getNextRecord() override;
  bool skipRecord(long count) override;

  double largestTargetMagnitude() const { return largestTarget_; }

 private:
  bool accept() const;

  ZORRBFModel* model_ = nullptr;  // Borrowed.
  FieldList active_;
  double largestTarget_ = 0.0;
};

}  // namespace zor
