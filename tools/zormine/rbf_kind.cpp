// The rbf kind: trains, tests and applies radial-basis-function models of a numeric column.
#include "anacore/messages/message_service.h"
#include "engines/rbf/training/rbf_run.h"
#include "zormine/messages.h"
#include "zormine/run_kinds.h"
#include "zormine/table_input.h"

namespace zor::tool {
namespace {

class RBFRun final : public MiningRun {
 public:
  ZORMiningParameters& parameters() override { return parameters_; }

  void addSettings(Settings& settings) override {
    settings.add("SupplementaryFields", parameters_.pcvSupplementaryFields,
                 "columns that are described but not used as inputs");
    settings.add("Accuracy", parameters_.cvAccuracy,
                 "the normalised error at which the fit counts as accurate; 0 never does");
    settings.add("MinRegionSize", parameters_.cvMinRegionSize,
                 "the fewest sample rows of a region; 0 lets the run choose");
    settings.add("MinNumberOfPasses", parameters_.cvMinNumberOfPasses,
                 "passes that build the first regions; 0 lets the run choose");
    settings.add("MaxNumberOfPasses", parameters_.cvMaxNumberOfPasses,
                 "the most passes; 0 lets the run choose");
    settings.add("MaxNumberOfCenters", parameters_.cvMaxNumberOfCenters,
                 "the most regions; 0 lets the run choose");
    settings.add("InSample", parameters_.cvInFraction, "rows in the sample, by turns...");
    settings.add("OutOfSample", parameters_.cvOutFraction, "...with rows held out to judge it");
    settings.add("PredictedValues", parameters_.pcvPredictedValues,
                 "categories of a categorical target that count as 1");
    settings.add("ComputeQuantiles", parameters_.cvComputeQuantiles,
                 "whether the output has the quantile limits of each prediction");
    settings.add("QuantileLimits", parameters_.pcvQuantileLimits, "the quantiles, in percent");
    settings.add("GainsChart", parameters_.cvProduceGainChart, "test: append a gains chart");
    settings.add("ValueField", parameters_.pcvValueField, "column: predicted value");
    settings.add("RegionField", parameters_.pcvRegionNbField, "column: region");
    settings.add("LowerQuantileField", parameters_.pcvLowerQuantileField,
                 "column: lower quantile limit");
    settings.add("UpperQuantileField", parameters_.pcvUpperQuantileField,
                 "column: upper quantile limit");
  }

  NameList supplementaryFields() const override { return parameters_.pcvSupplementaryFields; }
  // The run warns of a name given twice, and of an input also named as supplementary.
  bool dropsRepeatedNames() const override { return true; }

  ReturnCode execute(const RunContext& context) override {
    parameters_.pcvPredictedField = context.target;
    parameters_.pcvActiveFields = context.fields;
    // A model is tested or applied on each column as the model types its field, which is how SQL
    // reads it; a test's target as the model's predicted field.
    auto* table = dynamic_cast<ZORDataSourceInput*>(parameters_.pcvDataSourceInput);
    if (table != nullptr && parameters_.cvUseMode != ZOR_UseMode::kTraining) {
      table->takeDataTypesOfResult(parameters_.pcvInputResultFile, context.target);
    }
    RBFRunOutcome outcome;
    const ReturnCode code = zorRunRBF(parameters_, outcome);
    fatal_ = outcome.fatal;
    return code;
  }

  int failureStatus() const override { return fatal_ ? 2 : 1; }

 private:
  ZORValuePredictionParameters parameters_;
  bool fatal_ = false;
};

}  // namespace

RunKind rbfKind() {
  return {
      "rbf",
      "radial-basis-function prediction of a numeric column",
      {{ZOR_UseMode::kTraining, Need::kRequired, Need::kNever, Need::kRequired, Need::kOptional},
       {ZOR_UseMode::kTest, Need::kRequired, Need::kRequired, Need::kOptional, Need::kNever},
       {ZOR_UseMode::kApplication, Need::kNever, Need::kRequired, Need::kNever, Need::kRequired}},
      // A discrete input keeps its numbers, which may wrap around; a discrete target is modelled
      // as the indicator of its PredictedValues.
      ZOR_FieldType::kDiscreteNumeric,
      ZOR_FieldType::kCategorical,
      [] { return std::make_unique<RBFRun>(); }};
}

}  // namespace zor::tool
