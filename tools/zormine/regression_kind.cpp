// The regression kind: trains a linear or polynomial regression on a numeric target.
#include "anacore/messages/message_service.h"
#include "engines/regression/legacy/regression_tables.h"
#include "engines/regression/training/regression_run.h"
#include "zormine/messages.h"
#include "zormine/run_kinds.h"

namespace zor::tool {
namespace {

// Both limits are left out, so 0 and 1 themselves are refused, and the help reads "above 0 and
// below 1".
constexpr Range<double> kSignificance{
    .least = 0.0, .most = 1.0, .mostExcluded = true, .leastExcluded = true};

class RegressionRun final : public MiningRun {
 public:
  ZORMiningParameters& parameters() override { return parameters_; }

  // Each setting keeps a reference into parameters_, so this run has to stay in place for as long
  // as the settings are used. The values that parameters_ holds at this moment become the defaults
  // that the help shows.
  void addSettings(Settings& settings) override {
    settings.addChoice("Method", parameters_.cvMethod,
                       {{"RSquared", ZORRegressionMethod::kRSquared},
                        {"AdjustedRSquared", ZORRegressionMethod::kAdjustedRSquared},
                        {"Stepwise", ZORRegressionMethod::kStepwise},
                        {"Full", ZORRegressionMethod::kFull}},
                       "how the terms are chosen; Full takes every usable one");
    settings.add("PolynomDegree", parameters_.cvPolynomDegree,
                 "the highest power of each numeric input", Range<long>{1, kMaxExponent});
    settings.add("WithConstant", parameters_.cvWithConstant, "whether the model has an intercept");
    settings.add("EnterLevel", parameters_.cvEnterLevel,
                 "Stepwise: a term enters below this significance", kSignificance);
    settings.add("RemoveLevel", parameters_.cvRemoveLevel,
                 "Stepwise: a term leaves above this significance", kSignificance);
  }

  // The ranges given to the settings are applied only when a value is assigned by name, so the
  // degree and both levels are checked again here, defaults included, before training starts.
  ReturnCode execute(const RunContext& context) override {
    if (parameters_.cvPolynomDegree < 1 || parameters_.cvPolynomDegree > kMaxExponent) {
      // The 127 in this text is written out, so it has to follow kMaxExponent if that changes.
      return miningError(msg::kBadSetting, "PolynomDegree", parameters_.cvPolynomDegree,
                         "a whole number from 1 to 127");
    }
    const std::pair<const char*, double> levels[] = {{"EnterLevel", parameters_.cvEnterLevel},
                                                     {"RemoveLevel", parameters_.cvRemoveLevel}};
    for (const auto& [name, level] : levels) {
      // Put as a negation so that a NaN, for which both comparisons are false, is refused too.
      if (!(level > 0.0 && level < 1.0)) {
        return miningError(msg::kBadSetting, name, level, "a number between 0 and 1");
      }
    }
    parameters_.pcvTargetField = context.target;
    parameters_.pcvInputFields = context.fields;
    return zorTrainRegression(parameters_);
  }

 private:
  ZORRegressionParameters parameters_;
};

}  // namespace

// Training is the only mode listed. The function at the end makes a new run at each call, so no
// setting carries over from one run to the next.
RunKind regressionKind() {
  return {"regression",
          "linear or polynomial regression of a numeric column",
          {{ZOR_UseMode::kTraining, Need::kRequired, Need::kNever, Need::kRequired, Need::kNever}},
          ZOR_FieldType::kCategorical,
          ZOR_FieldType::kContinuous,
          [] { return std::make_unique<RegressionRun>(); }};
}

}  // namespace zor::tool
