// The kinds that the driver offers, each defined in a file of its own.
#pragma once

#include "zormine/mining_run.h"

namespace zor::tool {

RunKind regressionKind();
RunKind rbfKind();
RunKind demographicKind();
RunKind treeKind();
RunKind neuralKind();
RunKind kohonenKind();

}  // namespace zor::tool
