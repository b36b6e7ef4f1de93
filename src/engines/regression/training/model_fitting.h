// The model-fitting table of a regression result: for about 150 records of a run, spread evenly
// over it and starting with the first, the record number, two figures (such as the observed and
// the predicted value) and the values of some further fields.
//
// set lays out the columns and the step between kept records; add is called once per record and
// keeps those that fall on the step. A record whose text field is missing keeps an empty text in
// that column, so that every column has one entry per kept record. A value; one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "anacore/fields/field.h"
#include "engines/regression/legacy/statistics_result.h"
#include "engines/regression/stat_table.h"

namespace zor {

inline constexpr long kMaxSupplementaryColumns = 50;

class ZORSPModelFitting : public ZORStatTable {
 public:
  ZORSPModelFitting() = default;

  // The further columns are the names from firstSupplementary on, at most 50 of them: the first
  // decimalCount of them numeric, the others texts.
  void set(std::string_view firstHeading, std::string_view secondHeading,
           const std::vector<std::string>& names, long firstSupplementary, long decimalCount,
           long recordCount);
  // `fields` holds the fields of the names given to set, in their order.
  void add(double first, double second, const FieldList& fields);
  void addToResult(ZORStatLinearRegressionResult& result) const { result.set(table()); }

  double getStep() const { return step_; }
  long getRecordsSeen() const { return recordsSeen_; }

 private:
  const ZORStatTable& table() const { return *this; }

  double step_ = 1.0;
  long nextRow_ = 1;
  long recordsSeen_ = 0;
  long rowsTaken_ = 1;
  long firstSupplementary_ = 0;
  long supplementaryColumns_ = 0;
};

}  // namespace zor
