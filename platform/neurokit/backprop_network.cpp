/*
 * Sizes, saves, runs and scores a layered network whose weights and biases lie in registered
 * buffers. setNetArchitecture() or restore() fills the parameters and buffers, and configure()
 * then derives the layer sizes and work space that the other methods rely on. Between beginEpoch()
 * and endEpoch(), process() runs forward() on each record and, when targets are present, counts
 * the result and in run mode 0 also learns from it. endEpoch() turns the counts into figures and
 * may adapt the learning rate.
 */
#include "neurokit/backprop_network.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

#include "neurokit/object_stream.h"

namespace zor {
namespace {

// These names identify the buffers in a saved network, so changing one breaks the match with files
// already written.
const char* const kWeightNames[] = {"W1", "W2", "W3"};
const char* const kBiasNames[] = {"B1", "B2", "B3"};

}  // namespace

BackPropNetwork::BackPropNetwork(std::string name)
    : PYXObject(std::move(name), pyx::kBackPropNetwork) {
  for (PYXParameter* parameter : std::initializer_list<PYXParameter*>{
           &inputs_, &hidden1_, &hidden2_, &hidden3_, &outputs_, &learningRate_, &momentum_,
           &autoLearning_, &threshold_, &seed_, &epochsDone_}) {
    registerParameter(*parameter);
  }
  for (long k = 0; k < kMaxHiddenLayers; ++k) {
    registerBuffer(kWeightNames[k], weights_[k]);
    registerBuffer(kBiasNames[k], biases_[k]);
  }
  // The output layer has a fixed name and the last slot, whatever the number of hidden layers. The
  // input buffer is not registered, as its content belongs to the current record.
  registerBuffer("Wout", weights_[kMaxHiddenLayers]);
  registerBuffer("Bout", biases_[kMaxHiddenLayers]);
  registerBuffer("ErrorFactors", errorFactors_);
  setStatus(kReady);
}

int BackPropNetwork::setNetArchitecture(long inputs, long hidden1, long hidden2, long hidden3,
                                        long outputs, int /*flag*/) {
  // A hidden size of 0 also clears those after it, so that no gap arises: hidden sizes 4, 0, 3 are
  // stored as 4, 0, 0.
  if (inputs <= 0 || outputs <= 0 || hidden1 < 0 || hidden2 < 0 || hidden3 < 0 ||
      !inputs_.setDiscrete(inputs) || !outputs_.setDiscrete(outputs) ||
      !hidden1_.setDiscrete(hidden1) || !hidden2_.setDiscrete(hidden1 > 0 ? hidden2 : 0) ||
      !hidden3_.setDiscrete(hidden1 > 0 && hidden2 > 0 ? hidden3 : 0)) {
    reportError(pyx::kBadArchitecture, {getName()});
    return 1;
  }
  // The buffers of the layers that exist get their sizes; the others are emptied.
  std::vector<long> sizes{inputs};
  for (const long hidden :
       {hidden1_.getDiscrete(), hidden2_.getDiscrete(), hidden3_.getDiscrete()}) {
    if (hidden > 0) sizes.push_back(hidden);
  }
  sizes.push_back(outputs);
  const long layers = static_cast<long>(sizes.size()) - 1;
  for (long k = 0; k <= kMaxHiddenLayers; ++k) {
    // For 4-3-2, layers is 2. Slot 0 gets 12 weights and 3 biases, slots 1 and 2 are emptied, and
    // slot 3, the output layer, gets 6 weights and 2 biases. The test of exists also keeps sizes
    // from being indexed past its end.
    const bool exists = k < layers - 1 || k == kMaxHiddenLayers;
    const long layer = k == kMaxHiddenLayers ? layers : k + 1;
    weights_[k].setSize(exists ? sizes[layer] * sizes[layer - 1] : 0);
    biases_[k].setSize(exists ? sizes[layer] : 0);
  }
  errorFactors_.setSize(outputs);
  std::ranges::fill(errorFactors_.values(), 1.0);
  epochsDone_.setDiscrete(0);
  // Must precede the start values, so that weights() and biases() already go by the new shape.
  if (!configure()) return 1;
  initializeWeights();
  return 0;
}

// Checks that the buffers fit the sizes and makes the work space. The buffer of the output layer
// is the last one whatever the number of hidden layers.
bool BackPropNetwork::configure() {
  std::vector<long> sizes{inputs_.getDiscrete()};
  for (const long hidden :
       {hidden1_.getDiscrete(), hidden2_.getDiscrete(), hidden3_.getDiscrete()}) {
    if (hidden <= 0) break;
    sizes.push_back(hidden);
  }
  sizes.push_back(outputs_.getDiscrete());
  if (sizes.front() <= 0 || sizes.back() <= 0) return false;
  const long layers = static_cast<long>(sizes.size()) - 1;
  for (long layer = 1; layer <= layers; ++layer) {
    const long k = layer == layers ? kMaxHiddenLayers : layer - 1;
    if (weights_[k].getSize() != sizes[layer] * sizes[layer - 1] ||
        biases_[k].getSize() != sizes[layer]) {
      return false;
    }
  }
  // Slots of absent hidden layers must be empty, or the stored sizes and buffers contradict each
  // other. For 4-3-2 these are slots 1 and 2.
  for (long k = layers - 1; k < kMaxHiddenLayers; ++k) {
    if (weights_[k].getSize() != 0 || biases_[k].getSize() != 0) return false;
  }
  if (errorFactors_.getSize() != sizes.back()) return false;
  // Set only after every check, so a refused shape leaves the former work space alone. It must
  // also come before weights() is called below, which finds the output layer's slot through
  // sizes_.
  sizes_ = sizes;
  activations_.assign(sizes.size(), {});
  for (std::size_t layer = 0; layer < sizes.size(); ++layer)
    activations_[layer].assign(sizes[layer], 0.0);
  deltas_ = activations_;
  weightSteps_.assign(layers, {});
  biasSteps_.assign(layers, {});
  for (long layer = 1; layer <= layers; ++layer) {
    weightSteps_[layer - 1].assign(weights(layer).size(), 0.0);
    biasSteps_[layer - 1].assign(sizes[layer], 0.0);
  }
  // Only the shape matters here. The negative keptError_ marks that no epoch has been kept yet,
  // which a mean of squares can never be mistaken for.
  keptWeights_ = weightSteps_;
  keptBiases_ = biasSteps_;
  keptError_ = -1.0;
  return true;
}

// Weights and biases are found by the buffer names, so they are restored through the registry.
int BackPropNetwork::save(std::ostream& out) const { return PYXObject::save(out); }

int BackPropNetwork::restore(std::istream& in) {
  if (PYXObject::restore(in) != 1) return 0;
  // The base class brings back only registered values. The work space is rebuilt from them here,
  // so momentum starts again from zero.
  if (!configure()) {
    reportError(pyx::kBadArchitecture, {getName()});
    return 0;
  }
  return 1;
}

void BackPropNetwork::saveFigures(std::ostream& out) const {
  out << "F";
  for (const double figure : {percentCorrect_, percentIncorrect_, percentUnknown_, rmsError_}) {
    out << ' ';
    stream::writeReal(out, figure);
  }
  out << '\n';
}

bool BackPropNetwork::restoreFigures(std::istream& in) {
  std::string word;
  // Read into a local array first, so that a line that breaks off leaves the present figures
  // unchanged. The order must match saveFigures().
  double figures[4];
  if (!stream::readWord(in, word) || word != "F") return false;
  for (double& figure : figures) {
    if (!stream::readReal(in, figure)) return false;
  }
  percentCorrect_ = figures[0];
  percentIncorrect_ = figures[1];
  percentUnknown_ = figures[2];
  rmsError_ = figures[3];
  return true;
}

std::array<long, 4> BackPropNetwork::layerBoundaries() const {
  const long h = hiddenLayerCount();
  // For 4-3-2-2 the result is 4, 7, 9, 9: the first hidden layer has ids 4 to 6, the second 7 and
  // 8, and the outputs start at 9.
  long d3 = sizes_.front();
  for (long layer = 1; layer <= h; ++layer) d3 += sizes_[layer];
  const long d0 = sizes_.front();
  const long d1 = h >= 2 ? d0 + sizes_[1] : d3;
  const long d2 = h >= 3 ? d1 + sizes_[2] : d3;
  return {d0, d1, d2, d3};
}

long BackPropNetwork::neuronCount() const { return layerBoundaries()[3] + numberOfOutputs(); }

std::string BackPropNetwork::architectureText() const {
  std::string text;
  for (const long size : sizes_) text += (text.empty() ? "" : "-") + std::to_string(size);
  return text;
}

void BackPropNetwork::setErrorFactor(int unit, double factor) {
  // A unit out of range is ignored. setNetArchitecture() puts all factors back to 1, so they have
  // to be set after it.
  if (unit >= 0 && unit < errorFactors_.getSize()) errorFactors_.values()[unit] = factor;
}

namespace {

// The weighted sum of a unit's inputs. Raw inputs far out can make it leave the doubles although
// every term is finite, or give terms of opposite infinite sign and so no number at all. Then it is
// summed again in units of a power of two that holds every term and the sum of them all, so that
// the unit sees the sign and the size of the true sum: infinite only where that lies beyond the
// doubles.
double weightedSum(double bias, const double* w, std::span<const double> x) {
  double sum = bias;
  for (std::size_t s = 0; s < x.size(); ++s) sum += w[s] * x[s];
  if (std::isfinite(sum)) return sum;
  // |v| < 2^(ilogb(v) + 1) for every v other than 0.
  int top = bias != 0.0 ? std::ilogb(bias) + 1 : 0;
  for (std::size_t s = 0; s < x.size(); ++s) {
    // Zeros are skipped because ilogb() of 0 is a huge negative number or another special value,
    // not an exponent. The 2 covers the rounding down in both factors.
    if (w[s] != 0.0 && x[s] != 0.0) top = std::max(top, std::ilogb(w[s]) + std::ilogb(x[s]) + 2);
  }
  const int terms = std::bit_width(x.size() + 1);
  // With bias 0, weights 2^600 and -2^600 and both inputs 2^500, the plain sum is infinity minus
  // infinity. Here top is 1102 and terms is 2, so unit is 81; the scaled terms are 2^1019 and
  // -2^1019, and their sum is 0.
  const int unit = std::max(top + terms - DBL_MAX_EXP + 1, 0);
  double scaled = std::ldexp(bias, -unit);
  // The weight is scaled before it is multiplied, since the product itself could already overflow.
  for (std::size_t s = 0; s < x.size(); ++s) scaled += std::ldexp(w[s], -unit) * x[s];
  return std::ldexp(scaled, unit);
}

}  // namespace

// The input must hold at least one value per input unit; further values, such as targets, are not
// read. Each layer needs the finished activations of the one before, so the order is fixed.
void BackPropNetwork::forward(std::span<const double> input) {
  std::copy_n(input.begin(), sizes_.front(), activations_.front().begin());
  for (std::size_t layer = 1; layer < sizes_.size(); ++layer) {
    const std::vector<double>& sources = activations_[layer - 1];
    const std::span<const double> w = weights(static_cast<long>(layer));
    const std::span<const double> b = biases(static_cast<long>(layer));
    const std::size_t fanIn = sources.size();
    for (std::size_t t = 0; t < activations_[layer].size(); ++t) {
      // Picks the unit's own stretch of weights: with a fan-in of 3, unit 2 uses weights 6 to 8.
      const double sum = weightedSum(b[t], w.data() + t * fanIn, sources);
      activations_[layer][t] = 1.0 / (1.0 + std::exp(-sum));
    }
  }
  const std::vector<double>& out = activations_.back();
  // On a tie the first unit wins, since max_element returns the earliest maximum.
  const auto best = std::ranges::max_element(out);
  winner_ = best - out.begin();
  winnerActivation_ = *best;
  // A best output equal to the threshold still counts as a decision.
  noDecision_ = winnerActivation_ < threshold_.getFloat() ? 1 : 0;
}

int BackPropNetwork::beginEpoch() {
  records_ = correct_ = incorrect_ = unknown_ = 0;
  squaredErrors_ = 0.0;
  setStatus(kInEpoch);
  return 0;
}

int BackPropNetwork::process() {
  const long inputs = sizes_.front();
  // The second test catches a network without an architecture: its input size is 0, so the first
  // test alone would let it pass.
  if (input_.getSize() < inputs || weights_[kMaxHiddenLayers].getSize() == 0) {
    reportError(pyx::kBadRecord,
                {getName(), std::to_string(input_.getSize()), std::to_string(inputs)});
    return -1;
  }
  const std::span<const double> values = input_.values();
  // With 4 inputs and 2 outputs, a record of 6 values has targets. One of 5 only has its outputs
  // computed, and is neither counted nor learned from, even in run mode 0.
  const bool hasTargets = input_.getSize() >= inputs + numberOfOutputs();
  const std::span<const double> target =
      hasTargets ? values.subspan(inputs, numberOfOutputs()) : std::span<const double>();
  forward(values);
  if (!hasTargets) return 0;
  count(target);
  if (runMode_ == 0) {
    backward(target);
    // The step is taken after counting, so the figures are those of the weights the record saw.
    step();
  }
  return 0;
}

// Relies on the winner and outputs that forward() has just left. Undecided records add to the
// squared error too. Outputs 0.2 and 0.7 with targets 0 and 1 add 0.13 and, at a threshold of 0.5,
// count as correct.
void BackPropNetwork::count(std::span<const double> target) {
  ++records_;
  const std::vector<double>& out = activations_.back();
  for (std::size_t o = 0; o < out.size(); ++o)
    squaredErrors_ += (out[o] - target[o]) * (out[o] - target[o]);
  if (noDecision_ != 0) {
    ++unknown_;
  } else if (target[winner_] >= 0.5) {
    ++correct_;
  } else {
    ++incorrect_;
  }
}

int BackPropNetwork::endEpoch() {
  // A pass without records keeps the figures of the one before and avoids dividing by zero.
  if (records_ > 0) {
    const double n = static_cast<double>(records_);
    percentCorrect_ = 100.0 * static_cast<double>(correct_) / n;
    percentIncorrect_ = 100.0 * static_cast<double>(incorrect_) / n;
    percentUnknown_ = 100.0 * static_cast<double>(unknown_) / n;
    // The root is taken over records times outputs, while the learning rate goes by the error per
    // record. A sum of 1.8 from 10 records with 2 outputs gives 0.3 here and passes 0.18 on.
    rmsError_ = std::sqrt(squaredErrors_ / (n * static_cast<double>(numberOfOutputs())));
    if (runMode_ == 0 && autoLearning_.getDiscrete() == 1) adaptLearningRate(squaredErrors_ / n);
  }
  if (runMode_ == 0) epochsDone_.setDiscrete(epochsDone_.getDiscrete() + 1);
  setStatus(kReady);
  return 0;
}

// Forgets only the previous steps, which feed the momentum. Weights, learning rate and figures
// stay as they are.
int BackPropNetwork::reset() {
  for (auto& steps : weightSteps_) std::ranges::fill(steps, 0.0);
  for (auto& steps : biasSteps_) std::ranges::fill(steps, 0.0);
  return 0;
}

}  // namespace zor
