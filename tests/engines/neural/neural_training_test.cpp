// The training runs of the neural engines: the settings they derive, and the failures that they
// must pass on rather than report as success.
#include <gtest/gtest.h>

#include "anacore/messages/message_service.h"
#include "anacore/text/zor_string.h"
#include "engines/neural/training/classify_run.h"
#include "engines/neural/training/kohonen_run.h"
#include "support/memory_table.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

// 40 rows of x, y and a class that is "a" exactly when x > y; x and y times the scale, and x of
// the first rows replaced by the values given.
MemoryTable points(double scale = 1.0, const std::vector<double>& firstX = {}) {
  std::vector<Row> rows;
  for (int i = 0; i < 40; ++i) {
    const double x = (i * 37 % 41) / 40.0, y = (i * 13 % 43) / 42.0;
    const double xValue = i < std::ssize(firstX) ? firstX[i] : x * scale;
    rows.push_back({xValue, y * scale, std::string(x > y ? "a" : "b")});
  }
  return MemoryTable({{"x", ZOR_FieldType::kContinuous},
                      {"y", ZOR_FieldType::kContinuous},
                      {"class", ZOR_FieldType::kCategorical}},
                     std::move(rows));
}

class NeuralTraining : public ::testing::Test {
 protected:
  NeuralTraining() {
    p.pcvDataSourceInput = &table;
    p.pcvClassField = "class";
    p.pcvInputFields = {"x", "y"};
    p.pcvStatisticsFields = {"x", "y", "class"};
    p.pcvResultFile = scratch.path("points.res");
    p.pcvWorkingDirectory = scratch.path();
  }

  ScratchDirectory scratch;
  ZORMsg messages;
  ZORMsg::Scope scope{messages};
  MemoryTable table = points();
  ZORNeuralClassifParameters p;
};

TEST_F(NeuralTraining, DerivesItsSettings) {
  p.cvNbHiddenUnits1 = 0;
  p.cvNbHiddenUnits2 = 5;
  p.cvNbHiddenUnits3 = 0;
  p.cvInFraction = 0;
  p.pcvOptions = "-allPasses -errorWeight b 2.5";
  ZORRClassifyRun run(p);
  ASSERT_EQ(run.initParameters(), kDone);
  const auto& s = run.settings();
  EXPECT_FALSE(s.automaticArchitecture);
  EXPECT_EQ(s.hidden[0], 5);
  EXPECT_EQ(s.hidden[1], 0);
  EXPECT_TRUE(s.automaticLearning);
  EXPECT_EQ(s.inFraction, 4);
  EXPECT_EQ(s.outFraction, 1);
  EXPECT_EQ(s.maxPasses, 500);
  EXPECT_EQ(s.targetAccuracy, 80.0);
  EXPECT_FALSE(s.terminationDetection);
  EXPECT_EQ(s.errorWeightLabel, "b");
  EXPECT_EQ(s.errorWeight, 2.5);

  for (const char* word : {"x", "-1", "inf", "nan"}) {
    p.pcvOptions = std::string("-errorWeight b ") + word;
    ZORRClassifyRun bad(p);
    EXPECT_LT(bad.initParameters(), 0) << word;
    EXPECT_EQ(messages.pending().number, 4443) << word;
    EXPECT_EQ(messages.pending().tokens.at(0), word);
  }

  p.pcvOptions.clear();
  p.pcvClassField = "nothing";
  ZORRClassifyRun missing(p);
  EXPECT_LT(missing.initParameters(), 0);
  EXPECT_EQ(messages.pending().number, 4447);
}

TEST_F(NeuralTraining, TrainsAndStoresWhetherItNormalised) {
  p.cvNormalizeData = 0;
  ZORRClassifyRun run(p);
  ASSERT_EQ(run.initParameters(), kDone);
  ASSERT_EQ(run.train(), kDone) << messages.pending().text();
  // 40 records: 32 train and 8 test; 100000 / 32 epochs of the search, at most 50.
  EXPECT_EQ(run.settings().trainingRecords, 32);
  EXPECT_EQ(run.settings().testRecords, 8);
  EXPECT_EQ(run.settings().architectureEpochs, 50);
  EXPECT_EQ(run.agent().normalizeData(), 0);
  ASSERT_NE(run.agent().find<BackPropNetwork>("ClassificationNetwork"), nullptr);
  ASSERT_EQ(run.finalPass(), kDone) << messages.pending().text();
  EXPECT_NE(scratch.read("points.res").find("NormalizeData 0"), std::string::npos);
}

// Hidden sizes 0, 3 and 2 close up to 3 and 2: one network of that shape is trained, without the
// search among candidates, and becomes the model's network.
TEST_F(NeuralTraining, TrainsTheOneArchitectureGiven) {
  p.cvNbHiddenUnits1 = 0;
  p.cvNbHiddenUnits2 = 3;
  p.cvNbHiddenUnits3 = 2;
  ZORRClassifyRun run(p);
  ASSERT_EQ(run.initParameters(), kDone);
  EXPECT_FALSE(run.settings().automaticArchitecture);
  ASSERT_EQ(run.train(), kDone) << messages.pending().text();
  const auto* network = run.agent().find<BackPropNetwork>("ClassificationNetwork");
  ASSERT_NE(network, nullptr);
  EXPECT_EQ(network->architectureText(), "2-3-2-2");
  EXPECT_EQ(run.agent().find<BackPropNetwork>("Network1"), nullptr);
  ASSERT_EQ(run.finalPass(), kDone) << messages.pending().text();
  EXPECT_NE(scratch.read("points.res").find("ClassificationNetwork"), std::string::npos);
  // An application run of this agent only reports that it loads nothing.
  EXPECT_EQ(run.application(), 1);
}

// A map trained with the result file of an earlier run takes the fields' statistics from it: the
// same table gives the same result file; a file that cannot be read, or that lacks a field of the
// run, stops the training.
TEST_F(NeuralTraining, MapTakesTheStatisticsOfAnInputResult) {
  ZORNeuralClusteringParameters clustering;
  clustering.pcvDataSourceInput = &table;
  clustering.pcvActiveFields = {"x", "y"};
  clustering.pcvStatisticsFields = {"x", "y"};
  clustering.cvMaxNumberOfClusters = 4;
  const auto train = [&](const std::string& input, const std::string& out) {
    ZORNeuralClusteringParameters q = clustering;
    q.pcvInputResultFile = input;
    q.pcvResultFile = scratch.path(out);
    ZORRClusterRun run(q);
    if (run.initParameters() != kDone) return kError;
    const ReturnCode code = run.train();
    return code != kDone ? code : run.finalPass();
  };
  ASSERT_EQ(train("", "first.res"), kDone) << messages.pending().text();
  ASSERT_EQ(train(scratch.path("first.res"), "second.res"), kDone) << messages.pending().text();
  EXPECT_EQ(scratch.read("second.res"), scratch.read("first.res"));

  // The run's message is the reader's, which names the file, not 4405 after it.
  EXPECT_EQ(train(scratch.path("missing.res"), "third.res"), 2);
  EXPECT_EQ(messages.pending().number, 2025);
  EXPECT_EQ(messages.pending().tokens, Tokens{scratch.path("missing.res")});
  clustering.pcvActiveFields = {"x"};
  clustering.pcvStatisticsFields = {"x"};
  ASSERT_EQ(train("", "x.res"), kDone);
  clustering.pcvActiveFields = {"x", "y"};
  clustering.pcvStatisticsFields = {"x", "y"};
  EXPECT_EQ(train(scratch.path("x.res"), "fourth.res"), 2);
}

// 60 rows of x, y and a class that is "a" when x > y, with a quarter of the classes turned over.
MemoryTable noisyPoints() {
  std::vector<Row> rows;
  unsigned state = 12345;
  const auto next = [&state] {
    state = state * 1103515245U + 12345U;
    return static_cast<double>((state >> 8U) % 1000) / 1000.0;
  };
  for (int i = 0; i < 60; ++i) {
    const double x = next(), y = next();
    const bool turned = next() < 0.25;
    rows.push_back({x, y, std::string((x > y) != turned ? "a" : "b")});
  }
  return MemoryTable({{"x", ZOR_FieldType::kContinuous},
                      {"y", ZOR_FieldType::kContinuous},
                      {"class", ZOR_FieldType::kCategorical}},
                     std::move(rows));
}

// The trace lines that begin with `start`, without it.
std::vector<std::string> traced(const std::string& trace, std::string_view start) {
  std::vector<std::string> lines;
  for (std::size_t at = trace.find(start); at != std::string::npos; at = trace.find(start, at)) {
    at += start.size();
    lines.push_back(trace.substr(at, trace.find('\n', at) - at));
  }
  return lines;
}

// Without a learning rate the run sets the network's automatic-learning word, and the network
// adapts the start rate of 0.02 as it learns; a rate given stays as it is.
TEST_F(NeuralTraining, AdaptsTheLearningRateOnlyWhenNoneIsGiven) {
  for (const double given : {0.0, 0.3}) {
    p.cvLearnRate = given;
    p.cvNbHiddenUnits1 = 3;
    p.cvNbHiddenUnits3 = 0;
    ZORRClassifyRun run(p);
    ASSERT_EQ(run.initParameters(), kDone);
    ASSERT_EQ(run.train(), kDone) << messages.pending().text();
    const double rate = run.agent().find<BackPropNetwork>("ClassificationNetwork")->learningRate();
    if (given == 0.0) {
      EXPECT_NE(rate, 0.02);
    } else {
      EXPECT_EQ(rate, given);
    }
  }
}

// A rate far too high on noisy rows: the test accuracy falls away from its best and the run takes
// the best network back. What it then reports must be that network's, as a test pass over the
// same test records measures it again.
TEST_F(NeuralTraining, ReportsTheFiguresOfTheNetworkItTakesBack) {
  MemoryTable noisy = noisyPoints();
  p.pcvDataSourceInput = &noisy;
  p.cvNbHiddenUnits1 = 4;
  p.cvNbHiddenUnits3 = 0;
  p.cvLearnRate = 2.0;
  p.cvAverageClassifError = 99.0;
  p.cvMaxNbOfPasses = 300;
  ASSERT_EQ(messages.init("", 1, scratch.path("trace")), kDone);
  std::vector<RunStatus> statuses;
  messages.onStatus = [&statuses](const RunStatus& status) { statuses.push_back(status); };
  ZORRClassifyRun run(p);
  ASSERT_EQ(run.initParameters(), kDone);
  ASSERT_EQ(run.train(), kDone) << messages.pending().text();
  messages.exit();
  const std::string trace = scratch.read("trace");
  ASSERT_EQ(traced(trace, "Restoring best net, with accuracy=").size(), 1U) << trace;

  BackPropNetwork& network = *run.agent().find<BackPropNetwork>("ClassificationNetwork");
  const std::string epochs = std::to_string(network.epochsDone());
  run.agent().top->rewind();
  run.agent().sampleFilter->setComplementBehavior(1);
  network.setRunMode(1);
  BackPropNetwork* const networks[] = {&network};
  ASSERT_EQ(run.processPass(networks), 0);
  const std::string figures = ZORString::fromRealC(network.percentCorrect()) +
                              "  %Error = " + ZORString::fromRealC(network.percentIncorrect()) +
                              "  %Unknown = " + ZORString::fromRealC(network.percentUnknown());
  EXPECT_EQ(traced(trace, "Accuracy = "), std::vector<std::string>{figures});
  EXPECT_EQ(traced(trace, "Number of epochs = "), std::vector<std::string>{epochs});
  EXPECT_NE(trace.find("Failure - network did not converge"), std::string::npos);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back().remark, 4429);
  EXPECT_EQ(statuses.back().iteration, network.epochsDone());
  EXPECT_NEAR(statuses.back().quality, network.percentCorrect() / 100.0, 1e-6);
}

// At level 6 every record scored by the final pass has its two lines, and the run its line on the
// inputs' sensitivity before the processed one.
TEST_F(NeuralTraining, FinalPassTracesEachRecordAndTheSensitivity) {
  ASSERT_EQ(messages.init("", 6, scratch.path("trace")), kDone);
  ZORRClassifyRun run(p);
  ASSERT_EQ(run.initParameters(), kDone);
  ASSERT_EQ(run.train(), kDone) << messages.pending().text();
  ASSERT_EQ(run.finalPass(), kDone) << messages.pending().text();
  messages.exit();
  const std::string trace = scratch.read("trace");
  EXPECT_EQ(traced(trace, "  Teach = ").size(), 40U);
  EXPECT_EQ(traced(trace, "Net Output = "),
            std::vector<std::string>(40, "pivNet->getOutputBuffer()"));
  const std::size_t input = trace.find("Input Sensitvity pSens->getValue()\n");
  ASSERT_NE(input, std::string::npos);
  EXPECT_LT(input, trace.find("Processed Sensitivity 0 \n"));
}

// A network that classifies by numbers could not be imported: the run says so before training, and
// names the class field, whether its numbers are continuous or discrete.
TEST_F(NeuralTraining, RefusesAClassFieldOfNumbers) {
  const struct {
    ZOR_FieldType type;
    long number;
  } cases[] = {{ZOR_FieldType::kDiscreteNumeric, 4455}, {ZOR_FieldType::kContinuous, 4440}};
  for (const auto& c : cases) {
    std::vector<Row> rows;
    rows.reserve(40);
    for (int i = 0; i < 40; ++i) rows.push_back({i / 40.0, (i % 7) / 7.0, double(i % 2)});
    MemoryTable numbers(
        {{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kContinuous}, {"class", c.type}},
        std::move(rows));
    p.pcvDataSourceInput = &numbers;
    ZORRClassifyRun run(p);
    ASSERT_EQ(run.initParameters(), kDone);
    EXPECT_EQ(run.train(), kError);
    EXPECT_EQ(messages.pending().number, c.number);
    EXPECT_EQ(messages.pending().tokens, Tokens{"class"}) << c.number;
  }
}

// The standard deviation that a result file gives the field x.
double deviationOfX(const std::string& result) {
  const std::size_t field = result.find("field=\"x\"");
  const std::string attribute = "standardDeviation=\"";
  const std::size_t at = result.find(attribute, field) + attribute.size();
  return std::stod(result.substr(at, result.find('"', at) - at));
}

// The sizes of the clusters in a result file, in their order.
std::string clusterSizes(const std::string& result) {
  std::string sizes;
  for (std::size_t at = result.find(" size=\""); at != std::string::npos;
       at = result.find(" size=\"", at + 1)) {
    sizes += result.substr(at + 7, result.find('"', at + 7) - at - 7) + " ";
  }
  return sizes;
}

// Both runs normalise their inputs by dividing by the distances of the lowest and highest value
// from the middle. At 1e-310 those lie below the smallest normal double and every value would
// become infinite: both runs refuse, naming the field, where they once trained on NaN. At 1e200
// they train as at scale 1, and the statistics of their result files, whose deviations were once
// infinite, are those of scale 1 scaled.
TEST_F(NeuralTraining, NormalisesInputsOfEveryMagnitudeOrSaysWhy) {
  const auto runs = [&](double scale, const std::string& name) {
    MemoryTable scaled = points(scale);
    ZORNeuralClassifParameters classify = p;
    classify.pcvDataSourceInput = &scaled;
    classify.pcvResultFile = scratch.path(name + ".res");
    ZORRClassifyRun run(classify);
    ZORNeuralClusteringParameters clustering;
    clustering.pcvDataSourceInput = &scaled;
    clustering.pcvActiveFields = {"x", "y"};
    clustering.pcvStatisticsFields = {"x", "y"};
    clustering.cvMaxNumberOfClusters = 4;
    clustering.pcvResultFile = scratch.path(name + ".map");
    ZORRClusterRun map(clustering);
    EXPECT_EQ(run.initParameters(), kDone);
    EXPECT_EQ(map.initParameters(), kDone);
    std::vector<ReturnCode> codes{run.train(), map.train()};
    if (codes[0] == kDone) codes.push_back(run.finalPass());
    if (codes[1] == kDone) codes.push_back(map.finalPass());
    return codes;
  };
  EXPECT_EQ(runs(1e-310, "tiny"), (std::vector<ReturnCode>{1, 1}));
  EXPECT_EQ(messages.pending().number, 4456);
  EXPECT_EQ(messages.pending().tokens.at(0), "x");

  ASSERT_EQ(runs(1.0, "one"), (std::vector<ReturnCode>(4, kDone)));
  ASSERT_EQ(runs(1e200, "huge"), (std::vector<ReturnCode>(4, kDone)));
  for (const char* file : {"huge.res", "huge.map"}) {
    const std::string result = scratch.read(file);
    EXPECT_EQ(result.find("inf"), std::string::npos) << file;
    EXPECT_EQ(result.find("nan"), std::string::npos) << file;
  }
  const double one = deviationOfX(scratch.read("one.res"));
  EXPECT_NEAR(deviationOfX(scratch.read("huge.res")), one * 1e200, one * 1e188);
  EXPECT_NEAR(deviationOfX(scratch.read("huge.map")), one * 1e200, one * 1e188);
  EXPECT_EQ(clusterSizes(scratch.read("huge.map")), clusterSizes(scratch.read("one.map")));
  EXPECT_NE(clusterSizes(scratch.read("one.map")), "");
}

// Values whose sum leaves the doubles have no mean to normalise by, nor one to write into the
// result: both roads refuse them in words that say so, where the run without normalisation wrote
// mean="inf" and the run with it called them too close together. A column of one value, whose
// mean rounds just below it, is no such case: it trains.
TEST_F(NeuralTraining, RefusesValuesTooLargeOrTooFarApartInWords) {
  const struct {
    const char* what;
    double scale;
    std::vector<double> firstX;
    long normalize;
    const char* low;
    const char* high;
  } cases[] = {
      {"two of 1.7e308, normalised", 1.0, {1.7e308, 1.7e308}, 1, "0.025", "1.7e+308"},
      {"two of 1.7e308, raw", 1.0, {1.7e308, 1.7e308}, 0, "0.025", "1.7e+308"},
      {"times 1e308, raw", 1e308, {}, 0, "0", "1e+308"},
  };
  for (const auto& c : cases) {
    ZORNeuralClassifParameters classify = p;
    MemoryTable table = points(c.scale, c.firstX);
    classify.pcvDataSourceInput = &table;
    classify.cvNormalizeData = c.normalize;
    ZORRClassifyRun run(classify);
    ASSERT_EQ(run.initParameters(), kDone);
    EXPECT_EQ(run.train(), 1) << c.what;
    EXPECT_EQ(messages.pending().number, 4457) << c.what << ": " << messages.pending().text();
    EXPECT_EQ(messages.pending().tokens, (Tokens{"x", c.low, c.high})) << c.what;
  }
  // The map shares the rule.
  MemoryTable far = points(1.0, {1.7e308, 1.7e308});
  ZORNeuralClusteringParameters clustering;
  clustering.pcvDataSourceInput = &far;
  clustering.pcvActiveFields = {"x", "y"};
  clustering.pcvStatisticsFields = {"x", "y"};
  ZORRClusterRun map(clustering);
  ASSERT_EQ(map.initParameters(), kDone);
  EXPECT_EQ(map.train(), 1);
  EXPECT_EQ(messages.pending().number, 4457);

  MemoryTable constant = points(1.0, std::vector<double>(40, 0.1));
  p.pcvDataSourceInput = &constant;
  ZORRClassifyRun run(p);
  ASSERT_EQ(run.initParameters(), kDone);
  EXPECT_EQ(run.train(), kDone) << messages.pending().text();
}

TEST_F(NeuralTraining, PassesOnFailures) {
  // A table that fails in a pass of fine training: the training stops with an error instead of
  // going on (without a look-aside buffer, every pass reads the table).
  {
    ZORNeuralClassifParameters direct = p;
    direct.pcvWorkingDirectory.clear();
    ZORRClassifyRun run(direct);
    ASSERT_EQ(run.initParameters(), kDone);
    ASSERT_EQ(run.train(), kDone);
    table.failAfter(5);
    EXPECT_EQ(run.fineTraining(), kError);
    EXPECT_EQ(messages.pending().number, 4450);
    table.failAfter(-1);
  }
  // A result file that cannot be appended to.
  ZORRClassifyRun run(p);
  ASSERT_EQ(run.initParameters(), kDone);
  ASSERT_EQ(run.train(), kDone);
  EXPECT_LT(run.agent().appendToFile(scratch.path("no/such/dir/file")), 0);
  EXPECT_EQ(messages.pending().number, 4454);
  // The final pass of a run that has no model fails instead of reading through a null pointer.
  ZORRClassifyRun untrained(p);
  ASSERT_EQ(untrained.initParameters(), kDone);
  EXPECT_LT(untrained.finalPass(), 0);

  ZORNeuralClusteringParameters clustering;
  clustering.pcvDataSourceInput = &table;
  ZORRClusterRun map(clustering);
  ASSERT_EQ(map.initParameters(), kDone);
  EXPECT_LT(map.finalPass(), 0);
}

}  // namespace
}  // namespace zor::test
