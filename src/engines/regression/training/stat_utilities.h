// Numeric helpers of the statistics code: tolerant comparison, LU decomposition and inversion,
// ranking and permutations, sorting, removal of missing values (DBL_MAX), grouping of equal values
// with their tie corrections, and the sums of squares of a full factorial design.
//
// Vectors of the ranking, grouping and factorial functions are indexed from 1 (element 0 unused);
// xlowest and xhighest from 0. Matrices are vectors of columns: element (r, c) is m[c][r], over an
// inclusive index range lo..hi. Nothing keeps state; any thread may call them.
#pragma once

#include <string>
#include <vector>

namespace zor {

using ZORColumns = std::vector<std::vector<double>>;

int fuzzyEQ(double a, double b, int bits);
int fuzzyLT(double a, double b, int bits);
int fuzzyGT(double a, double b, int bits);
double xlowest(const double* x, int n);
double xhighest(const double* x, int n);
int noninteger(double x);
int nonlong(double x);
double power(double x, int n);

// 0, or 1 for a matrix with an all-zero row.
int lu_decomp(ZORColumns& m, int lo, int hi, std::vector<long>& index, std::vector<double>& scale);
void lu_backsubst(const ZORColumns& m, int lo, int hi, const std::vector<long>& index,
                  std::vector<double>& b);
// result := m^-1, m overwritten by its decomposition: 0, or 1 for a singular matrix.
int inverse(ZORColumns& m, int lo, int hi, ZORColumns& result);

// Ranks of x[lo..hi]; ties keep their positions' order. 0, or 1 (hi < 1), 2 (lo < 1 or lo > hi),
// 3 (lo == hi, rank lo given).
int RankVec(const double* x, long lo, long hi, int ascending, long* rank);
// x[index[i]] := old x[i]. 0, or 3 for an entry outside lo..hi, 4 for no permutation.
int ReorderVec(double* x, long lo, long hi, const long* index);
int InvertIndex(long* index, long lo, long hi);
int CheckIndex(const long* index, long lo, long hi);

void sqsort(double* x, long lo, long hi, int ascending);

// The rows 1..rows without a missing value, copied to out[c][1..kept]; 1 when a row was dropped.
int strip_nulls(const ZORColumns& columns, long rows, ZORColumns& out, long& kept);
// Distinct values of x[1..n] with their counts, values and counts from index 1; the number of
// groups, or -2 with fewer than two values.
int gather(const double* x, long n, std::vector<double>& values, std::vector<long>& counts);
// Sum of t(t - 1) over the groups of equal values; -1 on failure.
long Corr1Ties(const double* x, long n, std::vector<long>* ties, int* err);
// Sum of t(t^2 - 1) over groups with t > 1; x becomes the mid-ranks. -1.0 on failure.
double Corr2Ties(double* x, long n, int* err);

// Sums of squares of a full factorial design with one value per cell, factor 1 varying fastest in
// y[1..N]. Row e (1 <= e < 2^k) is the effect of the factors whose bits are set; row 2^k the
// total. Labels are the factors' letters: A, B, AB, C, ...
struct ZORFactorialAnova {
  std::vector<std::string> labels;
  std::vector<long> dof;
  std::vector<double> ss;
  double mean = 0.0;
  double correction = 0.0;
};
int aovcalc(const double* y, int k, const int* levels, ZORFactorialAnova& result);

}  // namespace zor
