// The case of libpredix: a linear regression.
#pragma once

#include <string_view>

#include "orx/udf_signatures.h"

extern "C" orx::ImportModelLocatorUdf udf_impRegressModel;
extern "C" orx::ApplyLocatorUdf udf_applyRegressMdl;

namespace zor::test {

inline constexpr orx::ImportModelLocatorUdf* kImport = udf_impRegressModel;
inline constexpr orx::ApplyLocatorUdf* kApply = udf_applyRegressMdl;

inline constexpr std::string_view kDocument = R"(<PMML version="1.1"><Header copyright="x"/>
<DataDictionary><DataField name="AGE" optype="continuous"/><DataField name="REGION" optype="categorical"/>
<DataField name="INCOME" optype="continuous"/></DataDictionary>
<RegressionModel modelName="income" modelType="linearRegression" targetVariableName="INCOME">
<RegressionTable intercept="1.5"><NumericPredictor name="AGE" exponent="1" coefficient="0.5" mean="40"/>
<NumericPredictor name="AGE" exponent="2" coefficient="0.01" mean="1700"/>
<CategoricalPredictor name="REGION" value="N" coefficient="2"/></RegressionTable></RegressionModel></PMML>)";
inline constexpr std::string_view kRecord =
    R"(<field name="AGE">20</field><field name="REGION">N</field>)";
// 1.5 + 0.5 * 20 + 0.01 * 400 + 2.
inline constexpr std::string_view kExpected = "<predVal>17.5</predVal>";

}  // namespace zor::test
