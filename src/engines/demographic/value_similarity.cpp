/*
 * Evaluates a Gaussian similarity and its integral over an interval, either by table or directly.
 * The table route has a fixed order: createGaussIntegralTable fills the normal values,
 * scaleGaussIntegralTable adapts them to one unit, and calcSimIntFast subtracts two look-ups. The
 * unit is baked into the scaled table, so each unit needs a table of its own.
 */
#include "engines/demographic/value_similarity.h"

#include <cmath>

namespace zor {
namespace {

constexpr double kWholeIntegral = 2.12893403886;  // √(π / ln 2)
constexpr double kScaleFactor = 1.1774100225;     // √(2 ln 2)
constexpr double kTableStep = 0.005;
constexpr double kTableEnd = 3.5;

}  // namespace

double calcSimilarity(double x, double y, double unit) {
  const double t = (x - y) * kSimilarityConstant / unit;
  const double e = -(t * t);
  // Two units apart gives exp(-4 ln 2) = 0.0625; past roughly 21 units the cut-off returns exactly
  // 0.
  return e < -307.0 ? 0.0 : std::exp(e);
}

double integrateExacter(double x) {
  constexpr double d1 = 0.049867347, d2 = 0.0211410061, d3 = 0.0032776263, d4 = 0.0000380036,
                   d5 = 0.0000488906, d6 = 0.000005383;
  double p = ((((((d6 * x + d5) * x + d4) * x + d3) * x + d2) * x + d1) * x) + 1.0;
  p = p * p;
  p = p * p;
  p = p * p;
  p = p * p;
  return 1.0 - 0.5 / p;
}

NormalTable createGaussIntegralTable() {
  NormalTable table{};
  double x = 0.0;
  // x is a running sum, so its bound lies slightly above 3.5: rounding drift must not leave the
  // entry at index 700 unfilled. The size check keeps the index inside the table.
  for (int i = 0; x < 3.501 && i < kNormalTableSize; ++i) {
    table[i] = integrateExacter(x);
    x += kTableStep;
  }
  return table;
}

GaussIntegralTable scaleGaussIntegralTable(const NormalTable& normal, double unit) {
  GaussIntegralTable table{};
  for (int i = 0; i < kNormalTableSize; ++i) table[i] = normal[i] * unit * kWholeIntegral;
  table[kNormalTableSize] = unit * kWholeIntegral;
  table[kNormalTableSize + 1] = kScaleFactor / unit;
  return table;
}

double getGaussIntegral(double t, const GaussIntegralTable& table) {
  // Written so that NaN ends here too: it has no place in the table, and indexing with it would
  // read anywhere.
  if (!(t >= -kTableEnd)) return 0.0;
  if (t > kTableEnd) return table[kNormalTableSize];
  // Rounding by adding a half, as the tables always have: the scores stay the same to the bit.
  // NOLINTBEGIN(bugprone-incorrect-roundings)
  if (t > 0.0) return table[static_cast<int>(t / kTableStep + 0.5)];
  // The symmetry Φ(-t) = 1 - Φ(t), in scaled form, spares the table a negative half. t = 0 also
  // lands here and yields half the whole integral.
  return table[kNormalTableSize] - table[static_cast<int>(-t / kTableStep + 0.5)];
  // NOLINTEND(bugprone-incorrect-roundings)
}

bool hasFiniteGaussTable(double unit) {
  return unit > 0.0 && std::isfinite(unit * kWholeIntegral) && std::isfinite(kScaleFactor / unit);
}

double calcSimIntFast(double x, double lo, double hi, const GaussIntegralTable& table) {
  // For x = 10, unit 2 and the interval 8 to 12, the normalised limits are about ±1.177 and the
  // result is about 3.24, below the interval's width of 4 because similarity falls off from x.
  const double a = table[kNormalTableSize + 1];
  return getGaussIntegral(a * (hi - x), table) - getGaussIntegral(a * (lo - x), table);
}

double integrate(double x) {
  const double ax = std::fabs(x);
  const double q =
      1.0 + 0.196854 * ax + 0.115194 * x * x + 0.000344 * ax * x * x + 0.019527 * x * x * x * x;
  const double q4 = q * q * q * q;
  // The polynomial is fitted for non-negative arguments, hence ax in the odd powers and the
  // mirrored result for negative x.
  return x < 0.0 ? 0.5 / q4 : 1.0 - 0.5 / q4;
}

double calcSimInt(double x, double unit, double lo, double hi) {
  return (integrate((hi - x) * kScaleFactor / unit) - integrate((lo - x) * kScaleFactor / unit)) *
         unit * kWholeIntegral;
}

}  // namespace zor
