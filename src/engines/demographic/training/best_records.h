// The five records that fit a segment best, by the Condorcet value they had when they joined it,
// best first. A record that ties with held ones goes before them; once five are held, a better
// record takes the place of the lowest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "anacore/fields/field.h"

namespace zor {

struct ZORSRecordBuffer {
  double score = 0.0;
  std::vector<std::optional<std::string>> catValues;
  std::vector<std::optional<double>> discNumValues;
  std::vector<std::optional<double>> contValues;
};

class ZORSBestRecords {
 public:
  static constexpr std::size_t kHeld = 5;

  // Copies the current values of the fields.
  static ZORSRecordBuffer constructRecordBuffer(double score, const CategoricalFieldList& cat,
                                                const NumericFieldList& discNum,
                                                const NumericFieldList& cont);
  void addRecord(double score, const CategoricalFieldList& cat, const NumericFieldList& discNum,
                 const NumericFieldList& cont);

  const std::vector<ZORSRecordBuffer>& records() const { return records_; }

 private:
  std::vector<ZORSRecordBuffer> records_;
};

}  // namespace zor
