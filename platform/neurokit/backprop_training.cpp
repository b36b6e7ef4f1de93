// Learning of the back-propagation network: the error's derivatives by every weight and bias for
// one record, a step against them, and the random start values.

#include <random>

#include "neurokit/backprop_network.h"

namespace zor {

// The error of a record is half the weighted sum of squared differences of outputs and targets;
// the deltas are its derivatives by each unit's weighted sum.
void BackPropNetwork::backward(std::span<const double> target) {
  const std::size_t last = sizes_.size() - 1;
  const std::span<const double> factors = errorFactors_.values();
  for (std::size_t o = 0; o < activations_[last].size(); ++o) {
    const double y = activations_[last][o];
    deltas_[last][o] = factors[o] * (y - target[o]) * y * (1.0 - y);
  }
  for (std::size_t layer = last - 1; layer >= 1; --layer) {
    const std::span<const double> w = weights(static_cast<long>(layer + 1));
    const std::size_t fanIn = activations_[layer].size();
    for (std::size_t s = 0; s < fanIn; ++s) {
      double sum = 0.0;
      for (std::size_t t = 0; t < deltas_[layer + 1].size(); ++t)
        sum += w[t * fanIn + s] * deltas_[layer + 1][t];
      const double a = activations_[layer][s];
      deltas_[layer][s] = sum * a * (1.0 - a);
    }
  }
}

void BackPropNetwork::step() {
  const double rate = learningRate_.getFloat(), inertia = momentum_.getFloat();
  for (std::size_t layer = 1; layer < sizes_.size(); ++layer) {
    const std::vector<double>& sources = activations_[layer - 1];
    const std::span<double> w = weights(static_cast<long>(layer));
    const std::span<double> b = biases(static_cast<long>(layer));
    for (std::size_t t = 0; t < b.size(); ++t) {
      for (std::size_t s = 0; s < sources.size(); ++s) {
        double& change = weightSteps_[layer - 1][t * sources.size() + s];
        change = -rate * deltas_[layer][t] * sources[s] + inertia * change;
        w[t * sources.size() + s] += change;
      }
      double& change = biasSteps_[layer - 1][t];
      change = -rate * deltas_[layer][t] + inertia * change;
      b[t] += change;
    }
  }
}

// Each network draws from a generator of its own, seeded by its seed parameter, so that two
// networks of one run start apart and a run can be repeated.
void BackPropNetwork::initializeWeights() {
  std::mt19937 generator(static_cast<std::mt19937::result_type>(seed_.getDiscrete()));
  std::uniform_real_distribution<double> start(-0.5, 0.5);
  for (std::size_t layer = 1; layer < sizes_.size(); ++layer) {
    for (double& w : weights(static_cast<long>(layer))) w = start(generator);
    for (double& b : biases(static_cast<long>(layer))) b = start(generator);
  }
  reset();
}

}  // namespace zor
