// The training half of the regression engine: the distribution functions, the statistics result
// file, and runs from a table through the result file and its conversion to scores.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "engines/regression/legacy/regression_tables.h"
#include "engines/regression/legacy/statistics_file.h"
#include "engines/regression/messages.h"
#include "engines/regression/regression_documents.h"
#include "engines/regression/regression_engine.h"
#include "engines/regression/training/distributions.h"
#include "engines/regression/training/regression_run.h"
#include "engines/regression/training/stat_utilities.h"
#include "support/memory_table.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

TEST(Distributions, MatchPublishedValues) {
  int err = 0;
  const struct {
    const char* what;
    double value;
    double expected;
    double tolerance;
  } cases[] = {
      // Expected values from scipy.stats and scipy.special, or closed forms.
      {"norpcum(0)", norpcum(0.0), 0.5, 1e-15},
      {"norpcum(1.96)", norpcum(1.96), 0.9750021048517795, 1e-14},
      {"erff(0)", erff(0.0), 1.0, 1e-15},
      {"erff(0.5)", erff(0.5), 0.4795001221869535, 1e-14},
      {"erff(-7)", erff(-7.0), 2.0, 0.0},
      {"loggamma(1)", loggamma(1.0, &err), 0.0, 1e-14},
      {"loggamma(0.5)", loggamma(0.5, &err), std::log(std::sqrt(M_PI)), 1e-9},
      {"loggamma(7.3)", loggamma(7.3, &err), 7.147892523022249, 1e-9},
      {"loggamma(20.5)", loggamma(20.5, &err), 40.8315009745308, 1e-9},
      {"tpcum(1, 1)", tpcum(1.0, 1), 0.75, 1e-14},
      {"tpcum(1, 2)", tpcum(1.0, 2), 0.5 + 1.0 / (2.0 * std::sqrt(3.0)), 1e-14},
      {"tpcum(2, 5)", tpcum(2.0, 5), 0.9490302605850709, 1e-12},
      {"fpcum(3, 2, 2)", fpcum(3.0, 2, 2), 0.75, 1e-14},
      {"fpcum(3, 4, 7)", fpcum(3.0, 4, 7), 0.9025500163085979, 1e-12},
      {"fpcum(2.5, 3, 30)", fpcum(2.5, 3, 30), 0.9215260420853613, 1e-12},
      // Where the series underflows or the old cut-off gave 1.0.
      {"fpcum(0.7, 1, 1e6)", fpcum(0.7, 1, 1000000), 0.5972161059487796, 1e-9},
      {"fpcum(1, 800, 5000)", fpcum(1.0, 800, 5000), 0.5051860320255225, 1e-9},
      {"fpoint(3, 4, 7)", fpoint(3.0, 4, 7), 1.0 - 0.9025500163085979, 1e-12},
      {"chipcum(3.84, 1)", chipcum(3.84, 1, &err), 0.9499564787512949, 1e-8},
      {"chipcum(4, 2)", chipcum(4.0, 2, &err), 1.0 - std::exp(-2.0), 1e-12},
      {"chipcum(7, 5)", chipcum(7.0, 5, &err), 0.7793596920632894, 1e-8},
      {"chipcum(15, 10)", chipcum(15.0, 10, &err), 0.8679381437122794, 1e-8},
      {"chipcum(25, 9)", chipcum(25.0, 9, &err), 0.9970288195140824, 1e-12},
      {"tdev(0.975, 1)", tdev(0.975, 1, &err), 12.7062047361747, 1e-9},
      {"tdev(0.975, 10)", tdev(0.975, 10, &err), 2.2281388519649385, 1e-4},
      {"tdev(0.025, 10)", tdev(0.025, 10, &err), -2.2281388519649385, 1e-4},
      {"tdev(0.9, 3)", tdev(0.9, 3, &err), 1.637744357215907, 1e-3},
      {"nordev(0.975)", nordev(0.975, &err), 1.959963984540054, 1e-11},
      {"nordev(0.001)", nordev(0.001, &err), -3.090232306167813, 1e-11},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.what;

  EXPECT_EQ((loggamma(0.0, &err), err), 1);
  EXPECT_EQ((nordev(1.0, &err), err), 65);
  EXPECT_EQ((tdev(0.5, 0, &err), err), 66);
  double cache = 0.0;
  EXPECT_EQ(cincbeta(2.0, 0.0, 0.3, 1e-14, &cache, &err), 0.0);
  // B(2, 3) = 1/12; 1 - I_0.4(2, 3) = 1 - (6 .16 .36 + 4 .064 .6 + .0256) = 0.4752, by hand.
  EXPECT_NEAR(logbeta(2.0, 3.0, &err), std::log(1.0 / 12.0), 1e-9);
  cache = 0.0;
  EXPECT_NEAR(cincbeta(2.0, 3.0, 0.4, 1e-14, &cache, &err), 0.4752, 1e-9);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(cincbeta(2.0, 3.0, 0.4, 1e-14, &cache, &err), 0.4752, 1e-9);  // From the cache.
}

// The F, t and chi-square distributions against an independent program, for degrees of freedom
// up to 1e9: the incomplete beta and gamma functions by their series and continued fractions in
// 60-digit decimal arithmetic (Python's decimal module, ln Gamma by Stirling's series), which
// agree with scipy to 1e-13 for small degrees of freedom, with the closed form of an even
// numerator exactly, and with scipy's chi-square everywhere. scipy (1.10) is off by up to 2e-3 in
// the F distribution at 1e9 degrees of freedom, so its F figures serve for the small cases only.
TEST(Distributions, AgreeWithTheFTAndChiSquareDistributionsForAnyDegreesOfFreedom) {
  int err = 0;
  const struct {
    const char* what;
    double value;
    double expected;
  } cases[] = {
      {"fpcum(3.0, 1, 1000000)", fpcum(3.0, 1L, 1000000L), 0.91673517497579005},
      {"fpcum(2.0, 2, 30000000)", fpcum(2.0, 2L, 30000000L), 0.86466469871868323},
      {"fpcum(3.0, 1, 1000000000)", fpcum(3.0, 1L, 1000000000L), 0.91673548302808894},
      {"fpcum(1.0, 1, 1000000000)", fpcum(1.0, 1L, 1000000000L), 0.68268949189511519},
      {"fpcum(2.0, 3, 1000000000)", fpcum(2.0, 3L, 1000000000L), 0.8883897741755048},
      {"fpcum(1.5, 4, 1000000000)", fpcum(1.5, 4L, 1000000000L), 0.80085172563237705},
      {"fpcum(1.1, 100, 1000000000)", fpcum(1.1, 100L, 1000000000L), 0.76779520613367092},
      {"fpcum(1.0, 1000, 1000000000)", fpcum(1.0, 1000L, 1000000000L), 0.50594713725163165},
      {"fpcum(1.00001, 1000000000, 1000000000)", fpcum(1.00001, 1000000000L, 1000000000L),
       0.56281615793119943},
      {"fpcum(0.5, 1000000000, 5)", fpcum(0.5, 1000000000L, 5L), 0.07523524713822162},
      {"fpcum(1.00005, 100000000, 1000000000)", fpcum(1.00005, 100000000L, 1000000000L),
       0.63199215179192147},
      {"fpcum(5e-08, 1, 10)", fpcum(5e-08, 1L, 10L), 0.00017401455783749349},
      {"fpcum(1e-09, 2, 1000000000)", fpcum(1e-09, 2L, 1000000000L), 9.9999999949999999e-10},
      {"fpcum(10.5, 25, 25)", fpcum(10.5, 25L, 25L), 0.99999994421296257},
      {"fpcum(12.0, 5, 5000000)", fpcum(12.0, 5L, 5000000L), 0.9999999999878435},
      {"fpcum(7.0, 1, 4999990)", fpcum(7.0, 1L, 4999990L), 0.99184900290770872},
      {"fpcum(3.8, 1, 4999997)", fpcum(3.8, 1L, 4999997L), 0.94874736131054149},
      {"fpcum(3.0, 4, 7)", fpcum(3.0, 4L, 7L), 0.90255001630859788},
      {"fpcum(2.5, 3, 30)", fpcum(2.5, 3L, 30L), 0.92152604208536137},
      {"fpcum(0.7, 1, 1000000)", fpcum(0.7, 1L, 1000000L), 0.59721610582495965},
      {"fpcum(1.0, 800, 5000)", fpcum(1.0, 800L, 5000L), 0.50518603202547274},
      {"fpcum(4.0, 2, 1001)", fpcum(4.0, 2L, 1001L), 0.98139082684971313},
      // A little above the mean, where the fraction turned round loses digits for n this large.
      // From the series of positive terms x^a y^b / (a B(a, b)) sum (a + b)_k / (a + 1)_k x^k in
      // 50 digits, and a quadrature of the density, which agree to 1e-20.
      {"fpcum(1.2, 50, 1000000000)", fpcum(1.2, 50L, 1000000000L), 0.84275796509430792},
      {"fpoint(1.15, 100, 1000000000)", fpoint(1.15, 100L, 1000000000L), 0.14492894368934839},
      {"fpoint(3.0, 1, 1000000000)", fpoint(3.0, 1L, 1000000000L), 0.083264516971911062},
      {"fpoint(0.9999, 1000000000, 1000000000)", fpoint(0.9999, 1000000000L, 1000000000L),
       0.94308588707111018},
      {"fpoint(1e-20, 1, 5)", fpoint(1e-20, 1L, 5L), 0.99999999992407862},
      {"tpcum(1.96, 125)", tpcum(1.96, 125L), 0.97388965237964875},
      {"tpcum(2.0, 1000)", tpcum(2.0, 1000L), 0.97711482675337413},
      {"tpcum(-2.5, 1000000000)", tpcum(-2.5, 1000000000L), 0.0062096654052012472},
      {"tpcum(1e-09, 10)", tpcum(1e-09, 10L), 0.50000000038910841},
      {"tpcum(-1000000000.0, 1)", tpcum(-1000000000.0, 1L), 3.1830988618379065e-10},
      {"tpcum(3.0, 200)", tpcum(3.0, 200L), 0.9984784764430471},
      {"tpcum(-0.5, 124)", tpcum(-0.5, 124L), 0.30898061236505253},
      {"chipcum(3.84, 1)", chipcum(3.84, 1, &err), 0.94995647875129485},
      {"chipcum(4.0, 2)", chipcum(4.0, 2, &err), 0.8646647167633873},
      {"chipcum(7.0, 5)", chipcum(7.0, 5, &err), 0.77935969206328926},
      {"chipcum(15.0, 10)", chipcum(15.0, 10, &err), 0.8679381437122794},
      {"chipcum(25.0, 9)", chipcum(25.0, 9, &err), 0.9970288195140824},
      {"chipcum(1e-07, 1)", chipcum(1e-07, 1, &err), 0.00025231324799679519},
      {"chipcum(1001.0, 1001)", chipcum(1001.0, 1001, &err), 0.50594417476060738},
      {"chipcum(1050.0, 1000)", chipcum(1050.0, 1000, &err), 0.86752594317852294},
      {"chipcum(1000030000, 1e9)", chipcum(1000030000.0, 1000000000L, &err), 0.7488351347001696},
      {"chipcum(999950000, 1e9)", chipcum(999950000.0, 1000000000L, &err), 0.13177544272966296},
      {"chipcum(2e6, 1e9)", chipcum(2e6, 1000000000L, &err), 0.0},
      {"chipcum(0.5, 3)", chipcum(0.5, 3, &err), 0.08110858834532414},
      {"chipcum(40.0, 31)", chipcum(40.0, 31, &err), 0.87095965087060967},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-9) << c.what;
  EXPECT_EQ((chipcum(1.0, 0, &err), err), 8);
  // At 5,000,000 rows no F value between 1 and 12 comes out as 0 or 1.
  for (double f = 1.0; f <= 12.0; f += 0.25) {
    const double p = fpcum(f, 1, 4999998);
    EXPECT_GT(p, 0.6) << f;
    EXPECT_LT(p, 0.99999) << f;
  }
}

TEST(StatUtilities, MendedFunctionsAndWorkedExamples) {
  EXPECT_EQ(fuzzyEQ(1.0, 1.0 + std::ldexp(1.0, -52), 2), 1);
  EXPECT_EQ(fuzzyEQ(1.0, 1.0 + std::ldexp(1.0, -50), 2), 0);
  // A negative number with a fraction is no integer either.
  EXPECT_EQ(noninteger(-2.5), 1);
  EXPECT_EQ(noninteger(-3.0), 0);
  EXPECT_EQ(noninteger(40000.0), 1);
  EXPECT_EQ(nonlong(40000.0), 0);
  EXPECT_EQ(power(2.0, 10), 1024.0);
  EXPECT_EQ(power(2.0, -2), 0.25);

  ZORColumns m{{4.0, 2.0}, {7.0, 6.0}};  // Columns of [[4, 7], [2, 6]].
  ZORColumns inv;
  ASSERT_EQ(inverse(m, 0, 1, inv), 0);
  EXPECT_NEAR(inv[0][0], 0.6, 1e-15);
  EXPECT_NEAR(inv[1][0], -0.7, 1e-15);
  EXPECT_NEAR(inv[0][1], -0.2, 1e-15);
  EXPECT_NEAR(inv[1][1], 0.4, 1e-15);
  ZORColumns singular{{1.0, 4.0, 7.0}, {2.0, 5.0, 8.0}, {3.0, 6.0, 9.0}};
  EXPECT_EQ(inverse(singular, 0, 2, inv), 1);
  // Rows of very different scale are regular; rows that are multiples of each other are not,
  // whatever their scale.
  const struct {
    ZORColumns columns;
    int code;
    ZORColumns expected;
  } scales[] = {
      {{{1e-20, 0.0}, {0.0, 1.0}}, 0, {{1e20, 0.0}, {0.0, 1.0}}},
      {{{1e-10, 0.0}, {0.0, 1e10}}, 0, {{1e10, 0.0}, {0.0, 1e-10}}},
      {{{0.0, 1e-30}, {3.0, 0.0}}, 0, {{0.0, 1.0 / 3.0}, {1e30, 0.0}}},
      {{{1e-20, 2e-20}, {2e-20, 4e-20}}, 1, {}},
      {{{1.0, 1e10}, {1e-10, 1.0}}, 1, {}},
  };
  for (auto c : scales) {
    ASSERT_EQ(inverse(c.columns, 0, 1, inv), c.code) << c.columns[0][0];
    if (c.code != 0) continue;
    for (std::size_t i = 0; i < 2; ++i) {
      for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_NEAR(inv[i][j], c.expected[i][j], 1e-15 * std::fabs(c.expected[i][j]))
            << c.columns[0][0] << " " << i << j;
      }
    }
  }

  const double x[] = {0, 3, 1, 3, 2};
  long rank[5] = {};
  ASSERT_EQ(RankVec(x, 1, 4, 1, rank), 0);
  EXPECT_EQ(std::vector<long>(rank + 1, rank + 5), (std::vector<long>{3, 1, 4, 2}));
  ASSERT_EQ(RankVec(x, 1, 4, 0, rank), 0);
  EXPECT_EQ(std::vector<long>(rank + 1, rank + 5), (std::vector<long>{1, 4, 2, 3}));

  std::vector<double> big(100000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<double>((i * 7919) % 1000);
  sqsort(big.data(), 0, std::ssize(big) - 1, 1);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));

  double ties[] = {0, 5, 5, 7};
  int err = 0;
  EXPECT_EQ(Corr2Ties(ties, 3, &err), 6.0);
  EXPECT_EQ(std::vector<double>(ties + 1, ties + 4), (std::vector<double>{1.5, 1.5, 3.0}));
  const double g[] = {0, 2.0, DBL_MAX, 1.0, 2.0};
  std::vector<double> values;
  std::vector<long> counts;
  EXPECT_EQ(gather(g, 4, values, counts), 2);
  EXPECT_EQ(values, (std::vector<double>{0.0, 1.0, 2.0}));
  EXPECT_EQ(counts, (std::vector<long>{0, 1, 2}));

  const double y[] = {0, 1, 2, 3, 5};
  const int levels[] = {2, 2};
  ZORFactorialAnova a;
  ASSERT_EQ(aovcalc(y, 2, levels, a), 0);
  EXPECT_EQ(a.labels, (std::vector<std::string>{"", "A", "B", "AB", "AB"}));
  EXPECT_EQ(a.ss, (std::vector<double>{0.0, 2.25, 6.25, 0.25, 8.75}));
  EXPECT_EQ(a.dof, (std::vector<long>{0, 1, 1, 1, 3}));
  EXPECT_EQ(a.mean, 2.75);
  EXPECT_EQ(a.correction, 30.25);
  // Labels of many factors do not overflow.
  std::vector<int> twos(13, 2);
  std::vector<double> cells(8193, 1.0);
  ASSERT_EQ(aovcalc(cells.data(), 13, twos.data(), a), 0);
  EXPECT_EQ(a.labels.back(), "ABCDEFGHIJKLM");
}

TEST(StatUtilities, ComparisonsPermutationsMissingValuesAndTies) {
  const double almostOne = 1.0 + std::ldexp(1.0, -52);
  EXPECT_EQ(fuzzyLT(1.0, 2.0, 2), 1);
  EXPECT_EQ(fuzzyLT(1.0, almostOne, 2), 0);  // Equal within two bits.
  EXPECT_EQ(fuzzyLT(2.0, 1.0, 2), 0);
  EXPECT_EQ(fuzzyGT(2.0, 1.0, 2), 1);
  EXPECT_EQ(fuzzyGT(almostOne, 1.0, 2), 0);
  const double values[] = {3.0, -1.0, 2.0};
  EXPECT_EQ(xlowest(values, 3), -1.0);
  EXPECT_EQ(xhighest(values, 3), 3.0);
  EXPECT_EQ(xlowest(values, 0), DBL_MAX);
  EXPECT_EQ(xhighest(values, 0), -DBL_MAX);

  // The cycle 1 -> 2 -> 3 -> 1, indexed from 1.
  const long cycle[] = {0, 2, 3, 1};
  EXPECT_EQ(CheckIndex(cycle, 1, 3), 0);
  long twice[] = {0, 1, 1, 3};
  EXPECT_EQ(CheckIndex(twice, 1, 3), 4);
  EXPECT_EQ(std::vector<long>(twice + 1, twice + 4), (std::vector<long>{1, 1, 3}));
  const long outside[] = {0, 1, 5, 2};
  EXPECT_EQ(CheckIndex(outside, 1, 3), 3);
  double x[] = {0, 10, 20, 30};
  ASSERT_EQ(ReorderVec(x, 1, 3, cycle), 0);
  EXPECT_EQ(std::vector<double>(x + 1, x + 4), (std::vector<double>{30, 10, 20}));
  long inverted[] = {0, 2, 3, 1};
  ASSERT_EQ(InvertIndex(inverted, 1, 3), 0);
  EXPECT_EQ(std::vector<long>(inverted + 1, inverted + 4), (std::vector<long>{3, 1, 2}));

  // Row 2 misses its first value and row 3 its second: only row 1 is kept.
  const ZORColumns columns{{0, 1, DBL_MAX, 3}, {0, 4, 5, DBL_MAX}};
  ZORColumns kept;
  long count = 0;
  EXPECT_EQ(strip_nulls(columns, 3, kept, count), 1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(kept[0][1], 1.0);
  EXPECT_EQ(kept[1][1], 4.0);
  EXPECT_EQ(strip_nulls(ZORColumns{{0, 1, 2}}, 2, kept, count), 0);
  EXPECT_EQ(count, 2);

  // Groups of two and three equal values: 2 * 1 + 3 * 2.
  const double tied[] = {0, 7, 5, 7, 5, 7};
  std::vector<long> ties;
  int err = 0;
  EXPECT_EQ(Corr1Ties(tied, 5, &ties, &err), 8);
  EXPECT_EQ(ties, (std::vector<long>{2, 2, 3}));
  EXPECT_EQ(Corr1Ties(tied, 1, nullptr, &err), -1);
}

// Least squares by the normal equations of the centred data, solved by Gaussian elimination: an
// independent way to the figures that the stepwise computation must reach.
std::vector<double> leastSquares(const std::vector<std::vector<double>>& x,
                                 const std::vector<double>& y) {
  const std::size_t n = x.size(), p = x[0].size();
  std::vector<double> mx(p, 0.0);
  double my = 0.0;
  for (std::size_t r = 0; r < n; ++r) {
    my += y[r] / static_cast<double>(n);
    for (std::size_t j = 0; j < p; ++j) mx[j] += x[r][j] / static_cast<double>(n);
  }
  std::vector<std::vector<double>> a(p, std::vector<double>(p + 1, 0.0));
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t i = 0; i < p; ++i) {
      for (std::size_t j = 0; j < p; ++j) a[i][j] += (x[r][i] - mx[i]) * (x[r][j] - mx[j]);
      a[i][p] += (x[r][i] - mx[i]) * (y[r] - my);
    }
  }
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t k = i + 1; k < p; ++k) {
      const double f = a[k][i] / a[i][i];
      for (std::size_t j = i; j <= p; ++j) a[k][j] -= f * a[i][j];
    }
  }
  std::vector<double> b(p + 1, 0.0);
  for (std::size_t i = p; i-- > 0;) {
    double s = a[i][p];
    for (std::size_t j = i + 1; j < p; ++j) s -= a[i][j] * b[j + 1];
    b[i + 1] = s / a[i][i];
  }
  b[0] = my;
  for (std::size_t j = 0; j < p; ++j) b[0] -= b[j + 1] * mx[j];
  return b;
}

// A deterministic noise in [-0.5, 0.5).
double noise(long i) { return static_cast<double>((i * 7919 + 13) % 1000) / 1000.0 - 0.5; }

struct Trained {
  ReturnCode code;
  std::string document;  // Empty unless the conversion succeeded.
  std::string result;    // The result file, empty unless the run succeeded.
};

// The figures of a result file: a row of coefficient, standard error, beta, F and its
// significance per term, the exponent of each term (0 for a category), the constant and its
// standard error, R squared, the standard error, and the ANOVA's three rows.
struct ResultFigures {
  std::vector<std::vector<double>> terms;
  std::vector<double> exponents;
  std::vector<double> constant;
  double rSquared = 0.0;
  double stdError = 0.0;
  std::vector<std::vector<double>> anova;
};

std::vector<double> numbersOf(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream in(line);
  for (std::string item; std::getline(in, item, ',');) numbers.push_back(std::stod(item));
  return numbers;
}

ResultFigures figuresOf(const std::string& result) {
  std::vector<std::string> lines;
  std::istringstream in(result);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The `count` lines after the line that starts with `key`.
  const auto after = [&lines](const std::string& key, std::size_t count) {
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(key, 0) != 0) continue;
      for (std::size_t k = 1; k <= count && i + k < lines.size(); ++k) {
        rows.push_back(numbersOf(lines[i + k]));
      }
      break;
    }
    return rows;
  };
  const auto value = [&lines](const std::string& key) {
    for (const std::string& line : lines) {
      if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.rfind(',') + 1));
    }
    return std::nan("");
  };
  ResultFigures f;
  f.exponents = after("LINR exponent of variable", 1).at(0);
  f.terms = after("LINR matrix,", f.exponents.size());
  f.constant = after("LINR regression constant", 1).at(0);
  f.rSquared = value("LINR r squared");
  f.stdError = value("LINR standard error");
  f.anova = after("LINR ANOVA", 3);
  return f;
}

class RegressionRunTest : public ::testing::Test {
 protected:
  Trained train(MemoryTable& table, const std::string& target, const NameList& inputs,
                ZORRegressionMethod method = ZORRegressionMethod::kFull, long degree = 1,
                double enterLevel = 0.05, double removeLevel = 0.10) {
    ZORRegressionParameters p;
    p.cvEnterLevel = enterLevel;
    p.cvRemoveLevel = removeLevel;
    p.pcvDataSourceInput = &table;
    p.pcvTargetField = target;
    p.pcvInputFields = inputs;
    p.cvMethod = method;
    p.cvPolynomDegree = degree;
    p.pcvResultFile = scratch_.path("model.res");
    Trained trained{zorTrainRegression(p), {}, {}};
    if (trained.code < 0) return trained;
    trained.result = scratch_.read("model.res");
    const std::string pmml = scratch_.path("model.xml");
    if (zorLinPolyRegConvertV6XML(p.pcvResultFile.c_str(), pmml.c_str()) == kDone) {
      trained.document = scratch_.read("model.xml");
    }
    return trained;
  }

  double score(const std::string& document, const std::string& record) {
    ImageText text(document);
    void* handle = nullptr;
    EXPECT_EQ(zorLinPolyRegApply_openL(&text.data, nullptr, &text.context, &handle), kDone);
    ZORModelPredictedValue* result = nullptr;
    EXPECT_EQ(zorLinPolyRegApply_fetch(handle, record.c_str(), &result), kDone);
    const double value = result != nullptr ? result->predictedValue.value_or(DBL_MIN) : DBL_MIN;
    zorLinPolyRegApply_close(handle);
    return value;
  }

  ZORMsg messages_;
  ZORMsg::Scope scope_{messages_};
  ScratchDirectory scratch_;
};

// y = 3 + 2 x1 - x2 (+ x1 squared) + an effect of the category, with noise.
struct Data {
  std::vector<Row> rows;
  std::vector<std::vector<double>> x;  // Terms for the independent fit.
  std::vector<double> y;
};

Data makeData(long n, long degree, bool withCategory) {
  Data d;
  const char* categories[] = {"north", "south", "east"};
  const double effects[] = {0.0, 5.0, 2.0};
  for (long i = 0; i < n; ++i) {
    const double x1 = static_cast<double>(i % 17) - 8.0;
    const double x2 = static_cast<double>((i * 5) % 11);
    const long c = (i * 3 + i / 7) % 3;
    double y = 3.0 + 2.0 * x1 - x2 + noise(i);
    std::vector<double> terms{x1, x2};
    if (degree > 1) {
      y += 0.5 * x1 * x1;
      terms.push_back(x1 * x1);
      terms.push_back(x2 * x2);
    }
    if (withCategory) {
      y += effects[c];
      // The engine leaves out the indicator least significant alone; for the independent fit
      // any reference gives the same predictions.
      terms.push_back(c == 1 ? 1.0 : 0.0);
      terms.push_back(c == 2 ? 1.0 : 0.0);
    }
    d.rows.push_back({x1, x2, std::string(categories[c]), y});
    d.x.push_back(terms);
    d.y.push_back(y);
  }
  return d;
}

MemoryTable tableOf(const Data& d) {
  return MemoryTable({{"x1", ZOR_FieldType::kContinuous},
                      {"x2", ZOR_FieldType::kContinuous},
                      {"region", ZOR_FieldType::kCategorical},
                      {"y", ZOR_FieldType::kContinuous}},
                     d.rows);
}

TEST_F(RegressionRunTest, ScoresAsLeastSquaresForLinearPolynomialAndStepwiseModels) {
  const struct {
    const char* what;
    long degree;
    ZORRegressionMethod method;
    const char* modelType;
  } cases[] = {
      {"linear", 1, ZORRegressionMethod::kFull, "linearRegression"},
      {"polynomial", 2, ZORRegressionMethod::kFull, "stepwisePolynomialRegression"},
      {"stepwise", 1, ZORRegressionMethod::kStepwise, "linearRegression"},
  };
  for (const auto& c : cases) {
    const Data d = makeData(200, c.degree, true);
    MemoryTable table = tableOf(d);
    const Trained trained = train(table, "y", {"x1", "x2", "region"}, c.method, c.degree);
    ASSERT_EQ(trained.code, kDone) << c.what;
    ASSERT_FALSE(trained.document.empty()) << c.what;
    EXPECT_NE(trained.document.find(c.modelType), std::string::npos) << c.what;
    EXPECT_NE(trained.document.find("CategoricalPredictor"), std::string::npos) << c.what;

    const std::vector<double> b = leastSquares(d.x, d.y);
    for (long i = 0; i < 12; ++i) {
      const auto& row = d.rows[static_cast<std::size_t>(i)];
      const std::vector<double>& t = d.x[static_cast<std::size_t>(i)];
      double expected = b[0];
      for (std::size_t j = 0; j < t.size(); ++j) expected += b[j + 1] * t[j];
      const double got =
          score(trained.document,
                record({num("x1", std::get<double>(row[0])), num("x2", std::get<double>(row[1])),
                        str("region", std::get<std::string>(row[2]))}));
      EXPECT_NEAR(got, expected, 1e-9 * std::fabs(expected)) << c.what << " row " << i;
    }
  }
}

TEST_F(RegressionRunTest, KeepsACategoricalInputOfTwoValues) {
  std::vector<Row> rows;
  for (long i = 0; i < 60; ++i) {
    const bool yes = (i * 7) % 3 == 0;
    rows.push_back({std::string(yes ? "yes" : "no"), (yes ? 10.0 : 4.0) + noise(i)});
  }
  MemoryTable table({{"flag", ZOR_FieldType::kCategorical}, {"y", ZOR_FieldType::kContinuous}},
                    rows);
  const Trained trained = train(table, "y", {"flag"});
  ASSERT_EQ(trained.code, kDone);
  double yesMean = 0.0, noMean = 0.0;
  long yesCount = 0;
  for (long i = 0; i < 60; ++i) {
    const double y = std::get<double>(rows[static_cast<std::size_t>(i)][1]);
    if (std::get<std::string>(rows[static_cast<std::size_t>(i)][0]) == "yes") {
      yesMean += y, ++yesCount;
    } else {
      noMean += y;
    }
  }
  yesMean /= static_cast<double>(yesCount);
  noMean /= static_cast<double>(60 - yesCount);
  EXPECT_NEAR(score(trained.document, record({str("flag", "yes")})), yesMean, 1e-9);
  EXPECT_NEAR(score(trained.document, record({str("flag", "no")})), noMean, 1e-9);
}

TEST_F(RegressionRunTest, FindsTheSlopeOfValuesFarFromZero) {
  std::vector<Row> rows;
  for (long i = 0; i < 50; ++i) {
    const double x = 1e9 + 0.1 * static_cast<double>(i);
    rows.push_back({x, 10.0 * 0.1 * static_cast<double>(i) + 7.0 + noise(i) * 1e-3});
  }
  MemoryTable table({{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kContinuous}}, rows);
  const Trained trained = train(table, "y", {"x"});
  ASSERT_EQ(trained.code, kDone);
  const double at0 = score(trained.document, record({num("x", 1e9)}));
  const double at1 = score(trained.document, record({num("x", 1e9 + 1.0)}));
  EXPECT_NEAR(at1 - at0, 10.0, 1e-3);
}

TEST_F(RegressionRunTest, PredictsTheMeanWhenNoTermIsSignificant) {
  std::vector<Row> rows;
  double mean = 0.0;
  for (long i = 0; i < 40; ++i) {
    const double y = 100.0 + noise(i / 2);  // Both values of x see the same targets.
    rows.push_back({static_cast<double>(i % 2), y});
    mean += y / 40.0;
  }
  MemoryTable table({{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kContinuous}}, rows);
  const Trained trained = train(table, "y", {"x"}, ZORRegressionMethod::kStepwise);
  ASSERT_EQ(trained.code, kDone);
  EXPECT_NEAR(score(trained.document, record({num("x", 1.0)})), mean, 1e-9);
}

TEST_F(RegressionRunTest, RefusesA33rdCategory) {
  std::vector<Row> rows;
  for (long i = 0; i < 66; ++i) {
    rows.push_back({"v" + std::to_string(i % 33), static_cast<double>(i) + noise(i)});
  }
  MemoryTable table({{"c", ZOR_FieldType::kCategorical}, {"y", ZOR_FieldType::kContinuous}}, rows);
  EXPECT_LT(train(table, "y", {"c"}).code, 0);
  EXPECT_EQ(messages_.pending().number, 7281);
  EXPECT_EQ(messages_.pending().tokens, (Tokens{"c", "v32"}));
}

TEST_F(RegressionRunTest, KeepsUtf8NamesAndAOneTermModelThroughTheResultFile) {
  std::vector<Row> rows;
  for (long i = 0; i < 30; ++i) {
    rows.push_back({static_cast<double>(i), 2.5 * static_cast<double>(i) + 1.0 + noise(i)});
  }
  const std::string name = "größe, in €";
  MemoryTable table({{name, ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kContinuous}}, rows);
  const Trained trained = train(table, "y", {name});
  ASSERT_EQ(trained.code, kDone);
  ASSERT_FALSE(trained.document.empty());
  std::vector<std::vector<double>> x;
  std::vector<double> y;
  for (const Row& r : rows) {
    x.push_back({std::get<double>(r[0])});
    y.push_back(std::get<double>(r[1]));
  }
  const std::vector<double> b = leastSquares(x, y);
  EXPECT_NEAR(score(trained.document, record({num(name, 4.0)})), b[0] + 4.0 * b[1], 1e-9);
}

TEST(StatisticsFile, RefusesTermTablesThatDoNotFit) {
  ZORMsg messages;
  ZORMsg::Scope scope(messages);
  ScratchDirectory scratch;
  const auto file = [&](const std::string& exponent) {
    return scratch.write("bad.res",
                         "STAT Statistic result,string,STAT Linear regression result\n"
                         "LINR dependent variable name,string,y\n"
                         "LINR matrix names,array,string,1\nx\n"
                         "LINR matrix,matrix,real,1,5\n1,0,0,0,0\n"
                         "LINR field name of variable,array,string,1\nx\n"
                         "LINR member name of variable,array,string,1\n,\n"
                         "LINR type of variable,array,int,1\n0\n"
                         "LINR exponent of variable,array,int,1\n" +
                             exponent + "\nEnd of linear regression result,int,0\n");
  };
  for (const char* exponent : {"0", "-3", "500"}) {
    const std::string path = file(exponent);
    EXPECT_EQ(zorLinPolyRegConvertV6XML(path.c_str(), scratch.path("out.xml").c_str()), kError)
        << exponent;
    EXPECT_EQ(messages.pending().number, 2038) << exponent;
  }
  // Without a Durbin-Watson pair the figures are zeros, and the model converts.
  const std::string good = file("2");
  ASSERT_EQ(zorLinPolyRegConvertV6XML(good.c_str(), scratch.path("out.xml").c_str()), kDone);
  EXPECT_NE(scratch.read("out.xml").find("exponent=\"2\""), std::string::npos);
  EXPECT_EQ(
      zorLinPolyRegConvertV6XML(scratch.path("none.res").c_str(), scratch.path("out.xml").c_str()),
      kError);
  EXPECT_EQ(messages.pending().number, 2038);
}

TEST(StatisticsFile, ReadsBackWhatItWrites) {
  ScratchDirectory scratch;
  const std::string path = scratch.path("values.res");
  {
    ZORCfOutFile out;
    ASSERT_EQ(out.open(path), kDone);
    out.writeToken("texts", std::vector<std::string>{"a,b", "", "c:.:d"});
    out.writeToken("one empty", std::vector<std::string>{""});
    out.writeToken("real", 0.1);
    out.writeToken("none", std::vector<double>{});
    out.writeToken("end", 7L);
  }
  ZORCfInFile in;
  ASSERT_EQ(in.open(path), kDone);
  std::string key;
  std::vector<std::string> texts;
  ASSERT_TRUE(in.readNextToken(key));
  in.readTokenValue(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"a,b", "", "c:.:d"}));
  ASSERT_TRUE(in.readNextToken(key));
  EXPECT_EQ(key, "one empty");
  in.readTokenValue(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{""}));
  double real = 0.0;
  ASSERT_TRUE(in.readNextToken(key));
  in.readTokenValue(real);
  EXPECT_EQ(real, 0.1);
  std::vector<double> none{1.0};
  ASSERT_TRUE(in.readNextToken(key));
  in.readTokenValue(none);
  EXPECT_TRUE(none.empty());
  long end = 0;
  ASSERT_TRUE(in.readNextToken(key));
  EXPECT_EQ(key, "end");
  in.readTokenValue(end);
  EXPECT_EQ(end, 7);
}

// Texts that a line cannot carry as they stand: line ends, blanks where the reader trims the line,
// a line of one blank, and colons that would read as escapes. Each comes back as it went in, at
// the start, in the middle and at the end of a line, while plain texts are written as before.
TEST(StatisticsFile, CarriesEveryTextThroughTheFile) {
  ScratchDirectory scratch;
  const std::vector<std::string> odd{" lead", "a\nb",  "q ",  " ",      "\r",   "",
                                     "c:.:d", ":x41:", "t\t", "a:xab,", "::.:", "e:.,"};
  const std::string path = scratch.path("odd.res");
  {
    ZORCfOutFile out;
    ASSERT_EQ(out.open(path), kDone);
    out.writeToken("texts", odd);
    for (const std::string& text : odd) out.writeToken("one", std::vector<std::string>{text});
    out.writeToken("text", std::string_view("q "));
    ZORStatTable table;
    table.setSize(1);
    table.setStringColumn(0);
    table.setColumnHeading(0, " ");
    table.append(0, std::string("r\n"));
    out.writeToken("table", table);
    out.writeToken("end", 0L);
  }
  ZORCfInFile in;
  ASSERT_EQ(in.open(path), kDone);
  std::string key;
  std::vector<std::string> texts;
  ASSERT_TRUE(in.readNextToken(key));
  in.readTokenValue(texts);
  EXPECT_EQ(texts, odd);
  for (const std::string& text : odd) {
    ASSERT_TRUE(in.readNextToken(key));
    EXPECT_EQ(key, "one");
    in.readTokenValue(texts);
    EXPECT_EQ(texts, std::vector<std::string>{text});
  }
  std::string text;
  ASSERT_TRUE(in.readNextToken(key));
  in.readTokenValue(text);
  EXPECT_EQ(text, "q ");
  ZORStatTable table;
  ASSERT_TRUE(in.readNextToken(key));
  in.readTokenValue(table);
  ASSERT_EQ(table.getNumberOfColumns(), 1);
  EXPECT_EQ(table.getColumnHeading(0), " ");
  EXPECT_EQ(table.getString(0, 0).value_or("none"), "r\n");
  ASSERT_TRUE(in.readNextToken(key));
  EXPECT_EQ(key, "end");

  // Plain texts, colons and commas included, are written byte for byte as they always were; a
  // ":.:" written by hand still reads as a comma.
  const std::string plain = scratch.path("plain.res");
  {
    ZORCfOutFile out;
    ASSERT_EQ(out.open(plain), kDone);
    out.writeToken("texts", std::vector<std::string>{"AGE **2", "a,b", "x:y", "REGION(N)", "a b"});
    out.writeToken("text", std::string_view("ratio:x"));
  }
  EXPECT_EQ(scratch.read("plain.res"),
            "texts,array,string,5\nAGE **2,a:.:b,x:y,REGION(N),a b\ntext,string,ratio:x\n");
  const std::string byHand = scratch.write("hand.res", "t,array,string,2\n c:.:d , e \n");
  ZORCfInFile hand;
  ASSERT_EQ(hand.open(byHand), kDone);
  ASSERT_TRUE(hand.readNextToken(key));
  hand.readTokenValue(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"c,d ", " e"}));
}

// Categories with a line feed and a trailing blank are fitted, written, converted and scored as
// themselves: each scores its own mean.
TEST_F(RegressionRunTest, ScoresCategoriesWithLineEndsAndBlanks) {
  const char* categories[] = {"a\nb", "q ", "r"};
  const double effects[] = {4.0, -3.0, 1.0};
  std::vector<Row> rows;
  double sums[3] = {}, counts[3] = {};
  for (long i = 0; i < 90; ++i) {
    const long c = (i * 7 + i / 5) % 3;
    const double y = effects[c] + noise(i);
    rows.push_back({std::string(categories[c]), y});
    sums[c] += y;
    counts[c] += 1.0;
  }
  MemoryTable table({{"c", ZOR_FieldType::kCategorical}, {"y", ZOR_FieldType::kContinuous}}, rows);
  const Trained trained = train(table, "y", {"c"});
  ASSERT_EQ(trained.code, kDone);
  ASSERT_FALSE(trained.document.empty());
  for (long c = 0; c < 3; ++c) {
    EXPECT_NEAR(score(trained.document, record({str("c", categories[c])})), sums[c] / counts[c],
                1e-9)
        << c;
  }
}

// A name or category that no document can hold is refused by the run, which names the column,
// rather than left to fail the import; a tab is text like any other. A result file that holds
// one all the same fails its conversion with the writer's words about the text.
TEST_F(RegressionRunTest, RefusesTextsThatNoDocumentCanHold) {
  const auto table = [](const std::string& name, const std::string& odd) {
    std::vector<Row> rows;
    for (long i = 0; i < 30; ++i) {
      const std::string c = i % 3 == 0 ? "a" : i % 3 == 1 ? "b" : odd;
      rows.push_back({c, static_cast<double>(i % 3) + 0.01 * static_cast<double>(i)});
    }
    return MemoryTable({{name, ZOR_FieldType::kCategorical}, {"y", ZOR_FieldType::kContinuous}},
                       rows);
  };
  const struct {
    const char* what;
    std::string name, category;
    bool trains;
  } cases[] = {
      {"a control character", "c", "x\x01", false},
      {"U+FFFE", "c", "\xEF\xBF\xBE", false},
      {"a byte that is no UTF-8", "c", "\xFF", false},
      {"a cut sequence", "c", "half\xC3", false},
      {"a name with a control character", "c\x02", "z", false},
      {"a tab", "c", "x\ty", true},
  };
  for (const auto& c : cases) {
    MemoryTable data = table(c.name, c.category);
    const Trained trained = train(data, "y", {c.name});
    if (c.trains) {
      EXPECT_EQ(trained.code, kDone) << c.what;
      EXPECT_FALSE(trained.document.empty()) << c.what;
      continue;
    }
    EXPECT_LT(trained.code, 0) << c.what;
    EXPECT_EQ(messages_.pending().number, regression::msg::kTextNotStorable) << c.what;
    EXPECT_EQ(messages_.pending().tokens, (Tokens{c.name, c.name != "c" ? c.name : c.category}))
        << c.what;
  }

  MemoryTable data = table("c", "zz");
  ASSERT_EQ(train(data, "y", {"c"}).code, kDone);
  std::string result = scratch_.read("model.res");
  for (auto at = result.find("zz"); at != std::string::npos; at = result.find("zz", at)) {
    result.replace(at, 2, "z\x01");
  }
  const std::string file = scratch_.write("control.res", result);
  EXPECT_EQ(zorLinPolyRegConvertV6XML(file.c_str(), scratch_.path("control.xml").c_str()), kError);
  EXPECT_EQ(messages_.pending().number, ::zor::msg::kTextNotWritable);
  EXPECT_EQ(messages_.pending().tokens, Tokens{"z\x01"});
}

// A categorical input that enters below a lax entry level and leaves above a strict removal level
// leaves through another of its columns than the one it entered by: the selection ends all the
// same, with the model it had before the group came in.
TEST_F(RegressionRunTest, StepwiseEndsWhenAGroupLeavesAsSoonAsItEntered) {
  std::vector<Row> rows;
  std::vector<std::vector<double>> x;
  std::vector<double> y;
  const char* categories[] = {"a", "b", "c"};
  const double effects[] = {0.0, 0.25, -0.25};
  unsigned long state = 12345;
  const auto uniform = [&state] {
    state = state * 6364136223846793005UL + 1442695040888963407UL;
    return (static_cast<double>(state >> 11U) + 0.5) / 9007199254740992.0;
  };
  const auto normal = [&uniform] {
    return std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform());
  };
  for (long i = 0; i < 300; ++i) {
    const double xi = normal();
    const double yi = 2.0 * xi + effects[i % 3] + normal();
    rows.push_back({xi, std::string(categories[i % 3]), yi});
    x.push_back({xi});
    y.push_back(yi);
  }
  MemoryTable table({{"x", ZOR_FieldType::kContinuous},
                     {"c", ZOR_FieldType::kCategorical},
                     {"y", ZOR_FieldType::kContinuous}},
                    rows);
  const Trained trained =
      train(table, "y", {"x", "c"}, ZORRegressionMethod::kStepwise, 1, 0.6, 0.001);
  ASSERT_EQ(trained.code, kDone);
  EXPECT_EQ(trained.document.find("CategoricalPredictor"), std::string::npos);
  const std::vector<double> b = leastSquares(x, y);
  for (const double at : {-1.0, 0.5, 2.0}) {
    EXPECT_NEAR(score(trained.document, record({num("x", at), str("c", "b")})), b[0] + b[1] * at,
                1e-9);
  }
}

// A target that the inputs explain exactly trains like any other, whatever the sign of the
// rounding left in the unexplained share, by every method. With nothing left unexplained the
// standard error is 0 and every F value infinite, with the probability 0, in the result file and in
// the document that opens.
TEST_F(RegressionRunTest, TrainsExactFits) {
  const struct {
    const char* what;
    double a, b, c, d;  // y = a x + b z + c + d x^2
  } fits[] = {{"2x + 1", 2.0, 0.0, 1.0, 0.0},
              {"0.3x - 2z + 5", 0.3, -2.0, 5.0, 0.0},
              {"0.5x^2 - x + 2", -1.0, 0.0, 2.0, 0.5}};
  const ZORRegressionMethod methods[] = {ZORRegressionMethod::kFull, ZORRegressionMethod::kStepwise,
                                         ZORRegressionMethod::kRSquared,
                                         ZORRegressionMethod::kAdjustedRSquared};
  // Inputs with two decimals, from -10 to 10 and -5 to 5, which leave a negative share for
  // some seeds and a positive one for others.
  const auto inputs = [](unsigned long seed, long i) {
    unsigned long state = seed * 2654435761UL + static_cast<unsigned long>(i) * 40503UL;
    const auto next = [&state] {
      state = state * 6364136223846793005UL + 1442695040888963407UL;
      return static_cast<double>((state >> 33U) % 2001U) / 100.0;
    };
    const double x = next() - 10.0;
    return std::pair{x, 0.5 * next() - 5.0};
  };
  for (const auto& f : fits) {
    for (unsigned long seed = 0; seed < 6; ++seed) {
      std::vector<Row> rows;
      for (long i = 0; i < 40; ++i) {
        double x = static_cast<double>(i % 13) - 4.0;
        double z = static_cast<double>((i * 7) % 9) * 0.5;
        if (seed > 0) std::tie(x, z) = inputs(seed, i);
        rows.push_back({x, z, f.a * x + f.b * z + f.c + f.d * x * x});
      }
      for (const ZORRegressionMethod method : methods) {
        MemoryTable table({{"x", ZOR_FieldType::kContinuous},
                           {"z", ZOR_FieldType::kContinuous},
                           {"y", ZOR_FieldType::kContinuous}},
                          rows);
        const NameList inputs = f.b == 0.0 ? NameList{"x"} : NameList{"x", "z"};
        const Trained trained = train(table, "y", inputs, method, f.d == 0.0 ? 1 : 2);
        ASSERT_EQ(trained.code, kDone) << f.what << " " << static_cast<int>(method) << " " << seed;
        ASSERT_FALSE(trained.document.empty()) << f.what;
        EXPECT_NE(trained.document.find("x-rSquared=\"1\""), std::string::npos) << f.what;
        EXPECT_NE(trained.document.find(R"(x-fValue="inf" x-fProbability="0")"), std::string::npos)
            << f.what;
        const ResultFigures figures = figuresOf(trained.result);
        EXPECT_EQ(figures.stdError, 0.0) << f.what;
        EXPECT_EQ(figures.anova.at(0).at(3), HUGE_VAL) << f.what;
        EXPECT_EQ(figures.anova.at(0).at(4), 0.0) << f.what;
        for (const std::vector<double>& term : figures.terms) {
          EXPECT_EQ(term.at(3), HUGE_VAL) << f.what;
          EXPECT_EQ(term.at(4), 0.0) << f.what;
        }
        EXPECT_NEAR(score(trained.document, record({num("x", 10.0), num("z", 3.0)})),
                    f.a * 10.0 + f.b * 3.0 + f.c + f.d * 100.0, 1e-9)
            << f.what << " " << static_cast<int>(method) << " " << seed;
      }
    }
  }
}

// One huge row among small ones: what the model leaves unexplained of the small rows is some 1e-24
// of the target's variation, lost in the rounding of the sums, which take the fit for exact. The
// rows tell otherwise, and give the standard error and the F values. The figures are those of
// least squares in exact rational arithmetic.
TEST_F(RegressionRunTest, MeasuresTheResidualThatAHugeValueHidesInTheSums) {
  std::vector<Row> rows;
  for (long i = 0; i < 300; ++i) {
    const double k = static_cast<double>(i % 17);
    rows.push_back(i == 5 ? Row{1e20, 1e14} : Row{k, 2.0 * k + static_cast<double>(i % 5) * 0.3});
  }
  MemoryTable table({{"x", ZOR_FieldType::kContinuous}, {"y", ZOR_FieldType::kContinuous}}, rows);
  const Trained trained = train(table, "y", {"x"});
  ASSERT_EQ(trained.code, kDone);
  const ResultFigures f = figuresOf(trained.result);
  EXPECT_NEAR(f.stdError, 9.79395288937831, 1e-6 * 9.8);
  EXPECT_NEAR(f.anova.at(1).at(1), 28584.610933409807, 1e-6 * 28584.6);
  EXPECT_NEAR(f.anova.at(0).at(3), 1.0390439364680198e26, 1e-6 * 1.04e26);
  EXPECT_NEAR(f.terms.at(0).at(3), 1.0390439364680198e26, 1e-6 * 1.04e26);
  EXPECT_NEAR(f.terms.at(0).at(0), 9.99999999999836e-07, 1e-12 * 1e-6);
}

// The same data in other units trains the same model in those units, from the smallest to the
// largest magnitudes that its figures can be written in: its predictions are those of least
// squares on the data in its own units, and its coefficients, standard errors, sums of squares,
// R squared, F values and significances those of the model at 1, scaled. Beyond, the run refuses
// and names the column to scale.
TEST_F(RegressionRunTest, TrainsTheSameModelInAnyUnits) {
  const struct {
    const char* what;
    double inputs;  // The units of x1 and x2...
    double target;  // ...and those of y.
    long degree;
    ZORRegressionMethod method;
    long refusal;  // 0: the model.
    const char* term;
  } cases[] = {
      {"all at 1e80", 1e80, 1e80, 1, ZORRegressionMethod::kFull, 0, ""},
      {"inputs at 1e78", 1e78, 1.0, 1, ZORRegressionMethod::kFull, 0, ""},
      {"inputs at 1e-200", 1e-200, 1.0, 1, ZORRegressionMethod::kFull, 0, ""},
      // The mean of x1, -1.3e-308, keeps fewer digits than a normal double.
      {"inputs at 1e-307", 1e-307, 1.0, 1, ZORRegressionMethod::kFull, 0, ""},
      {"inputs at 1e-160", 1e-160, 1.0, 1, ZORRegressionMethod::kFull, 0, ""},
      {"inputs at 1e-20", 1e-20, 1.0, 1, ZORRegressionMethod::kFull, 0, ""},
      {"inputs at 1e150", 1e150, 1.0, 1, ZORRegressionMethod::kFull, 0, ""},
      {"inputs at 1e300", 1e300, 1.0, 1, ZORRegressionMethod::kFull, 0, ""},
      {"target at 1e-12", 1.0, 1e-12, 1, ZORRegressionMethod::kFull, 0, ""},
      {"target at 1e-38", 1.0, 1e-38, 1, ZORRegressionMethod::kFull, 0, ""},
      {"all at 1e-150", 1e-150, 1e-150, 1, ZORRegressionMethod::kStepwise, 0, ""},
      {"polynomial at 1e100", 1e100, 1e100, 2, ZORRegressionMethod::kFull, 0, ""},
      {"polynomial inputs at 1e-100", 1e-100, 1.0, 2, ZORRegressionMethod::kStepwise, 0, ""},
      {"polynomial target at 1e-30", 1e5, 1e-30, 2, ZORRegressionMethod::kRSquared, 0, ""},
      {"inputs at 1e-310", 1e-310, 1.0, 1, ZORRegressionMethod::kFull, 7221, "x1"},
      {"polynomial inputs at 1e-200", 1e-200, 1.0, 2, ZORRegressionMethod::kFull, 7221, "x1 **2"},
      {"target at 1e160", 1.0, 1e160, 1, ZORRegressionMethod::kFull, 7222, "y"},
      {"target at 1e-160", 1.0, 1e-160, 1, ZORRegressionMethod::kFull, 7222, "y"},
  };
  const auto near = [](double got, double expected, double scale) {
    return std::fabs(got - expected * scale) <= 1e-9 * std::fabs(expected * scale) + 1e-12 * scale;
  };
  for (const auto& c : cases) {
    const Data d = makeData(200, c.degree, true);
    MemoryTable unscaled = tableOf(d);
    const Trained reference = train(unscaled, "y", {"x1", "x2", "region"}, c.method, c.degree);
    ASSERT_EQ(reference.code, kDone) << c.what;
    Data scaled = d;
    for (Row& row : scaled.rows) {
      row[0] = std::get<double>(row[0]) * c.inputs;
      row[1] = std::get<double>(row[1]) * c.inputs;
      row[3] = std::get<double>(row[3]) * c.target;
    }
    MemoryTable table = tableOf(scaled);
    const Trained trained = train(table, "y", {"x1", "x2", "region"}, c.method, c.degree);
    if (c.refusal != 0) {
      EXPECT_EQ(trained.code, kError) << c.what;
      EXPECT_EQ(messages_.pending().number, c.refusal) << c.what;
      ASSERT_FALSE(messages_.pending().tokens.empty()) << c.what;
      EXPECT_EQ(messages_.pending().tokens[0], c.term) << c.what;
      continue;
    }
    ASSERT_EQ(trained.code, kDone) << c.what << " " << messages_.pending().text();
    ASSERT_FALSE(trained.document.empty()) << c.what;

    const ResultFigures at1 = figuresOf(reference.result);
    const ResultFigures f = figuresOf(trained.result);
    const std::vector<double> b = leastSquares(d.x, d.y);
    // A selection that leaves terms out is held to the model at 1 below.
    for (long i = 0; i < 12 && f.terms.size() == d.x[0].size(); ++i) {
      const auto& row = scaled.rows[static_cast<std::size_t>(i)];
      const std::vector<double>& t = d.x[static_cast<std::size_t>(i)];
      double expected = b[0];
      for (std::size_t j = 0; j < t.size(); ++j) expected += b[j + 1] * t[j];
      const double got =
          score(trained.document,
                record({num("x1", std::get<double>(row[0])), num("x2", std::get<double>(row[1])),
                        str("region", std::get<std::string>(row[2]))}));
      EXPECT_TRUE(near(got, expected, c.target)) << c.what << " row " << i << ": " << got;
    }

    ASSERT_EQ(f.exponents, at1.exponents) << c.what;
    EXPECT_NEAR(f.rSquared, at1.rSquared, 1e-12) << c.what;
    EXPECT_TRUE(near(f.stdError, at1.stdError, c.target)) << c.what;
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_TRUE(near(f.constant[k], at1.constant[k], c.target)) << c.what;
    }
    for (std::size_t r = 0; r < f.terms.size(); ++r) {
      const double units = c.target / std::pow(c.inputs, f.exponents[r]);
      const std::string term = std::string(c.what) + " term " + std::to_string(r);
      EXPECT_TRUE(near(f.terms[r][0], at1.terms[r][0], units)) << term << ": " << f.terms[r][0];
      EXPECT_TRUE(near(f.terms[r][1], at1.terms[r][1], units)) << term << ": " << f.terms[r][1];
      EXPECT_NEAR(f.terms[r][2], at1.terms[r][2], 1e-9) << term;
      EXPECT_TRUE(near(f.terms[r][3], at1.terms[r][3], 1.0)) << term;
      EXPECT_NEAR(f.terms[r][4], at1.terms[r][4], 1e-9) << term;
    }
    for (std::size_t r = 0; r < 3; ++r) {
      EXPECT_EQ(f.anova[r][0], at1.anova[r][0]) << c.what;
      for (std::size_t k = 1; k < 3; ++k) {
        EXPECT_TRUE(near(f.anova[r][k], at1.anova[r][k], c.target * c.target))
            << c.what << " ANOVA " << r << k << ": " << f.anova[r][k];
      }
      EXPECT_TRUE(near(f.anova[r][3], at1.anova[r][3], 1.0)) << c.what;
    }
  }
}

// Matrices of integers and of texts go through the file as matrices of reals do, texts escaped.
TEST(StatisticsFile, CarriesMatricesOfIntegersAndTexts) {
  ScratchDirectory scratch;
  const std::string path = scratch.path("matrices.res");
  ZORMatrix0<long> counts(2, 3);
  for (long r = 0; r < 2; ++r) {
    for (long c = 0; c < 3; ++c) counts.setValue(r, c, (r + 1) * (c - 1));
  }
  ZORMatrix0<std::string> names(2, 2);
  names.setValue(0, 0, "a,b");
  names.setValue(0, 1, " q ");
  names.setValue(1, 0, "x\ny");
  {
    ZORCfOutFile out;
    ASSERT_EQ(out.open(path), kDone);
    out.writeToken("counts", counts);
    out.writeToken("names", names);
    out.writeToken("none", ZORMatrix0<long>(3, 0));
    out.writeToken("end", 0L);
  }
  EXPECT_EQ(scratch.read("matrices.res"),
            "counts,matrix,int,2,3\n-1,0,1\n-2,0,2\n"
            "names,matrix,string,2,2\na:.:b, q:x20:\nx:x0a:y,\n"
            "none,matrix,int,3,0\nend,int,0\n");
  ZORCfInFile in;
  ASSERT_EQ(in.open(path), kDone);
  std::string key;
  ZORMatrix0<long> countsRead;
  ZORMatrix0<std::string> namesRead;
  ASSERT_TRUE(in.readNextToken(key));
  in.readTokenValue(countsRead);
  EXPECT_EQ(countsRead.values, counts.values);
  EXPECT_EQ(countsRead.getNbColumns(), 3);
  ASSERT_TRUE(in.readNextToken(key));
  in.readTokenValue(namesRead);
  EXPECT_EQ(namesRead.values, names.values);
  ZORMatrix0<long> none(1, 1);
  ASSERT_TRUE(in.readNextToken(key));
  in.readTokenValue(none);
  EXPECT_EQ(none.getNbRows(), 3);
  EXPECT_TRUE(none.values.empty());
  ASSERT_TRUE(in.readNextToken(key));
  EXPECT_EQ(key, "end");
}

// y = 3 x1 + x2 + 0.2 x3 + noise, and a categorical input whose effect lies between those of x2
// and x3: the correlation step of a run, by hand.
class RegressionComputation : public ::testing::Test {
 protected:
  void SetUp() override {
    const double effects[] = {0.0, 0.6, -0.6};
    ASSERT_EQ(regression_.createCorrelation(7), kDone);
    regression_.setGroup(4, 7);
    for (long i = 0; i < 120; ++i) {
      const double x1 = static_cast<double>(i % 11) - 5.0;
      const double x2 = static_cast<double>((i * 7) % 13) - 6.0;
      const double x3 = static_cast<double>((i * 5) % 17) - 8.0;
      const long c = (i * 3 + i / 4) % 3;
      double row[] = {3.0 * x1 + x2 + 0.2 * x3 + effects[c] + 4.0 * noise(i),
                      x1,
                      x2,
                      x3,
                      c == 0 ? 1.0 : 0.0,
                      c == 1 ? 1.0 : 0.0,
                      c == 2 ? 1.0 : 0.0};
      regression_.addToCorrelation(row);
    }
    ASSERT_EQ(regression_.calculateCorrelation(1, 1), kDone);
    regression_.calculateGroupMembers(active_, valid_);
  }

  ZORMsg messages_;
  ZORMsg::Scope scope_{messages_};
  ZORSPRegression regression_;
  ZORSPRegression::Flags active_ = ZORSPRegression::Flags(7, 0);
  ZORSPRegression::Flags valid_ = ZORSPRegression::Flags(7, 1);
};

// The second form keeps the runner-up: the best of all candidates but the best.
TEST_F(RegressionComputation, FindsTheTwoMostImportantTerms) {
  long index = 0, index2 = 0, single = 0;
  double sig = 0.0, sig2 = 0.0, singleSig = 0.0;
  ASSERT_EQ(regression_.getMostImportantVariable(active_, valid_, index, sig, index2, sig2), kDone);
  ASSERT_EQ(regression_.getMostImportantVariable(active_, valid_, single, singleSig), kDone);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(index, single);
  EXPECT_EQ(sig, singleSig);
  EXPECT_EQ(index2, 2);
  EXPECT_LE(sig, sig2);
  ZORSPRegression::Flags withoutBest = valid_;
  withoutBest[1] = 0;
  ASSERT_EQ(regression_.getMostImportantVariable(active_, withoutBest, single, singleSig), kDone);
  EXPECT_EQ(single, index2);
  EXPECT_EQ(singleSig, sig2);
  EXPECT_EQ(active_, ZORSPRegression::Flags(7, 0));

  // With x1 in the model, the group and x3 remain besides x2; with every term in, none.
  regression_.activateVariable(1, active_, valid_);
  ASSERT_EQ(regression_.getMostImportantVariable(active_, valid_, index, sig, index2, sig2), kDone);
  EXPECT_EQ(index, 2);
  ASSERT_EQ(regression_.fullRegression(active_, valid_), kDone);
  ASSERT_EQ(regression_.getMostImportantVariable(active_, valid_, index, sig, index2, sig2), kDone);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(sig, 1.0);
  EXPECT_EQ(index2, 0);
  EXPECT_EQ(sig2, 1.0);
}

// Columns given as they are, whose variances multiply beyond the range of a double (1e240 times
// itself, 1e-200 times itself) and whose spread lies far below 1: their correlations and the
// model's coefficients are those of the same columns at 1, scaled.
TEST(RegressionComputationInUnits, FitsColumnsWhoseVariancesMultiplyOutOfRange) {
  ZORMsg messages;
  ZORMsg::Scope scope(messages);
  const auto fitted = [](double y, double x, double z) {
    auto regression = std::make_unique<ZORSPRegression>();
    EXPECT_EQ(regression->createCorrelation(3), kDone);
    for (long i = 0; i < 20; ++i) {
      const double xi = static_cast<double>(i % 7);
      const double zi = static_cast<double>((i * 3) % 5);
      double row[] = {(2.0 * xi - zi + noise(i)) * y, xi * x, zi * z};
      regression->addToCorrelation(row);
    }
    EXPECT_EQ(regression->calculateCorrelation(1, 1), kDone);
    ZORSPRegression::Flags active(3, 0), valid(3, 1);
    EXPECT_EQ(regression->fullRegression(active, valid), kDone);
    return regression;
  };
  const auto at1 = fitted(1.0, 1.0, 1.0);
  const auto far = fitted(1e-20, 1e120, 1e-100);
  for (long i = 0; i < 3; ++i) {
    for (long j = 0; j < 3; ++j) {
      EXPECT_NEAR(far->correlation(i, j), at1->correlation(i, j), 1e-12) << i << j;
    }
  }
  EXPECT_NEAR(far->getCoefficient(1) / (at1->getCoefficient(1) * 1e-140), 1.0, 1e-12);
  EXPECT_NEAR(far->getCoefficient(2) / (at1->getCoefficient(2) * 1e80), 1.0, 1e-12);
  EXPECT_NEAR(far->getAnova().squaredCor, at1->getAnova().squaredCor, 1e-12);
}

// The trace of a computation shows its matrices above level 10, every count it divides by above
// 99, and each trial of a selection from level 9 on; below, none of it.
TEST(RegressionTrace, ShowsMatricesCountsAndTrialsByLevel) {
  const auto traceAt = [](long level) {
    ScratchDirectory scratch;
    ZORMsg messages;
    {
      ZORMsg::Scope scope(messages);
      EXPECT_GE(messages.init("", level, scratch.path("trace")), 0);
      ZORSPRegression regression;
      EXPECT_EQ(regression.createCorrelation(3), kDone);
      for (long i = 0; i < 20; ++i) {
        const double x = static_cast<double>(i % 7);
        const double z = static_cast<double>((i * 3) % 5);
        double row[] = {2.0 * x - z + noise(i), x, z};
        regression.addToCorrelation(row);
      }
      EXPECT_EQ(regression.calculateCorrelation(1, 1), kDone);
      EXPECT_EQ(regression.calculateRegression(1, 0.05, 0.1), kDone);
      const double v[] = {1.0, 2.5};
      ZORSPRegression::traceVector("Vector: ", 2, v);
      ZORSPRegression::traceMatrix("Matrix: ", 2, 2, {{1.0, 2.0}, {3.0, 4.5}});
      messages.exit();
    }
    return scratch.read("trace");
  };
  const std::string all = traceAt(100);
  for (const char* line :
       {"Count matrix: 0 ,20 ,20 ,20", "Covar matrix: 2 ,", "Means vector:  ,",
        "Correlation matrix: 1 ,", "CountMat(0 ,1)= 20", "Sorted cor= ", "Adding(1)",
        "          R square:", " Adjusted R square:", "Sig =", ", Index = 2", "Vector:  ,1 ,2.5",
        "Matrix: 0 ,1 ,2", "Matrix: 1 ,3 ,4.5"}) {
    EXPECT_NE(all.find(line), std::string::npos) << line;
  }
  const std::string level10 = traceAt(10);
  EXPECT_EQ(level10.find("Count matrix"), std::string::npos);
  EXPECT_EQ(level10.find("CountMat("), std::string::npos);
  EXPECT_NE(level10.find("Adding(1)"), std::string::npos);
  const std::string level8 = traceAt(8);
  EXPECT_EQ(level8.find("Adding("), std::string::npos);
  EXPECT_EQ(level8.find("Sorted cor="), std::string::npos);
  EXPECT_NE(level8.find("Vector:  ,1 ,2.5"), std::string::npos);
}

}  // namespace
}  // namespace zor::test
