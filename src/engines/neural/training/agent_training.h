// The training support of the neural layer that is not a member of the agent (the members are
// declared with the agent): the fixed notices of model deployment.
#pragma once

#include "engines/neural/agent.h"

namespace zor {

// Each writes a notice that deployment is not offered here into `file`, and returns 1.
int zorGenerateBkpClassModel(const char* unused, const char* file);
int zorGenerateBkpPredModel(const char* unused, const char* file);
int zorGenerateMapClusModel(const char* unused, const char* file);

}  // namespace zor
