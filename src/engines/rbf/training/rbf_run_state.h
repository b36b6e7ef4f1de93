// What an RBF model holds during a mining run: the run's settings, its input chain, the
// supplementary and predicted fields, the training limits and the quantile sort.
//
// The filters each wrap the one declared before them, and go in the reverse order. The fields
// belong to the data source; the settings to the driver. One thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "anacore/data/data_input.h"
#include "anacore/data/lookaside_buffer.h"
#include "anacore/data/sample_filter.h"
#include "anacore/data/sort_filter.h"
#include "anacore/data/statistics_filter.h"
#include "engines/rbf/training/rbf_parameters.h"
#include "engines/rbf/training/training_filter.h"

namespace zor {

struct ZORRBFRunState {
  const ZORValuePredictionParameters* parameters = nullptr;
  ZORDataInput* dataSource = nullptr;
  ZORDataInput* current = nullptr;

  std::unique_ptr<ZORRTrainingFilter> trainingFilter;
  std::unique_ptr<ZORLookasideBuffer> lookaside;
  std::unique_ptr<ZORInSampleFilter> inSample;
  std::unique_ptr<ZORInStatisticsFilter> statistics;

  NameList activeNames;
  NameList supplementaryNames;
  NumericFieldList supplementaryContinuous;
  NumericFieldList supplementaryDiscreteNumeric;
  CategoricalFieldList supplementaryCategorical;
  NumericFieldList outlierMarked;
  ZORField* predicted = nullptr;

  double accuracy = 0.0;
  long minRegionSize = 0;
  long minPasses = 0;
  long maxPasses = 0;
  long maxCentres = 0;
  long inCount = 200;
  long outCount = 100;
  long passCounter = 1;
  bool produceGainsChart = false;

  std::unique_ptr<ZORNumericField> quantileField;
  std::unique_ptr<ZOROutSortFilter> sortFilter;

  // Set where the run cannot go on at all (a region without variance): the driver's exit status 2.
  bool fatal = false;

  bool isTraining() const { return parameters->cvUseMode == ZOR_UseMode::kTraining; }
  bool isTest() const { return parameters->cvUseMode == ZOR_UseMode::kTest; }
  // Whether the record last read lies in the training sample; always outside it in a test run.
  bool inSampleRecord() const { return inSample != nullptr && inSample->isInSample(); }
};

}  // namespace zor
