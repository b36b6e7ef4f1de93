/*
 * Solves a·x = b for a symmetric matrix. solveWeightEquation tries a Cholesky factorisation, and
 * when the matrix turns out not to be positive definite it restores the matrix with rebuild and
 * hands over to ludcmp, an LU decomposition with row pivoting.
 */
#include "engines/rbf/training/weight_solver.h"

#include <cmath>

#include "anacore/messages/message_service.h"
#include "engines/rbf/training/messages.h"

namespace zor {

// Works because the factorisation writes below the diagonal only and keeps its own diagonal in d,
// leaving the upper half intact.
void rebuild(WeightMatrix& a) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) a[i][j] = a[j][i];
  }
}

ReturnCode solveWeightEquation(WeightMatrix& a, std::vector<double>& b, std::vector<double>& x) {
  const std::size_t n = a.size();
  std::vector<double> d(n, 0.0);
  x.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      double s = a[i][j];
      for (std::size_t k = i; k-- > 0;) s -= a[i][k] * a[j][k];
      if (j == i) {
        // The root of s would be the next pivot, so s must be positive. For rows (1, 2) and (2, 1)
        // the second pivot is 1 - 4 = -3, which leads to the fallback; b is still untouched then.
        if (s <= 0.0) {
          rebuild(a);
          ZORMsg::exception(kWarning, ZOR_Component::kMining, rbf::msg::kNotPositiveDefinite);
          return ludcmp(a, b, x);
        }
        d[i] = std::sqrt(s);
      } else {
        a[j][i] = s / d[i];
      }
    }
  }
  // Forward substitution leaves the intermediate vector in x; the backward pass then uses the same
  // factor transposed, hence a[k][i].
  for (std::size_t i = 0; i < n; ++i) {
    double s = b[i];
    for (std::size_t k = 0; k < i; ++k) s -= a[i][k] * x[k];
    x[i] = s / d[i];
  }
  for (std::size_t i = n; i-- > 0;) {
    double s = x[i];
    for (std::size_t k = i + 1; k < n; ++k) s -= a[k][i] * x[k];
    x[i] = s / d[i];
  }
  return kDone;
}

// Overwrites a with its factors and b with the solution. A zero row or zero pivot ends it with
// kSevereError.
ReturnCode ludcmp(WeightMatrix& a, std::vector<double>& b, std::vector<double>& x) {
  const std::size_t n = a.size();
  std::vector<double> scale(n, 0.0);
  std::vector<std::size_t> pivots(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    double largest = 0.0;
    for (std::size_t j = 0; j < n; ++j) largest = std::fmax(largest, std::fabs(a[i][j]));
    if (largest == 0.0) {
      miningError(rbf::msg::kZeroRow);
      return kSevereError;
    }
    // Pivots are compared relative to the largest entry of their row, so a row in large units
    // gains no advantage.
    scale[i] = 1.0 / largest;
  }
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      double s = a[i][j];
      for (std::size_t k = 0; k < i; ++k) s -= a[i][k] * a[k][j];
      a[i][j] = s;
    }
    double largest = 0.0;
    std::size_t pivot = j;
    for (std::size_t i = j; i < n; ++i) {
      double s = a[i][j];
      for (std::size_t k = 0; k < j; ++k) s -= a[i][k] * a[k][j];
      a[i][j] = s;
      // A later row of the same size takes over the choice.
      if (const double size = scale[i] * std::fabs(s); size >= largest) {
        largest = size;
        pivot = i;
      }
    }
    if (pivot != j) {
      std::swap(a[pivot], a[j]);
      // Row j is finished after this column, so its own scale need not be kept.
      scale[pivot] = scale[j];
    }
    pivots[j] = pivot;
    if (a[j][j] == 0.0) {
      miningError(rbf::msg::kSingularMatrix);
      return kSevereError;
    }
    if (j + 1 < n) {
      const double inverse = 1.0 / a[j][j];
      for (std::size_t i = j + 1; i < n; ++i) a[i][j] *= inverse;
    }
  }
  // Applies the recorded row swaps to b while substituting forward. Leading zeros of b contribute
  // nothing, so the sums start at its first nonzero entry.
  bool seen = false;
  std::size_t first = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = pivots[i];
    double s = b[p];
    b[p] = b[i];
    if (seen) {
      for (std::size_t k = first; k < i; ++k) s -= a[i][k] * b[k];
    } else if (s != 0.0) {
      seen = true;
      first = i;
    }
    b[i] = s;
  }
  x.assign(n, 0.0);
  for (std::size_t i = n; i-- > 0;) {
    double s = b[i];
    for (std::size_t k = i + 1; k < n; ++k) s -= a[i][k] * b[k];
    b[i] = s / a[i][i];
    x[i] = b[i];
  }
  return kDone;
}

}  // namespace zor
