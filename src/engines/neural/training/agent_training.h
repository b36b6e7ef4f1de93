// The training support of the neural layer that is not a member of the agent (the members are
// declared with the agent): the statistics pass of a run, and the fixed notices of model
// deployment.
#pragma once

#include "engines/neural/agent.h"

namespace zor {

// One pass that gives the named fields their statistics (two when continuous fields need their
// histograms), ending rewound. The number of records, or -1 when the input fails.
long ZORRAgent__computeStatistics(ZORDataInput& input, const NameList& statisticsFields);

// Each writes a notice that deployment is not offered here into `file`, and returns 1.
int zorGenerateBkpClassModel(const char* unused, const char* file);
int zorGenerateBkpPredModel(const char* unused, const char* file);
int zorGenerateMapClusModel(const char* unused, const char* file);

}  // namespace zor
