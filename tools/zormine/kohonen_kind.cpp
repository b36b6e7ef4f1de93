// The kohonen kind: trains a Kohonen map that clusters the rows, or assigns rows to the units of a
// map trained before.
#include "engines/neural/training/kohonen_run.h"
#include "zormine/run_kinds.h"
#include "zormine/table_input.h"

namespace zor::tool {
namespace {

class KohonenRun final : public MiningRun {
 public:
  ZORMiningParameters& parameters() override { return parameters_; }

  void addSettings(Settings& settings) override {
    addClusteringSettings(settings, parameters_);
    settings.add("Rows", parameters_.cvNbOfNetworkRows,
                 "rows of the map; 0 makes a square of about MaxNumberOfClusters units");
    settings.add("Columns", parameters_.cvNbOfNetworkColumns, "columns of the map");
    settings.add("NormalizeData", parameters_.cvNormalizeData,
                 "1 scales numbers to [0, 1] and codes categories one of N");
  }

  NameList supplementaryFields() const override { return parameters_.pcvSupplementaryFields; }

  ReturnCode execute(const RunContext& context) override {
    parameters_.pcvActiveFields = context.fields;
    // A map is applied to each column as the map types its field, which is how SQL reads it.
    auto* table = dynamic_cast<ZORDataSourceInput*>(parameters_.pcvDataSourceInput);
    if (table != nullptr && parameters_.cvUseMode != ZOR_UseMode::kTraining) {
      table->takeDataTypesOfResult(parameters_.pcvInputResultFile);
    }
    ZORRClusterRun run(parameters_);
    if (const ReturnCode code = run.initParameters(); code < 0) return code;
    const ReturnCode code =
        parameters_.cvUseMode == ZOR_UseMode::kTraining ? run.train() : run.application();
    if (code != kDone) return code < 0 ? code : kError;
    return run.finalPass() != kDone ? kError : kDone;
  }

 private:
  ZORNeuralClusteringParameters parameters_;
};

}  // namespace

RunKind kohonenKind() {
  return {"kohonen",
          "a Kohonen map that clusters the rows",
          {{ZOR_UseMode::kTraining, Need::kNever, Need::kNever, Need::kRequired, Need::kOptional},
           {ZOR_UseMode::kApplication, Need::kNever, Need::kRequired, Need::kOptional,
            Need::kRequired}},
          ZOR_FieldType::kCategorical,
          ZOR_FieldType::kCategorical,
          [] { return std::make_unique<KohonenRun>(); }};
}

}  // namespace zor::tool
