// The settings of the two neural mining runs: a classification network and a Kohonen map. The
// driver fills them; the runs copy what they need when they start. Numbers that are 0 or negative
// stand for the run's own defaults, which the runs' headers give.
#pragma once

#include "anacore/data/mining_parameters.h"

namespace zor {

struct ZORNeuralClassifParameters : ZORClassificationParameters {
  long cvNetworkModel = 0;  // Shown in the trace only.
  // 0, 0 and 1 ask for the architecture search; otherwise the sizes of up to three hidden layers.
  long cvNbHiddenUnits1 = 0;
  long cvNbHiddenUnits2 = 0;
  long cvNbHiddenUnits3 = 1;
  double cvLearnRate = 0.0;  // 0 learns with the automatic start values.
  double cvMomentum = 0.9;
  double cvAverageClassifError = -1.0;    // The accuracy to reach, in percent of the test records.
  double cvWorstCaseClassifError = -1.0;  // The error not to exceed, in percent.
  long cvNormalizeData = 1;
  long cvInFraction = 4;  // Of each in + out records, so many train and the rest test.
  long cvOutFraction = 1;
  long cvMaxNbOfPasses = 0;
};

struct ZORNeuralClusteringParameters : ZORClusteringParameters {
  long cvNetworkModel = 0;  // Shown in the trace only.
  long cvNormalizeData = 1;
  long cvNbOfNetworkRows = 0;  // 0 sizes the map from the number of clusters.
  long cvNbOfNetworkColumns = 0;
};

}  // namespace zor
