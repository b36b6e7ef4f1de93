#include "engines/regression/training/distributions.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <span>

namespace zor {

const double ZORS_MIN_SQRT_DBL = std::sqrt(std::numeric_limits<double>::min());

namespace {

constexpr double kPi = std::numbers::pi;

// Horner's rule, the coefficients from the highest power down.
double horner(std::span<const double> coefficients, double x) {
  double sum = 0.0;
  for (const double c : coefficients) sum = sum * x + c;
  return sum;
}

double lnGamma(double x) {
  int err = 0;
  return loggamma(x, &err);
}

constexpr double kErfc[] = {
    3.328130055126039e-10,  -5.718639670776992e-10, -4.066088879757269e-09, 7.532536116142436e-09,
    3.026547320064576e-08,  -7.043998994397452e-08, -1.822565715362025e-07, 6.575825478226343e-07,
    7.47831710178579e-07,   -6.182369348098529e-06, 3.584014089915968e-06,  4.789838226695987e-05,
    -0.0001524627476123466, -2.553523453642242e-05, 0.001802962431316418,   -0.008220621168415435,
    0.02414322397093253,    -0.05480232669380236,   0.1026043120322792,     -0.1635718955239687,
    0.2260080669166197,     -0.273421931495426,     0.1455897212750385};

constexpr double kGamma[] = {
    -1.2431917056e-10,      3.6228825088e-10,      -4.0309096448e-10,      1.26523670528e-09,
    -5.41946609664e-09,     1.61313357824e-08,     -4.62092034048e-08,     1.3876034404352e-07,
    -4.1796527845376e-07,   1.25314824777728e-06,  -3.75493050232832e-06,  1.125234962812416e-05,
    -3.363759801664768e-05, 0.0001009281733953869, -0.0002968901194293069, 0.0009157859942174304,
    -0.00242259538454634,   0.009040334940477911,  -0.01341185057058971,   0.1037033634220705,
    0.01616919872444243,    0.886226925452758};

constexpr double kN1[] = {
    0.0001243484778425483, 0.01799227452322391, -0.8486205099916682, 8.984374887949292,
    -36.89355386573687,    64.94128979404664,   -41.63362762616374,  1.0};
constexpr double kD1[] = {1.5e-09,
                          0.06929108687616727,
                          -1.714887182301168,
                          13.57696314152835,
                          -46.45534714071778,
                          71.84967217618504,
                          -41.80029429283041,
                          1.0};
constexpr double kN2[] = {-10.47655255702662,  -96.23966784668191, 68.25030402764662,
                          -0.4722617278101355, -6.002063030711376, 0.8416212335733377};
constexpr double kD2[] = {25.0861060307781,  -21.25589975172773, -43.59278882675467,
                          41.33878042998575, -11.37563668160269, 1.0};
constexpr double kN3[] = {4.150184151574655e-06, 0.007985443046076538, 0.5519186629029667,
                          7.670763790822552,     22.70676420727861,    2.982419254309647,
                          -3.012472607913056};
constexpr double kD3[] = {-0.001216250189896074,
                          -0.1193440282031508,
                          -2.373035796200643,
                          -12.02359058219926,
                          -12.05350980555889,
                          1.239758125817922,
                          1.0};

// The regularised incomplete beta function I_x(a, b), for parameters up to well beyond 1e9, with
// y = 1 - x given apart so that neither end loses its digits. The factor x^a y^b / B(a, b) is
// taken in logarithms that do not cancel: for large a and b around the mean a / (a + b), where
// a ln x + b ln y and ln B(a, b) would each be some 1e10 and agree in all but their last digits;
// for one large parameter through the difference of ln Gamma by Stirling's series. The continued
// fraction, by the modified Lentz method, converges on the side of the mean where it is taken in
// some sqrt(max(a, b)) / 5 steps at the most, and is given ample room beyond that.

// ln Gamma(z) - ((z - 1/2) ln z - z + ln(2 pi) / 2), for z >= 8, to the last bits.
double stirlingCorrection(double z) {
  constexpr double kTerms[] = {1.0 / 12.0,   -1.0 / 360.0,      1.0 / 1260.0, -1.0 / 1680.0,
                               1.0 / 1188.0, -691.0 / 360360.0, 1.0 / 156.0,  -3617.0 / 122400.0};
  const double w = 1.0 / (z * z);
  double sum = 0.0;
  for (std::size_t k = std::size(kTerms); k-- > 0;) sum = sum * w + kTerms[k];
  return sum / z;
}

// t - ln(1 + t), without the cancellation of the two for small t.
double logExcess(double t) {
  if (std::fabs(t) > 0.1) return t - std::log1p(t);
  double power = t * t, sum = 0.0;
  for (int k = 2; k < 40 && std::fabs(power) > 1e-18 * std::fabs(sum); ++k, power *= -t) {
    sum += power / k;
  }
  return sum;
}

constexpr double kLargeParameter = 8.0;
constexpr double kHalfLogTwoPi = 0.9189385332046727;

// ln(x^a y^b / B(a, b)).
double logBetaFront(double a, double b, double x, double y) {
  const double lnX = x < 0.5 ? std::log(x) : std::log1p(-y);
  const double lnY = y < 0.5 ? std::log(y) : std::log1p(-x);
  if (a >= kLargeParameter && b >= kLargeParameter) {
    const double sum = a + b;
    const double u = (x * sum - a) / a;  // x / x0 - 1, with x0 = a / (a + b)
    const double v = (y * sum - b) / b;  // y / y0 - 1
    return -(a * logExcess(u) + b * logExcess(v)) + 0.5 * std::log(a / sum * b) - kHalfLogTwoPi -
           (stirlingCorrection(a) + stirlingCorrection(b) - stirlingCorrection(sum));
  }
  const double small = std::fmin(a, b);
  const double large = std::fmax(a, b);
  double lnB = 0.0;
  if (large < kLargeParameter) {
    lnB = std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b);
  } else {
    // ln Gamma(large) - ln Gamma(large + small) by Stirling's series.
    const double sum = large + small;
    lnB = std::lgamma(small) - (large - 0.5) * std::log1p(small / large) - small * std::log(sum) +
          small + stirlingCorrection(large) - stirlingCorrection(sum);
  }
  return a * lnX + b * lnY - lnB;
}

// The continued fraction of I_x(a, b) * a / (x^a y^b / B(a, b)).
double betaFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  const auto guard = [](double v) { return std::fabs(v) < kTiny ? kTiny : v; };
  const long steps = 10000 + 10 * static_cast<long>(std::sqrt(std::fmax(a, b)));
  double c = 1.0;
  double d = 1.0 / guard(1.0 - (a + b) * x / (a + 1.0));
  double h = d;
  for (long m = 1; m <= steps; ++m) {
    const double em = static_cast<double>(m);
    double step = em * (b - em) * x / ((a - 1.0 + 2.0 * em) * (a + 2.0 * em));
    d = 1.0 / guard(1.0 + step * d);
    c = guard(1.0 + step / c);
    h *= d * c;
    step = -(a + em) * (a + b + em) * x / ((a + 2.0 * em) * (a + 1.0 + 2.0 * em));
    d = 1.0 / guard(1.0 + step * d);
    c = guard(1.0 + step / c);
    const double change = d * c;
    h *= change;
    if (std::fabs(change - 1.0) < 1e-15) break;
  }
  return h;
}

// How many standard deviations beyond the point where the fraction would usually be turned round
// it is still taken in the smaller parameter a, while a is below 1e4. For a much larger b, the
// turned fraction in y = 1 - x, close to 1, loses the digits that x carries there: some eps b /
// (z sqrt(a)) of the upper tail at z deviations from the mean, 3e-9 for a of 2.5 and b of 5e8.
// Half a deviation or so is enough while b is at most 1e6; beyond, the direct fraction is taken
// further out the smaller a is, up to 4 deviations for a below 5 and about 2 for a of 60, short
// of where it fails to converge, which is a few deviations out once a reaches thousands. Measured
// against a 40-digit program for a from 0.5 to 1e4 and b from 5e3 to 5e8, either side then stays
// within 2e-10.
double directReach(double a, double b) {
  constexpr double kLossyTurn = 1e6;
  if (b <= kLossyTurn) return 0.5 * (1.0 + std::fmin(1.0, 3.0 / std::sqrt(a + 1.0)));
  return std::fmin(4.0, 6.0 / std::sqrt(std::sqrt(a)));
}

double regularizedBeta(double a, double b, double x, double y) {
  if (x <= 0.0) return 0.0;
  if (y <= 0.0) return 1.0;
  if (a > b) return 1.0 - regularizedBeta(b, a, y, x);
  double turn = (a + 1.0) / (a + b + 2.0);
  if (a < 1e4) {
    const double spread = std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1.0)));
    turn += directReach(a, b) * spread;
  }
  const double front = std::exp(logBetaFront(a, b, x, y));
  if (x <= turn) return front * betaFraction(a, b, x) / a;
  return 1.0 - front * betaFraction(b, a, y) / b;
}

// P(X <= F) as I_x(m/2, n/2) with x = mF / (mF + n).
double fByBeta(double F, long m, long n) {
  const double mf = F * static_cast<double>(m);
  const double dn = static_cast<double>(n);
  const double p =
      regularizedBeta(0.5 * static_cast<double>(m), 0.5 * dn, mf / (mf + dn), dn / (mf + dn));
  return std::fmin(1.0, std::fmax(0.0, p));
}

// The finite series of the F distribution runs over half the degrees of freedom; beyond this
// many it is slower than the incomplete beta function and no more exact.
constexpr long kLongestSeries = 1000;

}  // namespace

double norpcum(double x) { return 0.5 * erff(-x * 0.7071067811865475); }

double erff(double x) {
  if (x >= 13.0) return 0.0;
  if (x <= -6.25) return 2.0;
  const double t = 1.0 - 7.5 / (std::fabs(x) + 3.75);
  const double r = std::exp(-x * x) * horner(kErfc, t);
  return x < 0.0 ? 2.0 - r : r;
}

double loggamma(double x, int* err) {
  *err = 0;
  if (x <= 0.0) {
    *err = 1;
    return 0.0;
  }
  if (x <= 1e-15) return -std::log(x);
  if (x <= 15.0) {
    const auto k = static_cast<long>(x);
    const double f = x - static_cast<double>(k);
    double factor = 1.0;
    if (k == 0) factor = 1.0 / x;
    for (long i = 1; i < k; ++i) factor *= x - static_cast<double>(i);
    return std::log(horner(kGamma, 2.0 * f - 1.0) * factor);
  }
  const double stirling = (x - 0.5) * std::log(x) - x + 0.9189385332046727;
  if (x <= 6.8e6) {
    const double w = 450.0 / (x * x) - 1.0;
    const double c =
        (((2.002019273379824e-14 * w - 6.451144077929628e-12) * w + 3.899788998764847e-09) * w -
         6.16502049450609e-06) *
            w +
        0.08332716440657865;
    return stirling + c / x;
  }
  if (x <= 1.28e305) return stirling;
  *err = 2;
  return 0.0;
}

double logbeta(double a, double b, int* err) {
  *err = 0;
  if (a <= 0.0 || b <= 0.0) {
    *err = 1;
    return 0.0;
  }
  const double sum = loggamma(a, err) + loggamma(b, err);
  return sum - loggamma(a + b, err);
}

double cfbeta(double a, double b, double x, double tolerance, int* err) {
  *err = 0;
  double az = 1.0, am = 1.0, bm = 1.0;
  double bz = 1.0 - (a + b) * x / (a + 1.0);
  for (int m = 1; m <= 1000; ++m) {
    const double em = m;
    const double d = em * (b - em) * x / ((a - 1.0 + 2.0 * em) * (a + 2.0 * em));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    const double d2 = -(a + em) * (a + b + em) * x / ((a + 2.0 * em) * (a + 1.0 + 2.0 * em));
    const double app = ap + d2 * az;
    const double bpp = bp + d2 * bz;
    const double previous = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1.0;
    if (std::fabs(az - previous) < tolerance * std::fabs(az)) return az;
  }
  *err = 1;
  return 0.0;
}

double cincbeta(double a, double b, double x, double tolerance, double* logBetaCache, int* err) {
  *err = 0;
  if (a < 0.0 || b < 0.0) {
    *err = 1;
    return -1.0;
  }
  if (b == 0.0) return 0.0;
  if (*logBetaCache == 0.0) {
    int gammaErr = 0;
    const double sum = loggamma(a + b, &gammaErr);
    if (gammaErr != 0) {
      *err = 3;
      return 0.0;
    }
    *logBetaCache = sum - lnGamma(a) - lnGamma(b);
  }
  const double front =
      x == 0.0 || x == 1.0 ? 0.0 : std::exp(*logBetaCache + a * std::log(x) + b * std::log1p(-x));
  int cfErr = 0;
  double result = 0.0;
  if (x < (a + 1.0) / (a + b + 2.0)) {
    result = 1.0 - front * cfbeta(a, b, x, tolerance, &cfErr) / a;
  } else {
    result = front * cfbeta(b, a, 1.0 - x, tolerance, &cfErr) / b;
  }
  if (cfErr != 0) {
    *err = 2;
    return 0.0;
  }
  return result;
}

// The finite series where it is short; elsewhere, and where a cut-off at 0, 1/2 or 1 or the
// normal approximation would be off in the sixth digit, the incomplete beta function:
// P(|T| > |t|) = I_x(n/2, 1/2) with x = n / (n + t^2).
double tpcum(double t, long n) {
  if (std::isnan(t)) return t;
  if (t == 0.0) return 0.5;
  if (std::isinf(t)) return t > 0.0 ? 1.0 : 0.0;
  if (n < 1) return std::numeric_limits<double>::quiet_NaN();
  const double dn = static_cast<double>(n);
  if (n > 124 || std::fabs(t) > 1e8 || t * t < 1e-16) {
    const double t2 = t * t;
    const double half = 0.5 * regularizedBeta(0.5 * dn, 0.5, dn / (dn + t2), t2 / (dn + t2));
    return t > 0.0 ? 1.0 - half : half;
  }
  const double x = t * t / dn;
  const double c = 1.0 / (1.0 + x);
  double sum = 0.0, a = 0.0;
  long k = 0;
  if (n % 2 == 1) {
    sum = 2.0 / kPi * std::atan(std::sqrt(x));
    a = c / (kPi * std::sqrt(x));
    k = 1;
  } else {
    sum = std::sqrt(x * c);
    a = 0.5 * sum * c / x;
    k = 2;
  }
  for (; k + 2 <= n; k += 2) {
    const double dk = static_cast<double>(k);
    a = (1.0 + 1.0 / dk) * a * c;
    sum += a * (2.0 * x / c) / (dk + 1.0);
  }
  const double p = std::fmin(1.0, std::fmax(0.0, (1.0 - sum) / 2.0));
  return t >= 0.0 ? 1.0 - p : p;
}

// The finite series holds where it runs to its end; where its terms underflow first, where it
// would be long, and for the smallest and largest F values, which a cut-off at 0 or 1 would miss
// by far more than the last digits, the incomplete beta function gives the probability.
double fpcum(double F, long m, long n) {
  if (std::isnan(F)) return F;
  if (F <= 0.0) return 0.0;
  if (std::isinf(F)) return 1.0;
  if (m < 1 || n < 1) return std::numeric_limits<double>::quiet_NaN();
  if (F < 1e-7 || (F > 10.0 && m > 24 && n > 24) || F > 640000.0 / static_cast<double>(n) ||
      m > kLongestSeries || n > kLongestSeries) {
    return fByBeta(F, m, n);
  }

  const double x = F * static_cast<double>(m) / static_cast<double>(n);
  const double t = 1.0 / (1.0 + x);
  const double b = x * t;
  const bool mOdd = m % 2 == 1;
  const bool nOdd = n % 2 == 1;
  double a = 0.0, c = 0.0;
  if (mOdd && nOdd) {
    a = t / (kPi * std::sqrt(x));
    c = 2.0 / kPi * std::atan(std::sqrt(x));
  } else if (mOdd) {
    c = std::sqrt(x * t);
    a = 0.5 * c * t / x;
  } else if (nOdd) {
    c = 1.0 - std::sqrt(t);
    a = 0.5 * t * std::sqrt(t);
  } else {
    a = t * t;
    c = x * t;
  }
  long i = 2 - n % 2;
  long j = 2 - m % 2;
  for (; i + 2 <= n && a > ZORS_MIN_SQRT_DBL; i += 2) {
    a = (static_cast<double>(j) / static_cast<double>(i) + 1.0) * a * t;
    c = mOdd ? c + a * (2.0 * x / t) / static_cast<double>(i + 1) : (c + x) * t;
  }
  if (i + 2 <= n) return fByBeta(F, m, n);
  for (; j + 2 <= m && a > ZORS_MIN_SQRT_DBL; j += 2) {
    const double k = static_cast<double>(j + n);
    a = b * a * k / static_cast<double>(j);
    c -= (2.0 / t) * a / k;
  }
  if (j + 2 <= m) return fByBeta(F, m, n);
  return c > 1.0 ? 1.0 : c;
}

double fpoint(double F, long m, long n) {
  if (F < 1e-36) return 1.0;
  if (F < 1.0) return fpcum(1.0 / F, n, m);
  return 1.0 - fpcum(F, m, n);
}

// P(a, x) = gamma(a, x) / Gamma(a): below about x = a by its series, above by the continued
// fraction of the upper tail. The factor x^a e^-x / Gamma(a) is formed, for large a, from
// a (t - ln(1 + t)) with t = x / a - 1, which does not cancel the way a ln x - x - ln Gamma(a)
// does at a = 5e8. Both converge in some sqrt(a) steps at the most.
static double regularizedGamma(double a, double x) {
  if (x <= 0.0) return 0.0;
  double logFront = 0.0;
  if (a >= kLargeParameter) {
    logFront =
        -a * logExcess((x - a) / a) + 0.5 * std::log(a) - kHalfLogTwoPi - stirlingCorrection(a);
  } else {
    logFront = a * std::log(x) - x - std::lgamma(a);
  }
  const double front = std::exp(logFront);
  const long steps = 10000 + 20 * static_cast<long>(std::sqrt(a));
  if (x < a + 1.0) {
    double term = 1.0 / a;
    double sum = term;
    for (long k = 1; k <= steps && term > 1e-17 * sum; ++k) {
      term *= x / (a + static_cast<double>(k));
      sum += term;
    }
    return std::fmin(1.0, front * sum);
  }
  constexpr double kTiny = 1e-300;
  double b = x + 1.0 - a;
  double c = 1.0 / kTiny;
  double d = 1.0 / b;
  double h = d;
  for (long i = 1; i <= steps; ++i) {
    const double an = -static_cast<double>(i) * (static_cast<double>(i) - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double change = d * c;
    h *= change;
    if (std::fabs(change - 1.0) < 1e-15) break;
  }
  return std::fmax(0.0, 1.0 - front * h);
}

// P(X <= x) = P(n/2, x/2), for every x and n: a cut-off at 0 or 1, a quadrature of the upper tail
// or an approximation for many degrees of freedom would each be off by far more than the last
// digits.
double chipcum(double x, long n, int* err) {
  *err = 0;
  if (std::isnan(x)) return x;
  if (n < 1) {
    *err = 8;
    return 0.0;
  }
  if (std::isinf(x)) return x > 0.0 ? 1.0 : 0.0;
  return regularizedGamma(0.5 * static_cast<double>(n), 0.5 * x);
}

double tdev(double p, long n, int* err) {
  *err = 0;
  if (p <= 0.0 || p >= 1.0) {
    *err = 65;
    return 0.0;
  }
  if (n < 1) {
    *err = 66;
    return 0.0;
  }
  const double q = p > 0.5 ? 1.0 - p : p;
  const double P = 2.0 * q;
  const double dn = static_cast<double>(n);
  double t = 0.0;
  if (n == 1) {
    const double tangent = std::tan(P * kPi / 2.0);
    if (std::fabs(tangent) < 1e-19) {
      *err = 67;
      return 0.0;
    }
    t = 1.0 / tangent;
  } else if (n == 2) {
    t = std::sqrt(2.0 / (P * (2.0 - P)) - 2.0);
  } else {
    const double a = 1.0 / (dn - 0.5);
    const double b = 48.0 / (a * a);
    double c = ((20700.0 * a / b - 98.0) * a - 16.0) * a + 96.36;
    const double d = ((94.5 / (b + c) - 3.0) / b + 1.0) * std::sqrt(a * kPi / 2.0) * dn;
    const double x = std::pow(d * P, 2.0 / dn);
    double y = 0.0;
    if (x <= a + 0.05) {
      y = ((1.0 / (((dn + 6.0) / (dn * x) - 0.089 * d - 0.822) * (dn + 2.0) * 3.0) +
            0.5 / (dn + 4.0)) *
               x -
           1.0) *
              (dn + 1.0) / (dn + 2.0) +
          1.0 / x;
    } else {
      int normalErr = 0;
      const double z = nordev(P / 2.0, &normalErr);
      if (normalErr != 0) {
        *err = 67;
        return 0.0;
      }
      y = z * z;
      if (n < 5) c += 0.3 * (dn - 4.5) * (z + 0.6);
      c = (((0.05 * d * z - 5.0) * z - 7.0) * z - 2.0) * z + b + c;
      y = (((((0.4 * y + 6.3) * y + 36.0) * y + 94.5) / c - y - 3.0) / b + 1.0) * z;
      y = a * y * y;
      y = y > 0.0002 ? std::exp(y) - 1.0 : y + y * y / 2.0;
    }
    t = std::sqrt(dn * y);
  }
  return p >= 0.5 ? t : -t;
}

double nordev(double p, int* err) {
  *err = 0;
  if (p <= 0.0 || p >= 1.0) {
    *err = 65;
    return 0.0;
  }
  const double q = p - 0.5;
  if (std::fabs(q) <= 0.3) {
    const double z = q * std::sqrt(2.0 * kPi);
    const double w = z * z;
    return z * horner(kN1, w) / horner(kD1, w);
  }
  const double sign = q < 0.0 ? -1.0 : 1.0;
  if (std::fabs(q) <= 0.42) {
    const double r = std::fabs(q) - 0.3;
    return sign * horner(kN2, r) / horner(kD2, r);
  }
  const double u = std::sqrt(-2.0 * std::log(std::fmin(p, 1.0 - p)));
  return sign * (u + horner(kN3, u) / horner(kD3, u));
}

}  // namespace zor
