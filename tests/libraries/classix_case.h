// The cases of libclassix: decision trees, foreign and own, new and old, and a neural
// classification.
#pragma once

#include "libraries/allocation_case.h"

// Binds the entry points of one scoring library and supplies the models and records to run through
// them. Each case carries its model either as document text or as the path of a file, together
// with the record to score; the cases written out here also give the expected result text.
extern "C" orx::ImportModelLocatorUdf udf_impClassifModel;
extern "C" orx::ImportFileLocatorUdf udf_impClassifFile;
extern "C" orx::ApplyLocatorUdf udf_applyClassifMdl;
extern "C" orx::ApplyValueUdf udf_applyClassifMdlF;
extern "C" orx::ModelInfoLocatorUdf udf_getClassifModelName;

namespace zor::test {

// The clustering and regression case headers define this same name, and allocationCases, in the
// same namespace with other contents, so one program can include only one of them.
inline constexpr LibraryFunctions kFunctions{udf_impClassifModel, udf_impClassifFile,
                                             udf_applyClassifMdl, udf_applyClassifMdlF,
                                             udf_getClassifModelName};

// In ForeignTree an AGE of 20 meets both child nodes, as the second is True; the first in order
// decides, giving high with 3 / (1 + 3) = 0.75. Stopping at the root would give low with 6 / 10 =
// 0.6, so the expected text also shows that the tree was descended.
inline std::vector<AllocationCase> allocationCases() {
  return {
      {.name = "ForeignTree",
       .document = R"(<PMML version="1.1"><Header copyright="x"/>
<DataDictionary><DataField name="AGE" optype="continuous"/><DataField name="RISK" optype="categorical"/></DataDictionary>
<TreeModel modelName="risk"><MiningSchema><MiningField name="AGE"/>
<MiningField name="RISK" usageType="predicted"/></MiningSchema>
<Node score="low"><True/><ScoreDistribution value="low" recordCount="6"/><ScoreDistribution value="high" recordCount="4"/>
<Node score="high"><Predicate field="AGE" operator="lessThan" value="30"/>
<ScoreDistribution value="low" recordCount="1"/><ScoreDistribution value="high" recordCount="3"/></Node>
<Node score="low"><True/><ScoreDistribution value="low" recordCount="5"/><ScoreDistribution value="high" recordCount="1"/></Node>
</Node></TreeModel></PMML>)",
       .record = R"(<field name="AGE">20</field>)",
       // AGE < 30: the counts (1, 3).
       .expected = "<ClassID>high</ClassID><Confidence>0.75</Confidence>"},
      scoringSeed("TrainedTree", "trained-tree"),
      // AGE < 30.5 leads to the leaf with the distribution (1, 3).
      {.name = "OldTree",
       .file = ZOR_SOURCE_DIR "/examples/risk-tree.v6",
       .record = R"(<field name="AGE">22</field><field name="REGION">N</field>)",
       .expected = "<ClassID>high</ClassID><Confidence>0.75</Confidence>"},
      scoringSeed("NeuralClassification", "trained-neural-classification"),
  };
}

}  // namespace zor::test
