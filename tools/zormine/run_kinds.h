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

// Ranges that the settings of several kinds share. A million passes or clusters is more than a
// table needs, and a larger number would keep a run going for good.
inline constexpr Range<long> kMostPasses{0, 1'000'000};
inline constexpr Range<long> kMostClusters{0, 1'000'000};
// The units of a Kohonen map's side: a thousand by a thousand holds the most clusters.
inline constexpr Range<long> kMapSide{0, 1'000};
inline constexpr Range<long> kSwitch{0, 1};

}  // namespace zor::tool
