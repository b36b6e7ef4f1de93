/*
 * Supplies the numeric groundwork for the statistics: comparison with a rounding tolerance, matrix
 * decomposition and inversion, ranking and reordering, tie counts and a factorial analysis of
 * variance. The functions share constants but no changing state, and work on storage the caller
 * provides. Inversion goes through the decomposition and then solves for one unit column at a
 * time, while the tie functions sort first and then group neighbours. Vectors mostly count from 1
 * or run over an inclusive range lo..hi, and in most functions with a status code 0 means success.
 */
#include "engines/regression/training/stat_utilities.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

namespace zor {
namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
// A missing value is recognised by exact equality with this marker, so it must reach these
// functions unchanged by arithmetic.
constexpr double kMissing = DBL_MAX;

std::size_t ux(long i) { return static_cast<std::size_t>(i); }

// Positions lo..hi of x in the order of their values; equal values keep their positions' order.
std::vector<long> stableOrder(const double* x, long lo, long hi, bool ascending) {
  std::vector<long> order(ux(hi - lo + 1));
  std::iota(order.begin(), order.end(), lo);
  if (ascending) {
    std::ranges::stable_sort(order, [x](long a, long b) { return x[a] < x[b]; });
  } else {
    // Reversing the ascending order instead would also turn round the positions of equal values.
    std::ranges::stable_sort(order, [x](long a, long b) { return x[a] > x[b]; });
  }
  return order;
}

int checkRange(long lo, long hi) {
  // This test comes first, so 0..0 yields 1, while 0..5 yields 2.
  if (hi < 1) return 1;
  if (lo < 1 || lo > hi) return 2;
  return 0;
}

// The non-missing values of x[1..n] in ascending order, grouped by fuzzy equality: the sizes of
// the groups. Empty with fewer than two values.
std::vector<long> groupSizes(const std::vector<double>& sorted) {
  std::vector<long> sizes;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // Each value is compared with its neighbour, not with the first of its group, so a chain of
    // close values can span more than the tolerance. The input has to be sorted.
    if (i > 0 && fuzzyEQ(sorted[i - 1], sorted[i], 2) != 0) {
      ++sizes.back();
    } else {
      sizes.push_back(1);
    }
  }
  return sizes;
}

}  // namespace

int fuzzyEQ(double a, double b, int bits) {
  int exponent = 0;
  // The tolerance is `bits` units in the last place of the larger magnitude. For 1.0 frexp gives
  // exponent 1, so one unit is 2^-52 and two bits allow 2^-51. Near zero the tolerance shrinks
  // too: 1e-20 does not equal 0.
  std::frexp(std::fabs(a) > std::fabs(b) ? a : b, &exponent);
  return std::fabs(a - b) <= bits * std::ldexp(1.0, exponent - 53) ? 1 : 0;
}

int fuzzyLT(double a, double b, int bits) { return a < b && fuzzyEQ(a, b, bits) == 0 ? 1 : 0; }
int fuzzyGT(double a, double b, int bits) { return a > b && fuzzyEQ(a, b, bits) == 0 ? 1 : 0; }

// Unlike most functions here, this one and xhighest read x[0] to x[n - 1]. The value for an empty
// vector loses against any ordinary number in a further minimum.
double xlowest(const double* x, int n) { return n <= 0 ? DBL_MAX : *std::min_element(x, x + n); }

double xhighest(const double* x, int n) { return n <= 0 ? -DBL_MAX : *std::max_element(x, x + n); }

// The remainder is negative for a negative x; its size is what counts.
int noninteger(double x) {
  return std::fabs(std::fmod(x, 1.0)) > std::fabs(x) * kEpsilon || std::fabs(x) > 32767.0 ? 1 : 0;
}

int nonlong(double x) {
  // The same test as noninteger with a wider limit: 40000.0 passes here but counts as a noninteger
  // there.
  return std::fabs(std::fmod(x, 1.0)) > std::fabs(x) * kEpsilon || std::fabs(x) > 2147483647.0 ? 1
                                                                                               : 0;
}

double power(double x, int n) {
  if (n == 0) return 1.0;
  // Adding 1 before the negation keeps the smallest int from overflowing, as its positive
  // counterpart does not fit in an int.
  unsigned k = n < 0 ? static_cast<unsigned>(-(n + 1)) + 1U : static_cast<unsigned>(n);
  double result = 1.0, square = x;
  for (; k != 0; k >>= 1U) {
    // Each set bit of the exponent multiplies in the matching square: for n = 5, binary 101, the
    // result takes x and then x^4.
    if ((k & 1U) != 0) result *= square;
    square *= square;
  }
  return n < 0 ? 1.0 / result : result;
}

namespace {

// Crout's decomposition; pivots, when given, receives each pivot before a zero one is replaced.
int decompose(ZORColumns& m, int lo, int hi, std::vector<long>& index, std::vector<double>& scale,
              std::vector<double>* pivots) {
  // The matrix is stored by columns, so the column index comes first in the storage.
  const auto at = [&m](int r, int c) -> double& { return m[ux(c)][ux(r)]; };
  index.assign(ux(hi + 1), 0);
  scale.assign(ux(hi + 1), 0.0);
  for (int i = lo; i <= hi; ++i) {
    double big = 0.0;
    for (int j = lo; j <= hi; ++j) big = std::max(big, std::fabs(at(i, j)));
    // A row of zeros has no scale and makes the matrix singular; m is still unchanged at this
    // return.
    if (big == 0.0) return 1;
    scale[ux(i)] = 1.0 / big;
  }
  for (int j = lo; j <= hi; ++j) {
    for (int i = lo; i < j; ++i) {
      double sum = at(i, j);
      for (int k = lo; k < i; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
    }
    double big = 0.0;
    int pivot = j;
    for (int i = j; i <= hi; ++i) {
      double sum = at(i, j);
      for (int k = lo; k < j; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
      // Candidates are weighed relative to their row's largest element, so a row in large units
      // does not win the pivot by its units alone.
      if (const double weight = scale[ux(i)] * std::fabs(sum); weight >= big) {
        big = weight;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (int k = lo; k <= hi; ++k) std::swap(at(pivot, k), at(j, k));
      // One direction is enough, because the scale of row j is not read again.
      scale[ux(pivot)] = scale[ux(j)];
    }
    index[ux(j)] = pivot;
    if (pivots != nullptr) (*pivots)[ux(j)] = at(j, j);
    // The substitute keeps the divisions below finite, and the function still returns 0. Only the
    // copy in pivots shows that the pivot was zero.
    if (at(j, j) == 0.0) at(j, j) = kEpsilon;
    if (j < hi) {
      for (int i = j + 1; i <= hi; ++i) at(i, j) /= at(j, j);
    }
  }
  return 0;
}

}  // namespace

// On return m holds both factors in place, the lower one without its diagonal of ones. Code 1
// reports a row of zeros only; inverse also tests the pivots.
int lu_decomp(ZORColumns& m, int lo, int hi, std::vector<long>& index, std::vector<double>& scale) {
  return decompose(m, lo, hi, index, scale, nullptr);
}

void lu_backsubst(const ZORColumns& m, int lo, int hi, const std::vector<long>& index,
                  std::vector<double>& b) {
  const auto at = [&m](int r, int c) { return m[ux(c)][ux(r)]; };
  int first = -1;
  for (int i = lo; i <= hi; ++i) {
    // The row swaps of the decomposition are replayed on b in the same order, so index must come
    // from the same call as m.
    const long p = index[ux(i)];
    double sum = b[ux(p)];
    b[ux(p)] = b[ux(i)];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= at(i, j) * b[ux(j)];
    } else if (sum != 0.0) {
      // Leading zeros of b contribute nothing, so the sums start at the first nonzero entry. This
      // saves work for the unit columns that inverse passes in.
      first = i;
    }
    b[ux(i)] = sum;
  }
  for (int i = hi; i >= lo; --i) {
    double sum = b[ux(i)];
    for (int j = i + 1; j <= hi; ++j) sum -= at(i, j) * b[ux(j)];
    b[ux(i)] = sum / at(i, i);
  }
}

// A pivot that vanishes against the largest element of its own row means that the matrix has no
// inverse; the decomposition alone would hide that behind its substitute for a zero pivot. Each
// row is its own measure, so that a regular matrix whose rows differ greatly in scale, such as
// diag(1e-20, 1), is not taken for a singular one.
int inverse(ZORColumns& m, int lo, int hi, ZORColumns& result) {
  // The sizes must be taken now, since the decomposition overwrites m.
  std::vector<double> rowSize(ux(hi + 1), 0.0);
  for (int c = lo; c <= hi; ++c) {
    for (int r = lo; r <= hi; ++r)
      rowSize[ux(r)] = std::max(rowSize[ux(r)], std::fabs(m[ux(c)][ux(r)]));
  }
  result = m;
  for (int c = lo; c <= hi; ++c) {
    for (int r = lo; r <= hi; ++r) result[ux(c)][ux(r)] = r == c ? 1.0 : 0.0;
  }
  std::vector<long> index;
  std::vector<double> scale;
  std::vector<double> pivots(ux(hi + 1), 0.0);
  if (const int code = decompose(m, lo, hi, index, scale, &pivots); code != 0) return code;
  for (int j = lo; j <= hi; ++j) {
    // Following the swaps brings the size of the row that supplied pivot j to position j before
    // the comparison.
    std::swap(rowSize[ux(j)], rowSize[ux(index[ux(j)])]);
    if (std::fabs(pivots[ux(j)]) <= (hi - lo + 1) * kEpsilon * rowSize[ux(j)]) return 1;
  }
  for (int c = lo; c <= hi; ++c) lu_backsubst(m, lo, hi, index, result[ux(c)]);
  return 0;
}

int RankVec(const double* x, long lo, long hi, int ascending, long* rank) {
  if (const int code = checkRange(lo, hi); code != 0) return code;
  if (lo == hi) {
    rank[lo] = lo;
    return 3;
  }
  const std::vector<long> order = stableOrder(x, lo, hi, ascending != 0);
  // Ranks start at lo, and equal values get successive ranks. Ascending, 30, 10, 20 at positions
  // 1..3 receive 3, 1, 2. A range of one element returns 3 above, with its rank set all the same.
  for (std::size_t k = 0; k < order.size(); ++k) rank[order[k]] = lo + static_cast<long>(k);
  return 0;
}

int CheckIndex(const long* index, long lo, long hi) {
  if (const int code = checkRange(lo, hi); code != 0) return code;
  std::vector<char> seen(ux(hi - lo + 1), 0);
  for (long i = lo; i <= hi; ++i) {
    if (index[i] < lo || index[i] > hi) return 3;
    // As many entries as positions, all in range and none repeated, make a permutation.
    if (seen[ux(index[i] - lo)]++ != 0) return 4;
  }
  return 0;
}

int ReorderVec(double* x, long lo, long hi, const long* index) {
  if (const int code = CheckIndex(index, lo, hi); code != 0) return code;
  const std::vector<double> old(x + lo, x + hi + 1);
  // The value at i moves to index[i], so ranks from RankVec sort the vector: 30, 10, 20 with 3, 1,
  // 2 become 10, 20, 30. The copy is needed because targets may not have been read yet.
  for (long i = lo; i <= hi; ++i) x[index[i]] = old[ux(i - lo)];
  return 0;
}

int InvertIndex(long* index, long lo, long hi) {
  if (const int code = CheckIndex(index, lo, hi); code != 0) return code;
  const std::vector<long> old(index + lo, index + hi + 1);
  // Ranks 3, 1, 2 become 2, 3, 1, the positions to visit in order of value.
  for (long i = lo; i <= hi; ++i) index[old[ux(i - lo)]] = i;
  return 0;
}

// The library's sort: its own stack of ranges and a random pivot could overrun, so the standard
// sort does the work, with the same result.
void sqsort(double* x, long lo, long hi, int ascending) {
  if (hi <= lo) return;
  std::sort(x + lo, x + hi + 1);
  if (ascending == 0) std::reverse(x + lo, x + hi + 1);
}

int strip_nulls(const ZORColumns& columns, long rows, ZORColumns& out, long& kept) {
  // out is cleared before columns is read, so the two must be different objects. It keeps the full
  // length; only rows 1..kept carry data.
  out.assign(columns.size(), std::vector<double>(ux(rows + 1), 0.0));
  kept = 0;
  int dropped = 0;
  for (long r = 1; r <= rows; ++r) {
    const bool missing = std::ranges::any_of(
        columns, [r](const std::vector<double>& c) { return c[ux(r)] == kMissing; });
    if (missing) {
      dropped = 1;
      continue;
    }
    ++kept;
    for (std::size_t c = 0; c < columns.size(); ++c) out[c][ux(kept)] = columns[c][ux(r)];
  }
  return dropped;
}

int gather(const double* x, long n, std::vector<double>& values, std::vector<long>& counts) {
  std::vector<double> sorted;
  for (long i = 1; i <= n; ++i) {
    if (x[i] != kMissing) sorted.push_back(x[i]);
  }
  // With fewer than two values present, values and counts keep their old content.
  if (sorted.size() < 2) return -2;
  std::ranges::stable_sort(sorted);
  const std::vector<long> sizes = groupSizes(sorted);
  values.assign(1, 0.0);
  counts.assign(1, 0);
  std::size_t at = 0;
  for (const long size : sizes) {
    // The smallest member stands for its group. The input 5, 3, 5 gives values 3, 5 and counts 1,
    // 2 from slot 1 on, and returns 2.
    values.push_back(sorted[at]);
    counts.push_back(size);
    at += ux(size);
  }
  return static_cast<int>(sizes.size());
}

long Corr1Ties(const double* x, long n, std::vector<long>* ties, int* err) {
  *err = n < 2 ? (n < 1 ? 1 : 3) : 0;
  if (*err != 0) return -1;
  std::vector<double> sorted(x + 1, x + n + 1);
  std::ranges::stable_sort(sorted);
  const std::vector<long> sizes = groupSizes(sorted);
  long sum = 0;
  // Untied values add nothing: 2, 2, 2, 5 gives 3 * 2 + 1 * 0 = 6, and ties receives 2, 3, 1, the
  // number of groups first.
  for (const long t : sizes) sum += t * (t - 1);
  if (ties != nullptr) {
    ties->assign(1, std::ssize(sizes));
    ties->insert(ties->end(), sizes.begin(), sizes.end());
  }
  return sum;
}

double Corr2Ties(double* x, long n, int* err) {
  *err = n < 2 ? (n < 1 ? 1 : 3) : 0;
  if (*err != 0) return -1.0;
  const std::vector<long> order = stableOrder(x, 1, n, true);
  std::vector<double> sorted;
  sorted.reserve(order.size());
  for (const long i : order) sorted.push_back(x[i]);
  const std::vector<long> sizes = groupSizes(sorted);
  double sum = 0.0;
  long position = 0;
  for (const long t : sizes) {
    // Tied values share the mean of the ranks they occupy, and x is overwritten with these ranks.
    // For 10, 20, 20, 30 the pair starts after position 1 and gets 1 + 3 / 2 = 2.5; the returned
    // sum is 2 * (4 - 1) = 6.
    const double midRank = static_cast<double>(position) + (static_cast<double>(t) + 1.0) / 2.0;
    for (long k = 0; k < t; ++k) x[order[ux(position + k)]] = midRank;
    if (t > 1) sum += static_cast<double>(t) * (static_cast<double>(t * t) - 1.0);
    position += t;
  }
  return sum;
}

// Along each factor in turn, the extra position takes the sum and every value v becomes
// levels * v - sum: the contrasts. An effect's sum of squares gathers the entries that are
// contrasts for its factors and sums for the others.
int aovcalc(const double* y, int k, const int* levels, ZORFactorialAnova& result) {
  if (k < 1) return 0;
  std::vector<long> strides(ux(k), 1);
  long extended = 1, cells = 1;
  for (int i = 0; i < k; ++i) {
    // Each factor has one position more than its levels, for the sum. Levels 2 and 3 give strides
    // 1 and 3, 12 positions and 6 cells.
    strides[ux(i)] = extended;
    extended *= levels[i] + 1;
    cells *= levels[i];
  }
  std::vector<double> work(ux(extended), 0.0);
  std::vector<long> digit(ux(k), 0);
  for (long cell = 0; cell < cells; ++cell) {
    long position = 0, rest = cell;
    for (int i = 0; i < k; ++i) {
      // The first factor varies fastest in y. With levels 2 and 3, cell 3 has digits 1 and 1 and
      // goes to position 1 + 3 = 4.
      position += (rest % levels[i]) * strides[ux(i)];
      rest /= levels[i];
    }
    work[ux(position)] = y[cell + 1];
  }
  for (int i = 0; i < k; ++i) {
    const long stride = strides[ux(i)];
    const long level = levels[i];
    for (long base = 0; base < extended; ++base) {
      // Only positions at level 0 of this factor start a line, so each line is transformed once.
      if ((base / stride) % (level + 1) != 0) continue;
      double sum = 0.0;
      for (long l = 0; l < level; ++l) sum += work[ux(base + l * stride)];
      for (long l = 0; l < level; ++l) {
        work[ux(base + l * stride)] =
            static_cast<double>(level) * work[ux(base + l * stride)] - sum;
      }
      work[ux(base + level * stride)] = sum;
    }
  }
  const long effects = 1L << k;
  result.labels.assign(ux(effects + 1), std::string());
  result.dof.assign(ux(effects + 1), 0);
  result.ss.assign(ux(effects + 1), 0.0);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Each entry belongs to the one effect whose factors it is a contrast of.
  std::vector<double> squares(ux(effects), 0.0);
  for (long position = 0; position < extended; ++position) {
    long e = 0;
    for (int i = 0; i < k; ++i) {
      // Bit i of e is set for a contrast along factor i and clear for a sum, so effect 0 collects
      // only the grand total.
      if ((position / strides[ux(i)]) % (levels[i] + 1) < levels[i]) e |= 1L << i;
    }
    squares[ux(e)] += work[ux(position)] * work[ux(position)];
  }
  double totalSS = 0.0;
  for (long e = 1; e < effects; ++e) {
    double divisor = static_cast<double>(cells);
    long dof = 1;
    std::string label;
    for (int i = 0; i < k; ++i) {
      if ((e >> i & 1L) == 0) continue;
      // The contrasts are scaled up by the levels of their factors, which the divisor takes out
      // again. One factor with values 3 and 5 gives contrasts -2 and 2, squares 8, divisor 2 * 2 =
      // 4 and a sum of squares of 2.
      divisor *= levels[i];
      dof *= levels[i] - 1;
      label += letters[ux(i % 26)];
    }
    result.labels[ux(e)] = label;
    result.dof[ux(e)] = dof;
    result.ss[ux(e)] = squares[ux(e)] / divisor;
    totalSS += result.ss[ux(e)];
  }
  result.labels[ux(effects)] = letters.substr(0, ux(std::min(k, 26)));
  // The slot after the last effect holds the total. For levels 2 and 3 its 5 degrees of freedom
  // are the 1 + 2 + 2 of A, B and AB.
  result.dof[ux(effects)] = cells - 1;
  result.ss[ux(effects)] = totalSS;
  // The last position is the sum along every factor, hence the total of all cells.
  const double grand = work[ux(extended - 1)];
  result.mean = grand / static_cast<double>(cells);
  result.correction = grand * grand / static_cast<double>(cells);
  return 0;
}

}  // namespace zor
