// The value similarity matrices of the demographic engine.
//
// ZORTriangularMatrix is what scoring reads: a packed lower triangle of a symmetric n × n matrix,
// read with a bounds check and nothing else. ZORSimilarityMatrix is the storage-choosing matrix of
// one field's values, as results and old result files hold them. Both are plain values owned by
// the model that made them; one thread at a time.
#pragma once

#include <vector>

#include "anacore/fields/field.h"
#include "anacore/results/storage_matrix.h"

namespace zor {

class ZORTriangularMatrix {
 public:
  // The values are 0.0 until set.
  explicit ZORTriangularMatrix(long n) : n_(n > 0 ? n : 0), values_(n_ * (n_ + 1) / 2, 0.0) {}

  long size() const { return n_; }
  // 0.0 outside the matrix.
  double getElement(long i, long j) const {
    if (i < j) std::swap(i, j);
    return j >= 0 && i < n_ ? values_[i * (i + 1) / 2 + j] : 0.0;
  }
  // -2, and nothing stored, outside the matrix.
  ReturnCode setElement(long i, long j, double value) {
    if (i < j) std::swap(i, j);
    if (j < 0 || i >= n_) return kError;
    values_[i * (i + 1) / 2 + j] = value;
    return kDone;
  }

  // Row by row, n × n, both halves filled.
  std::vector<double> convertToFullMatrix() const;
  void convertToTriangularMatrix(const ZORDMatrix<double>& matrix);
  bool checkIfIdentityMatrix() const;
  // Keeps every element; the new ones are 0.0. A size that is not larger does nothing.
  void enlarge(long n);

 private:
  long n_;
  std::vector<double> values_;
};

class ZORSimilarityMatrix : public ZORDSymmMatrix<double> {
 public:
  // One row and column for each of the field's values, which it borrows.
  explicit ZORSimilarityMatrix(const ZORField& field)
      : ZORDSymmMatrix<double>(field.numberOfValues()), field_(&field) {}

  const ZORField& field() const { return *field_; }

  // Fills the matrix with the Gaussian similarity of the field's numbers, cyclic ones compared
  // across their period. Only a matrix that holds nothing yet can be filled.
  ReturnCode setCmpFctGauss(double unit);
  ReturnCode setCmpFctTable(const ZORDSymmMatrix<double>& table);
  // Scales the similarities of one value; (i, i) by the square of the factor.
  ReturnCode multiplySimOfValue(long i, double factor);

 private:
  const ZORField* field_;
};

}  // namespace zor
