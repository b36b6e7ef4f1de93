// A value mapping: how similar pairs of a field's values are, as rows of a data input whose first
// two fields are the values and whose third is their similarity from 0 to 1.
//
// Borrows the input. One thread at a time.
#pragma once

#include <optional>
#include <string>

#include "anacore/data/data_input.h"

namespace zor {

class ZORDValueMapping {
 public:
  struct Row {
    const ZORField* first;
    const ZORField* second;
    double similarity;
  };

  explicit ZORDValueMapping(ZORDataInput& input) : input_(input) {}

  // An error when the input has fewer than three fields or the third is not numeric.
  ReturnCode open();
  // Nothing at the end of the data; a row whose similarity is missing is passed over.
  std::optional<Row> getNextRecord();
  ReturnCode close() { return input_.close(); }
  // Whether the rows ended as they should, rather than in an error.
  bool failed() const { return input_.getState() != ZORDataInput::State::kEndOfData; }

 private:
  ZORDataInput& input_;
};

}  // namespace zor
