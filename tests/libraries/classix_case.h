// The case of libclassix: a decision tree.
#pragma once

#include <string_view>

#include "orx/udf_signatures.h"

extern "C" orx::ImportModelLocatorUdf udf_impClassifModel;
extern "C" orx::ApplyLocatorUdf udf_applyClassifMdl;

namespace zor::test {

inline constexpr orx::ImportModelLocatorUdf* kImport = udf_impClassifModel;
inline constexpr orx::ApplyLocatorUdf* kApply = udf_applyClassifMdl;

inline constexpr std::string_view kDocument = R"(<PMML version="1.1"><Header copyright="x"/>
<DataDictionary><DataField name="AGE" optype="continuous"/><DataField name="RISK" optype="categorical"/></DataDictionary>
<TreeModel modelName="risk"><MiningSchema><MiningField name="AGE"/>
<MiningField name="RISK" usageType="predicted"/></MiningSchema>
<Node score="low"><True/><ScoreDistribution value="low" recordCount="6"/><ScoreDistribution value="high" recordCount="4"/>
<Node score="high"><Predicate field="AGE" operator="lessThan" value="30"/>
<ScoreDistribution value="low" recordCount="1"/><ScoreDistribution value="high" recordCount="3"/></Node>
<Node score="low"><True/><ScoreDistribution value="low" recordCount="5"/><ScoreDistribution value="high" recordCount="1"/></Node>
</Node></TreeModel></PMML>)";
inline constexpr std::string_view kRecord = R"(<field name="AGE">20</field>)";
// AGE < 30: the counts (1, 3).
inline constexpr std::string_view kExpected =
    "<ClassID>high</ClassID><Confidence>0.75</Confidence>";

}  // namespace zor::test
