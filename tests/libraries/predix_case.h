// The cases of libpredix: a linear regression, a trained one, an RBF model, a neural prediction,
// and an old neural prediction file and statistics file.
#pragma once

#include "libraries/allocation_case.h"

extern "C" orx::ImportModelLocatorUdf udf_impRegressModel;
extern "C" orx::ImportFileLocatorUdf udf_impRegressFile;
extern "C" orx::ApplyLocatorUdf udf_applyRegressMdl;
extern "C" orx::ApplyValueUdf udf_applyRegressMdlF;
extern "C" orx::ModelInfoLocatorUdf udf_getRegressModelName;

namespace zor::test {

// The conversion of an old statistics file reports memory that runs out as message 7219.
inline constexpr LibraryFunctions kFunctions{udf_impRegressModel,     udf_impRegressFile,
                                             udf_applyRegressMdl,     udf_applyRegressMdlF,
                                             udf_getRegressModelName, "E7219 "};

inline std::vector<AllocationCase> allocationCases() {
  AllocationCase oldRegression = scoringSeed("OldRegression", "trained-regression");
  oldRegression.document.clear();
  oldRegression.file = oldFileSeed("trained-regression");
  return {
      {.name = "Regression",
       .document = R"(<PMML version="1.1"><Header copyright="x"/>
<DataDictionary><DataField name="AGE" optype="continuous"/><DataField name="REGION" optype="categorical"/>
<DataField name="INCOME" optype="continuous"/></DataDictionary>
<RegressionModel modelName="income" modelType="linearRegression" targetVariableName="INCOME">
<RegressionTable intercept="1.5"><NumericPredictor name="AGE" exponent="1" coefficient="0.5" mean="40"/>
<NumericPredictor name="AGE" exponent="2" coefficient="0.01" mean="1700"/>
<CategoricalPredictor name="REGION" value="N" coefficient="2"/></RegressionTable></RegressionModel></PMML>)",
       .record = R"(<field name="AGE">20</field><field name="REGION">N</field>)",
       // 1.5 + 0.5 * 20 + 0.01 * 400 + 2.
       .expected = "<predVal>17.5</predVal>"},
      scoringSeed("TrainedRegression", "trained-regression"),
      scoringSeed("RBF", "trained-rbf"),
      scoringSeed("NeuralPrediction", "trained-neural-prediction"),
      {.name = "OldNeuralPrediction",
       .file = ZOR_SOURCE_DIR "/tests/sql/neural_prediction.res",
       .record = R"(<field name="X">2</field>)"},
      oldRegression,
  };
}

}  // namespace zor::test
