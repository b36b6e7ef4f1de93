/*
 * Keeps the highest-scoring records in descending order of score, at most kHeld of them, each with
 * the field values read at the moment it is added.
 */
#include "engines/demographic/training/best_records.h"

#include <algorithm>

namespace zor {

ZORSRecordBuffer ZORSBestRecords::constructRecordBuffer(double score,
                                                        const CategoricalFieldList& cat,
                                                        const NumericFieldList& discNum,
                                                        const NumericFieldList& cont) {
  ZORSRecordBuffer buffer{score, {}, {}, {}};
  for (const ZORCategoricalField* field : cat) {
    // A missing value still takes a place, so that position i in the buffer stays that of field i
    // in the list.
    buffer.catValues.push_back(field->hasValue() ? std::optional(field->getValueText())
                                                 : std::nullopt);
  }
  for (const ZORNumericField* field : discNum)
    buffer.discNumValues.push_back(field->getNumericValue());
  for (const ZORNumericField* field : cont) buffer.contValues.push_back(field->getNumericValue());
  return buffer;
}

void ZORSBestRecords::addRecord(double score, const CategoricalFieldList& cat,
                                const NumericFieldList& discNum, const NumericFieldList& cont) {
  // In a full list a tie with the lowest score still enters, and the record at the end drops out.
  if (records_.size() == kHeld && score < records_.back().score) return;
  // Stops at the first score not above the new one, so a newcomer goes before its equals: 0.7
  // enters 0.9, 0.7, 0.5 at position 1.
  const auto place = std::ranges::find_if(
      records_, [score](const ZORSRecordBuffer& held) { return held.score <= score; });
  records_.insert(place, constructRecordBuffer(score, cat, discNum, cont));
  if (records_.size() > kHeld) records_.pop_back();
}

}  // namespace zor
