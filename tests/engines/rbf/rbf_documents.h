// A small RBFModel document for the engine's tests, and the texts that the engine is handed.
//
// The model has a continuous field X (valid range 0 to 10), a cyclic discrete numeric field H
// (hours, period 24), two categorical fields C1 (a, b) and C2 (p, q, r), a supplementary field S
// and the target Y. Its input vector, in the model's layout, is
//
//   0: X   1: H   2: C1=a   3: C1=b   4: C2=p   5: C2=q   6: C2=r
//
// while the stored regions keep their vectors in another order, C2's block first:
//
//   C2=p C2=q C2=r X C1=a C1=b H        (usage indicators: C2 0, X 3, C1 4, H 6)
//
// The region tree, listed out of order in the document (5, 2, 4, 1, 3):
//
//   1 (summed, weight 2): centre (5, 12, .5, .5, .2, .3, .5), variance (4, 16, ...), splits on X
//   ├─ 2 (summed leaf, weight 3): centre (8, 23, 1, 0, 0, 0, 1), variance (1, 4, ...)
//   └─ 3 (inner, not summed): centre (2, 6, .5, .5, 0, 0, 0), splits on C1 (direction +1 a, -1 b)
//      ├─ 5 (summed leaf, weight -1): centre (1, 2, 1, 0, 0, 1, 0), variance (0, 1, ...)
//      └─ 4 (constant leaf, 7.5)
//
// The offset is 100.
#pragma once

#include <string>
#include <string_view>

#include "support/engine_texts.h"

namespace zor::test {

struct ModelOptions {
  int outlierTreatment = 0;
  std::string_view version = "6.2";
  std::string_view rootOffset = "0";
  // Without statistics, X's valid range is only in the attributes of its MiningField.
  bool modelStats = true;
  std::string_view xLimits = "";
  // Replace the regions, to build broken trees.
  std::string_view regions = "";
};

inline std::string region(std::string_view number, std::string_view parent, int type,
                          std::string_view weight, std::string_view centre = "",
                          std::string_view direction = "", std::string_view variance = "",
                          std::string_view offset = "0") {
  const auto vector = [](std::string_view element, std::string_view values) {
    if (values.empty()) return std::string();
    return "<" + std::string(element) + "><Array type=\"real\">" + std::string(values) +
           "</Array></" + std::string(element) + ">";
  };
  return "<X-Region number=\"" + std::string(number) + "\" parent=\"" + std::string(parent) +
         "\" type=\"" + std::to_string(type) + "\" weight=\"" + std::string(weight) +
         "\" offset=\"" + std::string(offset) + "\">" + vector("X-Centre", centre) +
         vector("X-Direction", direction) + vector("X-Variance", variance) + "</X-Region>";
}

inline std::string handModelRegions(std::string_view rootOffset) {
  // Vectors in the stored order: C2=p C2=q C2=r X C1=a C1=b H.
  return region("5", "3", 3, "-1", "0 1 0 1 1 0 2", "", ".1 .1 .1 0 .1 .1 1") +
         region("2", "1", 3, "3", "0 0 1 8 1 0 23", "", ".1 .1 .1 1 .1 .1 4") +
         region("4", "3", 2, "7.5") +
         region("1", "0", 1, "2", ".2 .3 .5 5 .5 .5 12", "0 0 0 1 0 0 0", ".1 .1 .1 4 .25 .25 16",
                rootOffset) +
         region("3", "1", 0, "-1", "0 0 0 2 .5 .5 6", "0 0 0 0 1 -1 0", "1 1 1 1 1 1 1");
}

inline std::string handModel(const ModelOptions& options = {}) {
  std::string hours;
  for (int h = 0; h < 24; ++h) hours += "<Value value=\"" + std::to_string(h) + "\"/>";
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="1.1"><Header copyright="none" x-resultVersion=")";
  text += options.version;
  text += R"("/>
<DataDictionary numberOfFields="6">
  <DataField name="X" optype="continuous"/>
  <DataField name="C1" optype="categorical"><Value value="a"/><Value value="b"/></DataField>
  <DataField name="H" optype="categorical" x-isNumeric="1" isCyclic="1" x-cycleStart="0" x-cyclePeriod="24">)";
  text += hours;
  text += R"(</DataField>
  <DataField name="C2" optype="categorical"><Value value="p"/><Value value="q"/><Value value="r"/></DataField>
  <DataField name="S" optype="continuous"/>
  <DataField name="Y" optype="continuous"/>
</DataDictionary>
<RBFModel modelName="hand" functionName="regression" x-offset="100">
<MiningSchema x-outlierTreatment=")";
  text += std::to_string(options.outlierTreatment);
  text += R"(">
  <MiningField name="X" )";
  text += options.xLimits;
  text += R"( x-usageIndicator="3"/>
  <MiningField name="C1" x-usageIndicator="4"/>
  <MiningField name="H" x-usageIndicator="6"/>
  <MiningField name="C2" x-usageIndicator="0"/>
  <MiningField name="S" usageType="supplementary" x-usageIndicator="-1"/>
  <MiningField name="Y" usageType="predicted" x-usageIndicator="-2"/>
</MiningSchema>
)";
  if (options.modelStats) {
    text += R"(<ModelStats><UnivariateStats field="X"><Counts totalFreq="10" missingFreq="0"/>
  <NumericInfo minimum="0" maximum="10" mean="5" standardDeviation="3"/>
  <ContStats><Interval closure="closedClosed" leftMargin="0" rightMargin="10"/></ContStats>
</UnivariateStats></ModelStats>
)";
  }
  text +=
      options.regions.empty() ? handModelRegions(options.rootOffset) : std::string(options.regions);
  text += "</RBFModel></PMML>\n";
  return text;
}

}  // namespace zor::test
