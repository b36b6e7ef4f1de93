/*
 * Converts, grows, fills and scales matrices of pairwise similarities. A packed triangle keeps one
 * cell per pair, whichever index comes first. A field's matrix accepts a fill, Gaussian or from a
 * table, only while its storage is still of the default kind, so scaling by value comes after the
 * fill.
 */
#include "engines/demographic/similarity_matrix.h"

#include <cmath>

#include "anacore/messages/message_service.h"
#include "engines/demographic/messages.h"
#include "engines/demographic/value_similarity.h"

namespace zor {

std::vector<double> ZORTriangularMatrix::convertToFullMatrix() const {
  std::vector<double> full(n_ * n_);
  for (long i = 0; i < n_; ++i) {
    for (long j = 0; j <= i; ++j) full[i * n_ + j] = full[j * n_ + i] = getElement(i, j);
  }
  return full;
}

// Reads only the lower half of the source; cells it does not cover keep their values.
void ZORTriangularMatrix::convertToTriangularMatrix(const ZORDMatrix<double>& matrix) {
  for (long i = 0; i < n_ && i < matrix.rows(); ++i) {
    for (long j = 0; j <= i && j < matrix.cols(); ++j) setElement(i, j, matrix.getElement(i, j));
  }
}

bool ZORTriangularMatrix::checkIfIdentityMatrix() const {
  for (long i = 0; i < n_; ++i) {
    for (long j = 0; j <= i; ++j) {
      if (getElement(i, j) != (i == j ? 1.0 : 0.0)) return false;
    }
  }
  return true;
}

void ZORTriangularMatrix::enlarge(long n) {
  if (n <= n_) return;
  // Rows lie one after another, so growing appends cells and moves none: from n = 2 to 3, 3 cells
  // become 6 and (1, 1) stays at index 2.
  values_.resize(n * (n + 1) / 2, 0.0);
  n_ = n;
}

ReturnCode ZORSimilarityMatrix::setCmpFctGauss(double unit) {
  const ZORNumericField* numeric = field_->asNumeric();
  if (numeric == nullptr) return miningError(demographic::msg::kFieldNotNumeric);
  if (storageKind() != ZORMATTYPE::kDefaults) return miningError(demographic::msg::kMatrixNotEmpty);
  const std::vector<double>& values = numeric->getNumericRange();
  // The loop below skips the diagonal, which gets its 1.0 from here.
  diagDefault_ = 1.0;
  const double period = numeric->getCyclePeriod();
  for (long i = 0; i < std::ssize(values) && i < rows(); ++i) {
    for (long j = 0; j < i; ++j) {
      double b = values[j];
      // With period 7, values 6 and 1 lie 5 apart, more than 3.5, so 1 is compared as 8, at
      // distance 2.
      if (period > 0.0 && std::fabs(values[i] - values[j]) > period * 0.5) {
        b = values[i] > values[j] ? values[j] + period : values[j] - period;
      }
      setElement(i, j, calcSimilarity(values[i], b, unit));
    }
  }
  return kDone;
}

ReturnCode ZORSimilarityMatrix::setCmpFctTable(const ZORDSymmMatrix<double>& table) {
  if (storageKind() != ZORMATTYPE::kDefaults) return kError;
  copyFrom(table);
  return kDone;
}

// Values that are 0.0 stay so, so only the others are visited.
ReturnCode ZORSimilarityMatrix::multiplySimOfValue(long i, double factor) {
  for (const long j : getIndicesOfNonDefault(i, 0.0)) {
    const double value = getElement(i, j);
    // The diagonal pairs the value with itself, so the factor counts twice: 0.5 turns 1.0 into
    // 0.25.
    setElement(i, j, j == i ? value * factor * factor : value * factor);
  }
  return kDone;
}

}  // namespace zor
