// Learning of the Kohonen map: start values, the shrinking neighbourhood and one step.

#include <algorithm>
#include <cmath>
#include <random>

#include "neurokit/kohonen_map.h"

namespace zor {

int KohonenMapNetwork::setArchitecture(long inputs, long rows, long columns) {
  if (inputs <= 0 || rows <= 0 || columns <= 0 || !inputs_.setDiscrete(inputs) ||
      !rows_.setDiscrete(rows) || !columns_.setDiscrete(columns)) {
    reportError(pyx::kBadArchitecture, {getName()});
    return 1;
  }
  weights_.setSize(rows * columns * inputs);
  // The seed is read here, so a setSeed() made later changes nothing until the map is sized again.
  std::mt19937 generator(static_cast<std::mt19937::result_type>(seed_.getDiscrete()));
  std::uniform_real_distribution<double> start(0.0, 1.0);
  for (double& w : weights_.values()) w = start(generator);
  epochsDone_.setDiscrete(0);
  computeGaussianParms();
  return 0;
}

void KohonenMapNetwork::setSigma(double initial, double final) {
  initialSigma_.setFloat(initial);
  finalSigma_.setFloat(final);
  computeGaussianParms();
}

void KohonenMapNetwork::setLearningRate(double initial, double final) {
  initialRate_.setFloat(initial);
  finalRate_.setFloat(final);
  computeGaussianParms();
}

void KohonenMapNetwork::computeGaussianParms() {
  const double longerSide = static_cast<double>(std::max(rows(), columns()));
  const double first = initialSigma_.getFloat() > 0.0 ? initialSigma_.getFloat() : 0.5 * longerSide;
  // The final width is held at or below the first, so the neighbourhood never widens over the
  // epochs.
  const double last = std::min(std::max(finalSigma_.getFloat(), 1e-3), first);
  // Dividing by one less than the epoch count puts the last epoch exactly on the final values; a
  // single epoch divides by 1. With 5 epochs and sigma going from 8 to 0.5, two epochs done give t
  // = 0.5 and sigma 8 * (1/16)^0.5 = 2. Epochs beyond the planned number stay at t = 1.
  const double span = static_cast<double>(std::max(epochs() - 1, 1L));
  const double t = std::clamp(static_cast<double>(epochsDone()) / span, 0.0, 1.0);
  sigma_.setFloat(first * std::pow(last / first, t));
  // The floor keeps the geometric path above 0, and an initial rate of 0 or less turns learning
  // off without a division by it.
  const double r0 = initialRate_.getFloat(), r1 = std::max(finalRate_.getFloat(), 1e-6);
  rate_.setFloat(r0 > 0.0 ? r0 * std::pow(r1 / r0, t) : 0.0);
}

void KohonenMapNetwork::learn(std::span<const double> input) {
  // The winner is found before any weight moves, so the score that process() averages is that of
  // the weights as they were before this step.
  findWinners(input);
  const std::size_t m = static_cast<std::size_t>(numberOfInputs());
  const double s = sigma_.getFloat(), rate = rate_.getFloat();
  // Units are numbered row by row: with 3 columns, unit 7 lies in row 2, column 1.
  const long winnerRow = winner_ / columns(), winnerColumn = winner_ % columns();
  const std::span<double> w = weights_.values();
  for (long unit = 0; unit < numberOfUnits(); ++unit) {
    const long row = unit / columns(), column = unit % columns();
    const double dr = static_cast<double>(row - winnerRow);
    const double dc = static_cast<double>(column - winnerColumn);
    // The winner takes the whole rate however narrow the neighbourhood, whose width may square to
    // 0.
    const double squared = dr * dr + dc * dc;
    // At rate 0.5 and sigma 1, a direct neighbour of the winner is pulled by 0.5 * exp(-0.5),
    // about 0.30.
    const double pull = squared == 0.0 ? rate : rate * std::exp(-squared / (2.0 * s * s));
    double* centre = w.data() + static_cast<std::size_t>(unit) * m;
    for (std::size_t i = 0; i < m; ++i) centre[i] += pull * (input[i] - centre[i]);
  }
}

}  // namespace zor
