/*
 * Pulls records from the lower input until accept lets one through, marking outliers on the way.
 * initialize must come first, since it supplies the model and the active fields that the other
 * steps read.
 */
#include "engines/rbf/training/training_filter.h"

#include <cmath>

#include "engines/rbf/rbf_model.h"
#include "engines/rbf/training/rbf_run_state.h"

namespace zor {

void ZORRTrainingFilter::initialize(ZORRBFModel* model) {
  model_ = model;
  active_ = model->run().dataSource->getFields(model->run().activeNames);
}

ReturnCode ZORRTrainingFilter::open() {
  // An input that is already open or exhausted is rewound instead of opened a second time.
  const State state = getLowerLevelInput().getState();
  if (state == State::kEndOfData || state == State::kReady) return getLowerLevelInput().rewind();
  return getLowerLevelInput().open();
}

bool ZORRTrainingFilter::accept() const {
  const ZORRBFRunState& run = model_->run();
  if (run.parameters->cvUseMode == ZOR_UseMode::kApplication) return true;
  if (run.predicted == nullptr || !run.predicted->isValid()) return false;
  long present = 0;
  for (const ZORField* field : active_) present += field->isValid() ? 1 : 0;
  // The limit is strict: of 8 active fields, 2 are too few and 3 suffice.
  return static_cast<double>(present) / static_cast<double>(active_.size()) > 0.25;
}

bool ZORRTrainingFilter::getNextRecord() {
  const ZORRBFRunState& run = model_->run();
  while (getLowerLevelInput().getNextRecord()) {
    model_->countRecord();
    if (model_->outlierTreatment() == ZOR_OutlierTreatment::kMissingValues) {
      // Marking comes before accept, so an outlier counts as a missing value there. The valid
      // range is half-open: a value equal to the upper limit is an outlier.
      for (ZORNumericField* field : run.outlierMarked) {
        if (run.isTest() && field == run.predicted) continue;
        const auto value = field->getNumericValue();
        const ZORContinuousStatistics& stats = field->continuousStatistics();
        if (value && hasValidRange(stats) &&
            (*value < stats.getLowerValidLimit() || *value >= stats.getUpperValidLimit())) {
          field->replaceValue(*value, false);
        }
      }
    }
    if (accept()) {
      const ZORNumericField* target =
          run.predicted != nullptr ? run.predicted->asNumeric() : nullptr;
      if (target != nullptr) {
        largestTarget_ =
            std::fmax(largestTarget_, std::fabs(target->getNumericValue().value_or(0.0)));
      }
      return true;
    }
  }
  return false;
}

bool ZORRTrainingFilter::skipRecord(long count) {
  if (count < 1) return true;
  bool delivered = true;
  // Counts accepted records, so rejected ones in between are passed over as well. Skipped records
  // still enter largestTarget_.
  for (long i = 0; i < count && delivered; ++i) delivered = getNextRecord();
  return delivered;
}

}  // namespace zor
