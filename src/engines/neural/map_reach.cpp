#include "engines/neural/map_reach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "anacore/messages/message_service.h"
#include "engines/neural/messages.h"

namespace zor::kohonen {

double room(long inputs) {
  const auto n = static_cast<double>(std::max(inputs, 1L));
  return std::sqrt(std::numeric_limits<double>::max() / (8.0 * n));
}

ReturnCode checkWeights(const KohonenMapNetwork& map) {
  const long inputs = map.numberOfInputs();
  const double most = room(inputs);
  const std::span<const double> weights = map.weights();
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (std::abs(weights[i]) <= most) continue;
    const auto m = static_cast<std::size_t>(std::max(inputs, 1L));
    return miningError(neural::msg::kWeightBeyondRoom, static_cast<long>(i / m),
                       static_cast<long>(i % m), weights[i], most, inputs);
  }
  return kDone;
}

// A squared distance is rounded to about 2^-52 of itself. An input within 2^26 times the map's
// extent E (its largest weight, and at least 1) has squared distances of at most about 2^52 E²,
// rounded by about E², while two units whose weights differ by more than 2^-27 E lie farther apart
// than that: the nearest unit is found. Beyond that reach the units tie, and the first unit would
// win whichever side the input lies on. The room bounds the reach, so no distance overflows.
double reachOf(const KohonenMapNetwork& map) {
  double extent = 1.0;
  for (const double weight : map.weights()) extent = std::max(extent, std::abs(weight));
  return std::min(std::ldexp(extent, 26), room(map.numberOfInputs()));
}

}  // namespace zor::kohonen
