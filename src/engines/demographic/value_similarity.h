// How similar two numeric values are, for a field's distance unit u: a Gaussian of their distance,
// 1 at distance 0 and 0.5 at distance u. Continuous fields need the integral of that similarity
// over a histogram bucket; a table of the normal distribution, scaled once per field, gives it by
// look-up, so that scoring never evaluates an exponential per bucket.
//
// Free functions without state; a table is a plain value, read-only once made.
#pragma once

#include <array>

namespace zor {

inline constexpr double kSimilarityConstant = 0.8325546112;  // The square root of ln 2.
inline constexpr int kNormalTableSize = 701;                 // Φ at 0, 0.005, …, 3.5.

// Φ at the normalised distances, scaled by u·√(π / ln 2); then that whole integral; then the factor
// √(2 ln 2) / u that makes a distance a normalised one.
using GaussIntegralTable = std::array<double, kNormalTableSize + 2>;
using NormalTable = std::array<double, kNormalTableSize>;

double calcSimilarity(double x, double y, double unit);
// Whether a value similarity that a mapping or a model gives is one: a number from 0 to 1.
constexpr bool isValueSimilarity(double similarity) {
  return similarity >= 0.0 && similarity <= 1.0;
}
// Φ(x) for x ≥ 0.
double integrateExacter(double x);
NormalTable createGaussIntegralTable();
GaussIntegralTable scaleGaussIntegralTable(const NormalTable& normal, double unit);
// Whether the table of that unit holds finite numbers only: a unit so large that its whole
// integral overflows, or so small that the scale does, would give every vote NaN.
bool hasFiniteGaussTable(double unit);
// The integral of the similarity of x over [lo, hi]; 0 when x or a limit is NaN.
double calcSimIntFast(double x, double lo, double hi, const GaussIntegralTable& table);

// The same without the table, for checking.
double getGaussIntegral(double t, const GaussIntegralTable& table);
double integrate(double x);
double calcSimInt(double x, double unit, double lo, double hi);

}  // namespace zor
