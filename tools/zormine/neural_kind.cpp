// The neural kind: trains a back-propagation network that classifies the rows by a class column.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "anacore/messages/message_service.h"
#include "engines/neural/training/classify_run.h"
#include "zormine/messages.h"
#include "zormine/run_kinds.h"

namespace zor::tool {
namespace {

// The most units of a layer that the network takes.
constexpr Range<long> kUnits{0, 1L << 24};
// The highest rate that the network's own adaptation reaches.
constexpr double kHighestRate = 10.0;
// A negative figure asks for the default.
constexpr Range<double> kPercent{std::numeric_limits<double>::lowest(), 100.0};
// One that is not positive gives 4 and 1, with a warning.
constexpr Range<long> kFraction{std::numeric_limits<long>::lowest(), 1'000'000};

class NeuralRun final : public MiningRun {
 public:
  ZORMiningParameters& parameters() override { return parameters_; }

  void addSettings(Settings& settings) override {
    addClassificationSettings(settings, parameters_);
    settings.add("HiddenUnits1", hidden_[0],
                 "units of the first hidden layer; with no size given the run chooses", kUnits);
    settings.add("HiddenUnits2", hidden_[1], "units of the second hidden layer; 0 unless given",
                 kUnits);
    settings.add("HiddenUnits3", hidden_[2], "units of the third hidden layer; 0 unless given",
                 kUnits);
    settings.add("LearnRate", parameters_.cvLearnRate,
                 "0 starts at 0.02 with momentum 0.9 and adapts the rate as the error goes",
                 Range<double>{0.0, kHighestRate});
    settings.add("Momentum", parameters_.cvMomentum, "with a learning rate other than 0",
                 Range<double>{0.0, 1.0, true});
    settings.add("Accuracy", parameters_.cvAverageClassifError,
                 "percent of test rows to classify right before training stops; below 0, 80",
                 kPercent);
    settings.add("ErrorLimit", parameters_.cvWorstCaseClassifError,
                 "percent of test rows classified wrong at most; below 0, 20", kPercent);
    settings.add("NormalizeData", parameters_.cvNormalizeData,
                 "1 scales numbers to [0, 1] and codes categories one of N", kSwitch);
    settings.add("InFraction", parameters_.cvInFraction, "of each In + Out rows, these train...",
                 kFraction);
    settings.add("OutFraction", parameters_.cvOutFraction, "...and these test", kFraction);
    settings.add("MaxNumberOfPasses", parameters_.cvMaxNbOfPasses,
                 "epochs after which training stops, at the end of a cycle of 5; 0 gives 500",
                 kMostPasses);
  }

  ReturnCode execute(const RunContext& context) override {
    parameters_.pcvClassField = context.target;
    parameters_.pcvInputFields = context.fields;
    setHiddenUnits();
    ZORRClassifyRun run(parameters_);
    if (const ReturnCode code = run.initParameters(); code < 0) return code;
    if (parameters_.cvUseMode != ZOR_UseMode::kTraining) {
      // The network of a result file is applied by importing it and scoring it in SQL.
      run.application();
      return miningError(msg::kNotAppliedInRun, "neural", "impClassifFile and applyClassifMdl");
    }
    if (run.train() != kDone) return failed();
    return run.finalPass() != kDone ? failed() : kDone;
  }

 private:
  // A step that failed with a positive code has raised its message already.
  static ReturnCode failed() { return kError; }

  // A size that is not given is 0; with none given, the run's own 0, 0 and 1 ask it to search for
  // the architecture.
  void setHiddenUnits() {
    if (std::ranges::none_of(hidden_, [](const auto& size) { return size.has_value(); })) return;
    parameters_.cvNbHiddenUnits1 = hidden_[0].value_or(0);
    parameters_.cvNbHiddenUnits2 = hidden_[1].value_or(0);
    parameters_.cvNbHiddenUnits3 = hidden_[2].value_or(0);
  }

  ZORNeuralClassifParameters parameters_;
  std::array<std::optional<long>, 3> hidden_;
};

}  // namespace

RunKind neuralKind() {
  return {
      "neural",
      "a back-propagation network that classifies by a categorical column",
      {{ZOR_UseMode::kTraining, Need::kRequired, Need::kNever, Need::kRequired, Need::kOptional},
       {ZOR_UseMode::kTest, Need::kRequired, Need::kRequired, Need::kNever, Need::kNever},
       {ZOR_UseMode::kApplication, Need::kNever, Need::kRequired, Need::kNever, Need::kOptional}},
      ZOR_FieldType::kCategorical,
      ZOR_FieldType::kDiscreteNumeric,
      [] { return std::make_unique<NeuralRun>(); }};
}

}  // namespace zor::tool
