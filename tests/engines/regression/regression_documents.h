// Small RegressionModel documents and the texts that the engine is handed, for the engine's tests.
#pragma once

#include <string>
#include <string_view>

#include "support/engine_texts.h"

namespace zor::test {

// A document whose data dictionary and regression table hold the given elements.
inline std::string regressionDocument(std::string_view dataFields, std::string_view predictors,
                                      std::string_view intercept = "1.5",
                                      std::string_view extension = "") {
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="1.1"><Header copyright="none"/>
<DataDictionary>)";
  text += dataFields;
  text += R"(</DataDictionary>
<RegressionModel modelName="worked" functionName="regression" modelType="linearRegression" targetVariableName="Y">)";
  text += extension;
  text += R"(<RegressionTable intercept=")";
  text += intercept;
  text += R"(">)";
  text += predictors;
  text += "</RegressionTable></RegressionModel></PMML>";
  return text;
}

// The worked example: intercept 1.5, AGE of degree 2 with means, REGION with one category.
inline std::string workedExample() {
  return regressionDocument(
      R"(<DataField name="AGE" optype="continuous" x-significance="0.75"/>
         <DataField name="REGION" optype="categorical"/>)",
      R"(<NumericPredictor name="AGE" exponent="1" coefficient="0.5" mean="40"/>
         <NumericPredictor name="AGE" exponent="2" coefficient="0.01" mean="1700"/>
         <CategoricalPredictor name="REGION" value="N" coefficient="2.0"/>)");
}

}  // namespace zor::test
