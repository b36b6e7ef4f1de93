// A self-organising (Kohonen) map: a grid of rows × columns units, each with a weight vector over
// the inputs, stored unit after unit (unit-major), units numbered row by row from 0.
//
// process() finds the unit closest to the input vector (the winner) and the next closest (the
// runner-up); a unit's score is the squared Euclidean distance of its weights to the input. In run
// mode 0 the map also learns: every unit moves towards the input by the learning rate times a
// Gaussian of its grid distance to the winner. The Gaussian's width (sigma) and the rate shrink
// geometrically from their initial to their final values over the epochs; computeGaussianParms()
// sets both for the epoch at hand. Nothing is allocated per record.
#pragma once

#include <span>
#include <string>

#include "neurokit/object.h"

namespace zor {

class KohonenMapNetwork final : public PYXObject {
 public:
  explicit KohonenMapNetwork(std::string name);

  // Sizes the map and gives the weights random start values in [0, 1) from the map's seed.
  // Nonzero when the architecture is not possible.
  int setArchitecture(long inputs, long rows, long columns);

  int save(std::ostream& out) const override;
  int restore(std::istream& in) override;
  int beginEpoch() override;
  int process() override;
  int endEpoch() override;

  long numberOfInputs() const { return inputs_.getDiscrete(); }
  long rows() const { return rows_.getDiscrete(); }
  long columns() const { return columns_.getDiscrete(); }
  long numberOfUnits() const { return rows() * columns(); }
  std::span<double> weights() { return weights_.values(); }
  std::span<const double> weights() const { return weights_.values(); }
  PYXFloatBuffer& inputBuffer() { return input_; }

  // What the last process() gave. With a single unit the runner-up is the winner.
  long winnerUnit() const { return winner_; }
  double winnerScore() const { return winnerScore_; }
  long runnerUpUnit() const { return runnerUp_; }
  double runnerUpScore() const { return runnerUpScore_; }

  void setRunMode(int mode) { runMode_ = mode; }
  long epochs() const { return epochs_.getDiscrete(); }
  void setEpochs(long epochs) { epochs_.setDiscrete(epochs); }
  long epochsDone() const { return epochsDone_.getDiscrete(); }
  void setSeed(long seed) { seed_.setDiscrete(seed); }
  // The widths and rates at the first and the last epoch. An initial sigma of 0 means half the
  // longer side of the grid.
  void setSigma(double initial, double final);
  void setLearningRate(double initial, double final);
  double sigma() const { return sigma_.getFloat(); }

  // Sets sigma and the rate for the number of epochs done.
  void computeGaussianParms();
  // The mean winner score of the last pass: the map's quantisation error.
  double quantizationError() const { return quantizationError_; }

  // One learning step on one input vector, at the current sigma and rate.
  void learn(std::span<const double> input);

 private:
  bool configure() const;
  void findWinners(std::span<const double> input);

  PYXDiscreteParameter inputs_{"Inputs", 1401, 0, 0, 1L << 24};
  PYXDiscreteParameter rows_{"Rows", 1402, 0, 0, 1L << 16};
  PYXDiscreteParameter columns_{"Columns", 1403, 0, 0, 1L << 16};
  PYXDiscreteParameter epochs_{"Epochs", 1404, 10, 1, 2147483647};
  PYXDiscreteParameter epochsDone_{"EpochsDone", 1405, 0, 0, 2147483647};
  PYXDiscreteParameter seed_{"Seed", 1406, 1, 0, 2147483647};
  PYXFloatParameter initialSigma_{"InitialSigma", 1407, 0.0};
  PYXFloatParameter finalSigma_{"FinalSigma", 1408, 0.5};
  PYXFloatParameter initialRate_{"InitialRate", 1409, 0.5};
  PYXFloatParameter finalRate_{"FinalRate", 1410, 0.02};
  PYXFloatParameter sigma_{"Sigma", 1411, 1.0};
  PYXFloatParameter rate_{"Rate", 1412, 0.5};

  PYXFloatBuffer input_;
  PYXFloatBuffer weights_;

  int runMode_ = 1;
  long winner_ = -1;
  long runnerUp_ = -1;
  double winnerScore_ = 0.0;
  double runnerUpScore_ = 0.0;
  long records_ = 0;
  double meanWinnerScore_ = 0.0;
  double quantizationError_ = 0.0;
};

}  // namespace zor
