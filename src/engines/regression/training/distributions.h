// Probability functions of the normal, Student t, F and chi-square distributions, their inverses
// for the normal and t distributions, and the gamma and beta functions they rest on.
//
// Every probability is the lower tail P(X <= x) except fpoint and cincbeta, which give upper tails.
// A function that can fail sets its error word (0 after success) and returns a fixed value. The
// functions keep no state and allocate nothing; any thread may call them.
//
// The F and t distributions are summed as their finite series where those are exact and short,
// and taken from the incomplete beta function elsewhere, by a continued fraction whose factor is
// formed without cancellation: right to 1e-9 and better for degrees of freedom up to 1e9 and
// beyond, with no cut-off at 0 or 1 for the smallest and largest values.
#pragma once

namespace zor {

// The square root of the smallest normalised double; fpcum stops a series below it.
extern const double ZORS_MIN_SQRT_DBL;

double norpcum(double x);
// The complementary error function erfc(x), by a Chebyshev fit accurate to the last bits.
double erff(double x);
// ln Gamma(x). Error 1 for x <= 0, 2 for x > 1.28e305.
double loggamma(double x, int* err);
// ln B(a, b). Error 1 for a or b not positive.
double logbeta(double a, double b, int* err);
// 1 - I_x(a, b). A cache of 0.0 is filled with ln(1 / B(a, b)) and reused when not 0.0.
// Error 1 for negative a or b (result -1.0), 2 when the continued fraction fails, 3 when ln Gamma
// fails.
double cincbeta(double a, double b, double x, double tolerance, double* logBetaCache, int* err);
// The continued fraction of I_x(a, b); error 1 without convergence in 1000 steps.
double cfbeta(double a, double b, double x, double tolerance, int* err);
double tpcum(double t, long n);
double fpcum(double F, long m, long n);
double fpoint(double F, long m, long n);
// P(n/2, x/2) by the incomplete gamma function. Error 8 for n < 1; the series' errors 2 and 4
// (no convergence, a sum that is not positive) are never set.
double chipcum(double x, long n, int* err);
// Error 65: p outside (0, 1); 66: n < 1; 67: no finite quantile.
double tdev(double p, long n, int* err);
// Error 65: p outside (0, 1).
double nordev(double p, int* err);

}  // namespace zor
