// The result text of one scored record, and reading single values back out of it.
//
// The text is a row of small elements without a root, one for each value that the engine gave,
// in a fixed order:
//
//   <predVal>41.5</predVal><RegionID>3</RegionID>
//   <ClassID>good</ClassID><Confidence>0.75</Confidence>
//   <ClusID1>2</ClusID1><Score1>0.9</Score1><ClusID2>4</ClusID2><Score2>0.6</Score2><Conf>0.3</Conf>
//
// Numbers are written so that they read back exactly. The class label is written as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/result_records.h"

namespace zor {

// Each replaces `text` with the elements of the present values of the record.
void zorModelPredictedValueSerializeInto(std::string& text, const ZORModelPredictedValue& record);
void zorModelPredictedClassSerializeInto(std::string& text, const ZORModelPredictedClass& record);
void zorModelAssignedClusterSerializeInto(std::string& text, const ZORModelAssignedCluster& record);

// The start tag of the first element of that name, up to its '>' or the end of the text. The name
// must stand whole: ClassIDX is not ClassID.
std::optional<std::string_view> zorXmlFindElem(std::string_view text, std::string_view name);
// The content of that element, up to its matching end tag or the end of the text. Nothing when
// there is no such element or it is empty-tagged.
std::optional<std::string_view> zorXmlFindContent(std::string_view text, std::string_view name);

// The content of an element as a number; nothing when it is missing or holds anything else.
std::optional<double> resultElementDouble(std::string_view text, std::string_view name);
// The leading integer of the content, as atoi reads it; nothing when the element is missing.
std::optional<std::int32_t> resultElementInteger(std::string_view text, std::string_view name);

}  // namespace zor
