// A feed-forward network of logistic units with 0 to 3 hidden layers, trained by gradient descent
// with momentum (back-propagation).
//
// Each unit computes 1 / (1 + exp(-(b + sum of w * x))) over all units of the layer before it.
// The weights of a layer are contiguous by neuron: all weights of its first neuron, in the order
// of the layer before, then those of the next. The biases of each layer are a buffer of their own
// beside its weights; both are saved with the network. A document that lists only the weights
// therefore does not describe the whole network.
//
// The input buffer is normally a link to another object's buffer: the inputs, followed, while
// training, by one target value per output unit. In run mode 1 process() only computes the
// outputs; in run mode 0 it also learns from the targets. A pass between beginEpoch and endEpoch
// gathers how well the network did. Nothing is allocated per record.
//
// With the automatic-learning word set, the network adapts its learning rate from one learning
// epoch to the next by the epoch's mean squared error: while the error falls (or stays) the rate
// grows by a tenth, up to 10, and the weights are kept; when it rises by more than a hundredth, the
// epoch's steps are taken back to the weights kept, the momentum is forgotten and the rate is
// halved. With the word 0 the rate stays as it is set.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "neurokit/object.h"

namespace zor {

class BackPropNetwork final : public PYXObject {
 public:
  static constexpr long kMaxHiddenLayers = 3;

  explicit BackPropNetwork(std::string name);

  // Sizes the layers and gives the weights random start values from the network's seed. A
  // hidden size of 0 ends the hidden layers. Nonzero when the architecture is not possible.
  int setNetArchitecture(long inputs, long hidden1, long hidden2, long hidden3, long outputs,
                         int flag = 0);

  int save(std::ostream& out) const override;
  int restore(std::istream& in) override;
  int beginEpoch() override;
  int process() override;
  int endEpoch() override;
  int reset() override;

  // The shape.
  long numberOfInputs() const { return sizes_.front(); }
  long numberOfOutputs() const { return sizes_.back(); }
  long hiddenLayerCount() const { return static_cast<long>(sizes_.size()) - 2; }
  // The neurons of a layer, 0 being the inputs.
  // Global neuron ids: d0 inputs, then the hidden layers, then the outputs from d3 on. With fewer
  // than three hidden layers the missing boundaries equal d3.
  std::array<long, 4> layerBoundaries() const;
  long neuronCount() const;
  std::string architectureText() const;

  // Layer 1 is the first after the inputs; the last is the output layer.
  std::span<double> weights(long layer) { return weights_[bufferIndex(layer)].values(); }
  std::span<const double> weights(long layer) const {
    return weights_[bufferIndex(layer)].values();
  }
  std::span<double> biases(long layer) { return biases_[bufferIndex(layer)].values(); }
  std::span<const double> biases(long layer) const { return biases_[bufferIndex(layer)].values(); }

  PYXFloatBuffer& inputBuffer() { return input_; }

  // What the last process() gave.
  std::span<const double> outputValues() const { return activations_.back(); }
  long winningUnit() const { return winner_; }
  double winningActivation() const { return winnerActivation_; }
  // 1 when the best output stays below the decision threshold.
  int noDecision() const { return noDecision_; }

  // Settings.
  void setRunMode(int mode) { runMode_ = mode; }
  void setDecisionThreshold(double value) { threshold_.setFloat(value); }
  void setLearningRate(double value) { learningRate_.setFloat(value); }
  double learningRate() const { return learningRate_.getFloat(); }
  void setMomentum(double value) { momentum_.setFloat(value); }
  void setAutoLearning(long value) { autoLearning_.setDiscrete(value); }
  void setSeed(long seed) { seed_.setDiscrete(seed); }
  // Weighs the error of one output unit while learning; 1.0 unless set.
  void setErrorFactor(int unit, double factor);
  int sensitivityWord = 0;
  int furtherWord = 0;

  // The figures of the last pass.
  long epochsDone() const { return epochsDone_.getDiscrete(); }
  double percentCorrect() const { return percentCorrect_; }
  double percentIncorrect() const { return percentIncorrect_; }
  double percentUnknown() const { return percentUnknown_; }
  double averageRmsError() const { return rmsError_; }

  // The activations of every layer for one input record.
  void forward(std::span<const double> input);
  void initializeWeights();

 private:
  // The output layer's buffers come last, whatever the number of hidden layers.
  std::size_t bufferIndex(long layer) const {
    return layer == static_cast<long>(sizes_.size()) - 1 ? kMaxHiddenLayers : layer - 1;
  }
  // The figures of the last pass go with the network's file, so that a network taken back reports
  // its own.
  void saveFigures(std::ostream& out) const override;
  bool restoreFigures(std::istream& in) override;
  bool configure();
  void backward(std::span<const double> target);
  // Moves every weight and bias against the deltas of backward(), with momentum.
  void step();
  void count(std::span<const double> target);
  // At the end of a learning epoch with the automatic-learning word set.
  void adaptLearningRate(double meanSquaredError);

  PYXDiscreteParameter inputs_{"Inputs", 1301, 0, 0, 1L << 24};
  PYXDiscreteParameter hidden1_{"Hidden1", 1302, 0, 0, 1L << 24};
  PYXDiscreteParameter hidden2_{"Hidden2", 1303, 0, 0, 1L << 24};
  PYXDiscreteParameter hidden3_{"Hidden3", 1304, 0, 0, 1L << 24};
  PYXDiscreteParameter outputs_{"Outputs", 1305, 0, 0, 1L << 24};
  PYXFloatParameter learningRate_{"LearnRate", 1306, 0.1};
  PYXFloatParameter momentum_{"Momentum", 1307, 0.5};
  PYXDiscreteParameter autoLearning_{"AutoLearning", 1308, 0, 0, 1};
  PYXFloatParameter threshold_{"DecisionThreshold", 1309, 0.5};
  PYXDiscreteParameter seed_{"Seed", 1310, 1, 0, 2147483647};
  PYXDiscreteParameter epochsDone_{"EpochsDone", 1311, 0, 0, 2147483647};

  PYXFloatBuffer input_;
  std::array<PYXFloatBuffer, kMaxHiddenLayers + 1> weights_;
  std::array<PYXFloatBuffer, kMaxHiddenLayers + 1> biases_;
  PYXFloatBuffer errorFactors_;

  // Work space, sized by configure().
  std::vector<long> sizes_{0, 0};
  std::vector<std::vector<double>> activations_{{}, {}};
  std::vector<std::vector<double>> deltas_;
  std::vector<std::vector<double>> weightSteps_;
  std::vector<std::vector<double>> biasSteps_;
  // The weights and biases after the last learning epoch whose error did not rise, and that error;
  // negative before the first.
  std::vector<std::vector<double>> keptWeights_;
  std::vector<std::vector<double>> keptBiases_;
  double keptError_ = -1.0;

  int runMode_ = 1;
  long winner_ = -1;
  double winnerActivation_ = 0.0;
  int noDecision_ = 1;

  long records_ = 0, correct_ = 0, incorrect_ = 0, unknown_ = 0;
  double squaredErrors_ = 0.0;
  double percentCorrect_ = 0.0, percentIncorrect_ = 0.0, percentUnknown_ = 0.0, rmsError_ = 0.0;
};

}  // namespace zor
