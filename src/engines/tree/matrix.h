// A dense matrix of doubles, row after row. The tree code keeps its misclassification costs in one:
// entry (i, j) is the cost of predicting class j for a record of class i. A Vector is a matrix of
// one row.
//
// A matrix owns its elements and is copied like any value. One thread at a time.
#pragma once

#include <iosfwd>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "anacore/messages/message_service.h"
#include "engines/tree/memory_budget.h"
#include "engines/tree/messages.h"

namespace zor::tree {

class Matrix {
 public:
  Matrix(int rows, int cols)
      : rows_(rows), cols_(cols), elements_(static_cast<std::size_t>(rows) * cols, 0.0) {}
  // One row holding the values.
  explicit Matrix(std::span<const double> row)
      : rows_(1), cols_(static_cast<int>(row.size())), elements_(row.begin(), row.end()) {}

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

  // The product a × b, or null after a line on `out` when a's columns are not b's rows.
  static std::unique_ptr<Matrix> Multiply(const Matrix& a, const Matrix& b, std::ostream& out);
  // The sum over the columns j of element (row, j) × values[j]; 0.0 after a line on `out` for a
  // row out of range.
  double rowMultiply(std::span<const float> values, int row, std::ostream& out) const;
  // The name, the size and every row, numbered from 1, in six decimals.
  void print(std::string_view name, std::ostream& out) const;
  // With scaling on, divides each element of column j by factors[j]. Returns 0.
  int scale(bool scaling, std::span<const double> factors);

  // Sums of the elements, each truncated to an integer before it is added.
  int columnSum(int col) const;
  int rowSum(int row) const;
  int matrixSum() const;
  int nonDiagonalSum() const;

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

// A matrix of one row: element i is row 0, column i.
class Vector : public Matrix {
 public:
  explicit Vector(int size) : Matrix(1, size) {}
  explicit Vector(std::span<const double> values) : Matrix(values) {}

  using Matrix::val;
  // An index out of range raises 8507 and ends the run.
  double& operator[](int i) { return Matrix::val(0, i); }
  double& val(int i) { return Matrix::val(0, i); }
  double val(int i) const { return Matrix::val(0, i); }
};

}  // namespace zor::tree
