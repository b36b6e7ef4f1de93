// Result records written as new texts, each made with room for all of its elements, for a caller
// that keeps the text. The apply driver writes into the text that its rows reuse instead
// (result_text.h). Safe across threads: nothing is shared.
#pragma once

#include <string>

#include "framework/result_records.h"

namespace zor {

// A record as a new text, made with room for every element of the record and its value (32
// characters for each number), so that filling it allocates once. No record gives the empty text.
std::string zorModelPredictedValueSerialize(const ZORModelPredictedValue* record);
std::string zorModelPredictedClassSerialize(const ZORModelPredictedClass* record);
std::string zorModelAssignedClusterSerialize(const ZORModelAssignedCluster* record);

}  // namespace zor
