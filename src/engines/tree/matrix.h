// A dense matrix of doubles, row after row. The tree code keeps its misclassification costs in one:
// entry (i, j) is the cost of predicting class j for a record of class i.
#pragma once

#include <vector>

#include "anacore/messages/message_service.h"
#include "engines/tree/memory_budget.h"
#include "engines/tree/messages.h"

namespace zor::tree {

class Matrix {
 public:
  Matrix(int rows, int cols)
      : rows_(rows), cols_(cols), elements_(static_cast<std::size_t>(rows) * cols, 0.0) {}

  // An index out of range raises 8507 and ends the run.
  double& val(int row, int col) {
    check(row, col);
    return elements_[static_cast<std::size_t>(row) * cols_ + col];
  }
  double val(int row, int col) const {
    check(row, col);
    return elements_[static_cast<std::size_t>(row) * cols_ + col];
  }
  int rows() const { return rows_; }
  int columns() const { return cols_; }

  [[noreturn]] static void ReportMatrixError() {
    miningError(msg::kMatrixIndex);
    ZORLAbort(kError);
  }

 private:
  void check(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) ReportMatrixError();
  }

  int rows_;
  int cols_;
  std::vector<double> elements_;
};

}  // namespace zor::tree
