// Solves the symmetric linear system a·x = b of the region weights: the normal equations of the
// least-squares fit of the target by the regions' radial functions.
//
// solveWeightEquation tries a Cholesky decomposition, which leaves the diagonal and the upper
// triangle of `a` as they were. When the matrix is not positive definite it restores the lower
// triangle from the upper one and falls back to ludcmp: an LU decomposition by Crout's method with
// implicit partial pivoting, then forward and back substitution, which overwrites `a` and `b`.
// Each matrix is a list of n rows of n numbers.
#pragma once

#include <vector>

#include "anacore/messages/return_code.h"

namespace zor {

using WeightMatrix = std::vector<std::vector<double>>;

// 0, or what ludcmp gave.
ReturnCode solveWeightEquation(WeightMatrix& a, std::vector<double>& b, std::vector<double>& x);
// 0, or -3 after message 3224 (a row of zeros) or 3225 (singular).
ReturnCode ludcmp(WeightMatrix& a, std::vector<double>& b, std::vector<double>& x);
// a[i][j] := a[j][i] below the diagonal.
void rebuild(WeightMatrix& a);

}  // namespace zor
