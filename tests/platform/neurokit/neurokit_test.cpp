#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "neurokit/agent.h"
#include "neurokit/backprop_network.h"
#include "neurokit/kohonen_map.h"

namespace zor {
namespace {

double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// 2 inputs, 2 hidden units, 1 output, with weights chosen by hand.
void setSmallNetwork(BackPropNetwork& net) {
  ASSERT_EQ(net.setNetArchitecture(2, 2, 0, 0, 1), 0);
  const double w1[] = {0.5, -1.0, 2.0, 0.25};  // Neuron 2 from inputs 0, 1; then neuron 3.
  const double b1[] = {0.1, -0.3};
  const double wout[] = {1.5, -2.0};
  std::ranges::copy(w1, net.weights(1).begin());
  std::ranges::copy(b1, net.biases(1).begin());
  std::ranges::copy(wout, net.weights(2).begin());
  net.biases(2)[0] = 0.2;
}

TEST(BackPropNetwork, ForwardPassMatchesHandCalculation) {
  BackPropNetwork net("Net");
  setSmallNetwork(net);
  const double input[] = {0.4, 0.8};
  net.forward(input);
  const double h0 = logistic(0.1 + 0.5 * 0.4 - 1.0 * 0.8);    // logistic(-0.5)
  const double h1 = logistic(-0.3 + 2.0 * 0.4 + 0.25 * 0.8);  // logistic(0.7)
  EXPECT_DOUBLE_EQ(net.outputValues()[0], logistic(0.2 + 1.5 * h0 - 2.0 * h1));
  EXPECT_EQ(net.layerBoundaries(), (std::array<long, 4>{2, 4, 4, 4}));
  EXPECT_EQ(net.neuronCount(), 5);
}

// Raw inputs near the top of the doubles: terms that are finite, or infinite of both signs, whose
// true sum is 0 or lies far out on one side. The unit sees that sum, never NaN.
TEST(BackPropNetwork, ForwardPassSumsFarOutInputsAsTheyTrulySum) {
  BackPropNetwork net("Net");
  ASSERT_EQ(net.setNetArchitecture(2, 0, 0, 0, 1), 0);
  const struct {
    double w0, w1, x0, x1, output;
  } cases[] = {
      {-6.0, 7.0, 1e308, 1e308, 1.0},      // -inf + inf: the true sum is 1e308.
      {1.2, 1.2, 1.5e308, -1.5e308, 0.5},  // inf - inf: the true sum is 0.
      {1.2, 1.2, 1.5e308, -1e308, 1.0},    // inf - 1.2e308: 6e307.
      {-1.2, -1.2, 1.5e308, -1e308, 0.0},  // -6e307.
      {1.0, 1.0, 1.7e308, 1.7e308, 1.0},   // Finite terms whose sum is beyond the doubles.
  };
  for (const auto& c : cases) {
    net.weights(1)[0] = c.w0;
    net.weights(1)[1] = c.w1;
    net.biases(1)[0] = 0.0;
    const double input[] = {c.x0, c.x1};
    net.forward(input);
    EXPECT_EQ(net.outputValues()[0], c.output) << c.w0 << " " << c.x0 << " " << c.x1;
  }
}

// Half the weighted sum of squared differences of the outputs and the targets.
double halfSquaredError(BackPropNetwork& net, std::span<const double> input,
                        std::span<const double> target, std::span<const double> factors) {
  net.forward(input);
  double sum = 0.0;
  for (std::size_t o = 0; o < target.size(); ++o) {
    const double d = net.outputValues()[o] - target[o];
    sum += factors[o] * d * d;
  }
  return 0.5 * sum;
}

TEST(BackPropNetwork, LearningStepFollowsTheFiniteDifferenceGradient) {
  BackPropNetwork net("Net");
  net.setSeed(7);
  ASSERT_EQ(net.setNetArchitecture(3, 4, 3, 0, 2), 0);
  net.setErrorFactor(1, 2.0);
  const double factors[] = {1.0, 2.0};
  double record[] = {0.2, 0.9, 0.5, 1.0, 0.0};  // The inputs, then the targets.
  const std::span<const double> input(record, 3), target(record + 3, 2);
  std::vector<double> gradient, before;
  const double h = 1e-6;
  for (long layer = 1; layer <= 3; ++layer) {
    for (auto values : {net.weights(layer), net.biases(layer)}) {
      for (double& value : values) {
        const double kept = value;
        value = kept + h;
        const double up = halfSquaredError(net, input, target, factors);
        value = kept - h;
        const double down = halfSquaredError(net, input, target, factors);
        value = kept;
        gradient.push_back((up - down) / (2 * h));
        before.push_back(kept);
      }
    }
  }
  // Without momentum, one record in learning mode moves every parameter by -rate × gradient.
  const double rate = 0.1;
  net.setLearningRate(rate);
  net.setMomentum(0.0);
  net.setRunMode(0);
  net.inputBuffer().setDataLink(5, record);
  ASSERT_EQ(net.process(), 0);
  std::size_t index = 0;
  for (long layer = 1; layer <= 3; ++layer) {
    for (auto values : {net.weights(layer), net.biases(layer)}) {
      for (const double value : values) {
        EXPECT_NEAR(value - before[index], -rate * gradient[index], 1e-9) << "parameter " << index;
        ++index;
      }
    }
  }
  EXPECT_EQ(index, gradient.size());
}

TEST(BackPropNetwork, LearnsTheTargetsOfItsLinkedBuffer) {
  BackPropNetwork net("Net");
  ASSERT_EQ(net.setNetArchitecture(2, 3, 0, 0, 1), 0);
  net.setLearningRate(0.5);
  net.setMomentum(0.5);
  net.setRunMode(0);
  // Inputs followed by the target, as the import object lays them out: the logical OR.
  double record[3];
  net.inputBuffer().setDataLink(3, record);
  const double cases[4][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
  double firstError = 0.0;
  for (int epoch = 0; epoch < 500; ++epoch) {
    net.beginEpoch();
    for (const auto& c : cases) {
      std::ranges::copy(c, record);
      net.process();
    }
    net.endEpoch();
    if (epoch == 0) firstError = net.averageRmsError();
  }
  EXPECT_LT(net.averageRmsError(), firstError / 4);
  EXPECT_EQ(net.epochsDone(), 500);
  // The one output unit stays below the decision threshold for the target 0: no decision there.
  EXPECT_DOUBLE_EQ(net.percentCorrect(), 75.0);
  EXPECT_DOUBLE_EQ(net.percentIncorrect(), 0.0);
}

// Every weight and bias of the network, layer after layer.
std::vector<double> parameters(const BackPropNetwork& net) {
  std::vector<double> values;
  for (long layer = 1; layer <= net.hiddenLayerCount() + 1; ++layer) {
    values.insert(values.end(), net.weights(layer).begin(), net.weights(layer).end());
    values.insert(values.end(), net.biases(layer).begin(), net.biases(layer).end());
  }
  return values;
}

// One learning epoch over the four records of the logical XOR.
void learnXor(BackPropNetwork& net) {
  static double record[3];
  net.inputBuffer().setDataLink(3, record);
  net.setRunMode(0);
  net.beginEpoch();
  const double cases[4][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
  for (const auto& c : cases) {
    std::ranges::copy(c, record);
    net.process();
  }
  net.endEpoch();
}

TEST(BackPropNetwork, AutomaticLearningAdaptsTheRateAndTakesBackAWorseEpoch) {
  // Word 0: the rate stays as set.
  BackPropNetwork fixed("Fixed");
  ASSERT_EQ(fixed.setNetArchitecture(2, 3, 0, 0, 1), 0);
  fixed.setLearningRate(0.02);
  fixed.setMomentum(0.9);
  for (int epoch = 0; epoch < 300; ++epoch) learnXor(fixed);
  EXPECT_EQ(fixed.learningRate(), 0.02);

  // Word 1, from the same start: the rate grows while the error falls, and the network learns
  // faster for it.
  BackPropNetwork automatic("Automatic");
  ASSERT_EQ(automatic.setNetArchitecture(2, 3, 0, 0, 1), 0);
  automatic.setLearningRate(0.02);
  automatic.setMomentum(0.9);
  automatic.setAutoLearning(1);
  learnXor(automatic);
  double error = automatic.averageRmsError();
  learnXor(automatic);
  ASSERT_LT(automatic.averageRmsError(), error);
  EXPECT_GT(automatic.learningRate(), 0.02);
  for (int epoch = 2; epoch < 300; ++epoch) learnXor(automatic);
  EXPECT_LT(automatic.averageRmsError(), fixed.averageRmsError() / 2);

  // A rate far too high: the first epoch whose error rises by more than a hundredth is taken back
  // to the weights it started from, and the rate is cut.
  BackPropNetwork wild("Wild");
  ASSERT_EQ(wild.setNetArchitecture(2, 3, 0, 0, 1), 0);
  wild.setLearningRate(20.0);
  wild.setMomentum(0.0);
  wild.setAutoLearning(1);
  learnXor(wild);
  error = wild.averageRmsError();
  bool rose = false;
  for (int epoch = 1; epoch < 50 && !rose; ++epoch) {
    const std::vector<double> before = parameters(wild);
    const double rate = wild.learningRate();
    learnXor(wild);
    rose = wild.averageRmsError() > error * std::sqrt(1.01);
    if (rose) {
      EXPECT_EQ(parameters(wild), before) << "epoch " << epoch;
      EXPECT_LT(wild.learningRate(), rate) << "epoch " << epoch;
    } else {
      EXPECT_NE(parameters(wild), before) << "epoch " << epoch;
      EXPECT_GE(wild.learningRate(), rate) << "epoch " << epoch;
    }
    error = wild.averageRmsError();
  }
  EXPECT_TRUE(rose);
}

// A network's file brings back what it measured in its last pass with it; its stream alone does
// not carry that.
TEST(BackPropNetwork, FileKeepsTheFiguresOfTheLastPass) {
  BackPropNetwork net("Net");
  ASSERT_EQ(net.setNetArchitecture(2, 3, 0, 0, 1), 0);
  for (int epoch = 0; epoch < 20; ++epoch) learnXor(net);
  const std::string path = ::testing::TempDir() + "backprop_figures";
  ASSERT_EQ(net.saveToFile(path), 1);
  const double correct = net.percentCorrect(), error = net.averageRmsError();
  for (int epoch = 0; epoch < 200; ++epoch) learnXor(net);
  ASSERT_NE(net.averageRmsError(), error);
  ASSERT_EQ(net.restoreFromFile(path), 1);
  EXPECT_EQ(net.percentCorrect(), correct);
  EXPECT_EQ(net.averageRmsError(), error);
  EXPECT_EQ(net.epochsDone(), 20);
  std::remove(path.c_str());
}

TEST(BackPropNetwork, StreamKeepsEveryWeightAndBiasExactly) {
  BackPropNetwork net("Net");
  setSmallNetwork(net);
  net.weights(1)[0] = 0.1;
  net.biases(2)[0] = 1.0 / 3.0;
  net.weights(2)[1] = std::numeric_limits<double>::denorm_min();
  std::stringstream stream;
  ASSERT_EQ(net.save(stream), 1);
  BackPropNetwork copy("Copy");
  ASSERT_EQ(copy.restore(stream), 1);
  for (long layer = 1; layer <= 2; ++layer) {
    EXPECT_TRUE(std::ranges::equal(copy.weights(layer), net.weights(layer)));
    EXPECT_TRUE(std::ranges::equal(copy.biases(layer), net.biases(layer)));
  }

  // Weights cut short do not load.
  const std::string text = stream.str();
  std::stringstream cut(text.substr(0, text.find("Wout") + 8));
  BackPropNetwork truncated("Truncated");
  EXPECT_EQ(truncated.restore(cut), 0);
}

TEST(KohonenMapNetwork, ScoresAreSquaredDistancesToTheTwoClosestUnits) {
  KohonenMapNetwork map("Map");
  ASSERT_EQ(map.setArchitecture(2, 1, 3), 0);
  const double weights[] = {0.0, 0.0, 1.0, 1.0, 0.5, 0.4};
  std::ranges::copy(weights, map.weights().begin());
  double input[] = {0.6, 0.6};
  map.inputBuffer().setDataLink(2, input);
  map.process();
  EXPECT_EQ(map.winnerUnit(), 2);
  EXPECT_NEAR(map.winnerScore(), 0.1 * 0.1 + 0.2 * 0.2, 1e-15);
  EXPECT_EQ(map.runnerUpUnit(), 1);
  EXPECT_NEAR(map.runnerUpScore(), 0.4 * 0.4 * 2, 1e-15);
}

TEST(KohonenMapNetwork, TrainingOrdersTheMap) {
  KohonenMapNetwork map("Map");
  map.setSeed(3);
  ASSERT_EQ(map.setArchitecture(1, 1, 8), 0);
  map.setEpochs(40);
  map.setSigma(4.0, 0.5);
  map.setLearningRate(0.5, 0.01);
  map.setRunMode(0);
  double input = 0.0;
  map.inputBuffer().setDataLink(1, &input);
  for (int epoch = 0; epoch < 40; ++epoch) {
    map.beginEpoch();
    for (int i = 0; i < 50; ++i) {
      input = (i * 37 % 50) / 49.0;
      map.process();
    }
    map.endEpoch();
  }
  EXPECT_LT(map.sigma(), 0.6);
  const std::span<const double> w = map.weights();
  const bool rising = std::ranges::is_sorted(w);
  const bool falling = std::ranges::is_sorted(w, std::greater<>());
  EXPECT_TRUE(rising || falling);
  EXPECT_GT(std::abs(w.back() - w.front()), 0.6);
}

TEST(PYXAgent, SavesItselfAndItsObjectsAsOneStream) {
  PYXAgent agent("Agent", 1122);
  std::unique_ptr<PYXObject> map = std::make_unique<KohonenMapNetwork>("KMapNetwork");
  static_cast<KohonenMapNetwork&>(*map).setArchitecture(1, 1, 2);
  ASSERT_TRUE(agent.objects().append(map));
  std::ostringstream stream;
  ASSERT_EQ(agent.save(stream), 1);
  EXPECT_EQ(stream.str().rfind("1122 Agent", 0), 0u);
  EXPECT_NE(stream.str().find("1040 KMapNetwork"), std::string::npos);
  EXPECT_NE(agent.find<KohonenMapNetwork>("KMapNetwork"), nullptr);
  EXPECT_EQ(agent.find<BackPropNetwork>("KMapNetwork"), nullptr);
}

}  // namespace
}  // namespace zor
