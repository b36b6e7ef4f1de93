/*
 * Runs the map over an epoch's records and checks its shape after a restore. The caller fills the
 * input buffer before each process(), which learns or only scores by the run mode and folds the
 * winner's score into a running mean. beginEpoch() clears that mean and endEpoch() publishes it as
 * the quantisation error, so the three must be called in that order.
 */
#include "neurokit/kohonen_map.h"

#include <limits>

namespace zor {

KohonenMapNetwork::KohonenMapNetwork(std::string name)
    : PYXObject(std::move(name), pyx::kKohonenMapNetwork) {
  for (PYXParameter* parameter : std::initializer_list<PYXParameter*>{
           &inputs_, &rows_, &columns_, &epochs_, &epochsDone_, &seed_, &initialSigma_,
           &finalSigma_, &initialRate_, &finalRate_, &sigma_, &rate_}) {
    registerParameter(*parameter);
  }
  registerBuffer("Weights", weights_);
  setStatus(kReady);
}

bool KohonenMapNetwork::configure() const {
  return inputs_.getDiscrete() >= 0 && numberOfUnits() > 0 &&
         weights_.getSize() == numberOfUnits() * numberOfInputs();
}

int KohonenMapNetwork::save(std::ostream& out) const { return PYXObject::save(out); }

int KohonenMapNetwork::restore(std::istream& in) {
  if (PYXObject::restore(in) != 1) return 0;
  // The stream gives the grid and the weights separately, so they are checked against each other:
  // 2 rows, 3 columns and 4 inputs need 24 weights.
  if (!configure()) {
    reportError(pyx::kBadArchitecture, {getName()});
    return 0;
  }
  return 1;
}

int KohonenMapNetwork::beginEpoch() {
  records_ = 0;
  meanWinnerScore_ = 0.0;
  setStatus(kInEpoch);
  return 0;
}

void KohonenMapNetwork::findWinners(std::span<const double> input) {
  const std::size_t m = static_cast<std::size_t>(numberOfInputs());
  const std::span<const double> w = weights_.values();
  winner_ = runnerUp_ = -1;
  winnerScore_ = runnerUpScore_ = std::numeric_limits<double>::infinity();
  for (long unit = 0; unit < numberOfUnits(); ++unit) {
    const double* centre = w.data() + static_cast<std::size_t>(unit) * m;
    double score = 0.0;
    for (std::size_t i = 0; i < m; ++i) score += (input[i] - centre[i]) * (input[i] - centre[i]);
    // The test for -1 lets unit 0 take the lead even with an infinite score. A beaten winner
    // becomes the runner-up: scores 5, 3, 4 end with unit 1 as winner and unit 2 as runner-up.
    if (winner_ < 0 || score < winnerScore_) {
      runnerUp_ = winner_;
      runnerUpScore_ = winnerScore_;
      winner_ = unit;
      winnerScore_ = score;
    } else if (runnerUp_ < 0 || score < runnerUpScore_) {
      runnerUp_ = unit;
      runnerUpScore_ = score;
    }
  }
  if (runnerUp_ < 0) {
    runnerUp_ = winner_;
    runnerUpScore_ = winnerScore_;
  }
}

int KohonenMapNetwork::process() {
  if (input_.getSize() < numberOfInputs() || !configure()) {
    reportError(pyx::kBadRecord,
                {getName(), std::to_string(input_.getSize()), std::to_string(numberOfInputs())});
    return -1;
  }
  const std::span<const double> input = input_.values().first(numberOfInputs());
  if (runMode_ == 0) {
    learn(input);
  } else {
    findWinners(input);
  }
  // A running mean, as the sum of scores near the largest double would overflow.
  ++records_;
  // Scores 4 and 2 give 4, then 4 + (2 - 4) / 2 = 3.
  meanWinnerScore_ += (winnerScore_ - meanWinnerScore_) / static_cast<double>(records_);
  return 0;
}

int KohonenMapNetwork::endEpoch() {
  // An epoch without records keeps the earlier error.
  if (records_ > 0) quantizationError_ = meanWinnerScore_;
  if (runMode_ == 0) {
    epochsDone_.setDiscrete(epochsDone_.getDiscrete() + 1);
    // Comes after the count, from which it works out the width and rate of the next epoch.
    computeGaussianParms();
  }
  setStatus(kReady);
  return 0;
}

}  // namespace zor
