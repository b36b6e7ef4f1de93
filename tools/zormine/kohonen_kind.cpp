// The kohonen kind: trains a Kohonen map that clusters the rows, or assigns rows to the units of a
// map trained before.
#include <string>

#include "anacore/messages/message_service.h"
#include "engines/neural/training/kohonen_run.h"
#include "zormine/messages.h"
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
                 "rows of the map; 0 makes a square of about MaxNumberOfClusters units", kMapSide);
    settings.add("Columns", parameters_.cvNbOfNetworkColumns, "columns of the map, with Rows",
                 kMapSide);
    settings.add("NormalizeData", parameters_.cvNormalizeData,
                 "1 scales numbers to [0, 1] and codes categories one of N", kSwitch);
  }

  NameList supplementaryFields() const override { return parameters_.pcvSupplementaryFields; }

  ReturnCode execute(const RunContext& context) override {
    // Without rows the map is a square; rows alone make no map.
    if (parameters_.cvUseMode == ZOR_UseMode::kTraining && parameters_.cvNbOfNetworkRows > 0 &&
        parameters_.cvNbOfNetworkColumns == 0) {
      return miningError(
          msg::kBadSetting, "Columns", 0L,
          "a whole number from 1 to " + std::to_string(kMapSide.most) + " when Rows is given");
    }
    parameters_.pcvActiveFields = context.fields;
    // A map is applied to each column as the map types its field, which is how SQL reads it.
    auto* table = dynamic_cast<ZORDataSourceInput*>(parameters_.pcvDataSourceInput);
    if (table != nullptr && parameters_.cvUseMode != ZOR_UseMode::kTraining) {
      table->takeDataTypesOfResult(parameters_.pcvInputResultFile);
    }
    // Without --out an application's result would only be a scratch file.
    if (parameters_.cvUseMode != ZOR_UseMode::kTraining && !context.resultWanted) {
      parameters_.pcvResultFile.clear();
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
