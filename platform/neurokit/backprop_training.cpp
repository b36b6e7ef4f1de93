// Learning of the back-propagation network: the error's derivatives by every weight and bias for
// one record, a step against them, and the random start values.

#include <algorithm>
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

namespace {

constexpr double kRateGrowth = 1.1;
constexpr double kRateCut = 0.5;
// Beyond this a rate only saturates the units; a network stuck there must not grow it for ever.
constexpr double kHighestRate = 10.0;
// An epoch's error may rise by this share before its steps are taken back: by noise alone, the
// error of per-record descent moves a little from epoch to epoch.
constexpr double kErrorTolerance = 0.01;

}  // namespace

// The epoch's error was gathered while the weights moved, from the weights kept on: the steps
// of an epoch that did worse are taken back all together.
void BackPropNetwork::adaptLearningRate(double meanSquaredError) {
  const bool rose = keptError_ >= 0.0 && meanSquaredError > keptError_ * (1.0 + kErrorTolerance);
  const std::size_t layers = sizes_.size() - 1;
  if (rose) {
    for (std::size_t layer = 1; layer <= layers; ++layer) {
      std::ranges::copy(keptWeights_[layer - 1], weights(static_cast<long>(layer)).begin());
      std::ranges::copy(keptBiases_[layer - 1], biases(static_cast<long>(layer)).begin());
    }
    reset();
    learningRate_.setFloat(learningRate_.getFloat() * kRateCut);
    return;
  }
  if (const double rate = learningRate_.getFloat(); keptError_ >= 0.0 && rate < kHighestRate) {
    learningRate_.setFloat(std::min(rate * kRateGrowth, kHighestRate));
  }
  for (std::size_t layer = 1; layer <= layers; ++layer) {
    std::ranges::copy(weights(static_cast<long>(layer)), keptWeights_[layer - 1].begin());
    std::ranges::copy(biases(static_cast<long>(layer)), keptBiases_[layer - 1].begin());
  }
  keptError_ = meanSquaredError;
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
