// The settings of an RBF mining run, beside those that all runs share. The driver fills them;
// a setting of 0 leaves the figure to the run, which derives it from the data.
#pragma once

#include <string>
#include <vector>

#include "anacore/data/mining_parameters.h"

namespace zor {

struct ZORValuePredictionParameters : ZORClusPredParameters {
  std::string pcvPredictedField;
  // Categories of a categorical target that count as 1.0; by default its first one.
  NameList pcvPredictedValues;

  // Output columns of an application.
  std::string pcvValueField = "predicted";
  std::string pcvRegionNbField = "region";
  std::string pcvLowerQuantileField = "lower_quantile";
  std::string pcvUpperQuantileField = "upper_quantile";

  bool cvComputeQuantiles = false;
  std::vector<double> pcvQuantileLimits = {2, 10, 25, 50, 75, 90, 98};
  bool cvProduceGainChart = false;

  // Training limits. The accuracy is the normalised error at which a region or the fit counts as
  // accurate; 0 never does.
  double cvAccuracy = 0.0;
  long cvMinRegionSize = 0;
  long cvMinNumberOfPasses = 0;
  long cvMaxNumberOfPasses = 0;
  long cvMaxNumberOfCenters = 0;
  // The alternating sample: so many records in, so many out. Invalid pairs become 200 and 100.
  long cvInFraction = 200;
  long cvOutFraction = 100;
};

}  // namespace zor
