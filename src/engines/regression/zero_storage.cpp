/*
 * Builds a matrix as a vector of separately allocated zeroed rows, all or nothing, and releases it
 * again.
 */
#include "engines/regression/zero_storage.h"

namespace zor {

ZeroMatrix grabmat(long count1, long count2) {
  if (count1 < 1) return ZeroMatrix(new (std::nothrow) ZeroVector<double>[0]);
  ZeroMatrix matrix(new (std::nothrow) ZeroVector<double>[static_cast<std::size_t>(count1)]);
  if (matrix == nullptr) return nullptr;
  for (long row = 0; row < count1; ++row) {
    matrix[row] = rgrabvec(count2);
    // Returning here destroys the local matrix, and with it the rows already obtained.
    if (matrix[row] == nullptr) return nullptr;
  }
  return matrix;
}

void freemat(ZeroMatrix& matrix, long count1) {
  if (matrix == nullptr) return;
  for (long row = 0; row < count1; ++row) matrix[row].reset();
  matrix.reset();
}

}  // namespace zor
