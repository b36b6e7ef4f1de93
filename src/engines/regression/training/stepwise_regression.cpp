// Accumulation, correlation, groups, the SWEEP operator and the ANOVA of a regression.
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "anacore/messages/message_service.h"
#include "engines/regression/messages.h"
#include "engines/regression/training/distributions.h"
#include "engines/regression/training/stepwise_regression.h"
#include "engines/regression/training/trace.h"

namespace zor {
namespace {

// The unexplained share below which a model explains the target exactly: far above what the
// sweeps leave of an exact fit, far below the noise of any measured target.
constexpr double kRoundingShare = 1e-12;

// The spread, as a share of the mean, below which a term varies in the last digits of its values
// only: some units of the last place of a double.
constexpr double kRoundingSpread = 1e-15;

// Trace levels above which the correlation step shows what it drops, its matrices, and every
// count it divides by.
constexpr long kDetailTraceLevel = 9;
constexpr long kMatrixTraceLevel = 10;
constexpr long kCountTraceLevel = 99;

// Without a residual every coefficient is exact: infinitely far from 0 unless it is 0.
double tValue(double coefficient, double stdError) {
  if (stdError != 0.0) return coefficient / stdError;
  if (coefficient == 0.0) return 0.0;
  return std::copysign(std::numeric_limits<double>::infinity(), coefficient);
}

// The root of the product of two variances of the same sign, 0.0 for any other pair. Where the
// product leaves the range of a double, the product of the roots, which stays in it.
double rootOfProduct(double a, double b) {
  const double p = a * b;
  if (p >= DBL_MIN && p <= DBL_MAX) return std::sqrt(p);
  if (a == 0.0 || b == 0.0 || (a < 0.0) != (b < 0.0)) return 0.0;
  return std::sqrt(std::fabs(a)) * std::sqrt(std::fabs(b));
}

}  // namespace

ReturnCode ZORSPRegression::createCorrelation(long n) {
  if (n < 0) return statisticsError(regression::msg::kStatisticsNoMemory);
  if (const ReturnCode code = allocate(n); code != kDone) return code;
  n_ = n;
  started_ = false;
  return kDone;
}

// Whatever was allocated before memory ran out stays until the object goes.
ReturnCode ZORSPRegression::allocate(long n) {
  const auto size = ux(n);
  bool modelFlags = false;
  try {
    for (Matrix* matrix : {&savedCor_, &cor_, &cov_, &count_}) {
      matrix->assign(size, std::vector<double>(size, 0.0));
    }
    for (std::vector<double>* vector : {&means_, &variances_, &shift_, &realMeans_}) {
      vector->assign(size, 0.0);
    }
    for (Flags* flags : {&groupMember_, &groupUsed_, &groupFrom_, &groupTo_}) {
      flags->assign(size, 0);
    }
    modelFlags = true;
    active_.assign(size, 0);
    valid_.assign(size, 1);
    modelFlags = false;
    scale_.assign(size, 0);
    equation_ = std::make_unique<ZORLIEquation>(n);
    realEquation_ = ZORLIEquation(n);
  } catch (const std::bad_alloc&) {
    if (modelFlags) statisticsTrace("End statistic - insufficient memory");
    return statisticsError(regression::msg::kStatisticsNoMemory);
  }
  return kDone;
}

// The mean of the values counted so far, 0.0 before the first.
double ZORSPRegression::imputed(long i) const {
  const double count = count_[ux(i)][ux(i)];
  return count > 0.0 ? shift_[ux(i)] + means_[ux(i)] / count : 0.0;
}

// The sums are of the differences to the first row: with values far from 0, raw sums of squares
// would cancel all the variation.
void ZORSPRegression::addToCorrelation(double* row) {
  if (n_ >= 1) {
    for (long i = 0; i < n_; ++i) {
      if (row[i] == DBL_MAX) row[i] = imputed(i);
    }
    if (!started_) {
      for (long i = 0; i < n_; ++i) shift_[ux(i)] = row[i];
      started_ = true;
    }
    for (long i = 0; i < n_; ++i) {
      const double di = row[i] - shift_[ux(i)];
      means_[ux(i)] += di;
      count_[ux(i)][ux(i)] += 1.0;
      cov_[ux(i)][ux(i)] += di * di;
      for (long j = i + 1; j < n_; ++j) {
        const double dj = row[j] - shift_[ux(j)];
        count_[ux(i)][ux(j)] += 1.0;
        if (dj != 0.0) cov_[ux(i)][ux(j)] += di * dj;
      }
    }
  }
  ++records_;
}

ReturnCode ZORSPRegression::calculateCorrelation(long withConstant, long degree) {
  withConstant_ = withConstant;
  if (degree < 1) degree = 1;
  // A whole-number quotient, as the stored figures have it.
  const long least = n_ / degree + withConstant;
  const double minimum = static_cast<double>(least);
  if (static_cast<double>(records_) < minimum) {
    statisticsTrace("End statistic - to few observations");
    return statisticsError(regression::msg::kTooFewObservations, records_, least);
  }
  degree_ = degree;
  const auto n = static_cast<int>(n_);
  if (ZORMsg::cvTraceLevel() > kMatrixTraceLevel) {
    traceMatrix("Count matrix: ", n, n, count_);
    traceMatrix("Covar matrix: ", n, n, cov_);
  }

  invalidateUnusableTerms();
  computeCovariances(minimum);
  computeCorrelations();
  for (long i = 0; i < n_; ++i) realMeans_[ux(i)] = std::ldexp(means_[ux(i)], scale_[ux(i)]);
  if (ZORMsg::cvTraceLevel() > kMatrixTraceLevel) {
    traceVector("Means vector: ", n, means_.data());
    traceMatrix("Covar matrix: ", n, n, cov_);
    traceMatrix("Correlation matrix: ", n, n, cor_);
  }
  return kDone;
}

void ZORSPRegression::invalidateUnusableTerms() {
  // Unusable terms: constant columns, indicators of a single row, sums beyond range. The sum of
  // squares and the sum are those of the data, the sum in range in the units of the rows.
  for (long i = 1; i < n_; ++i) {
    const double count = count_[ux(i)][ux(i)];
    const double s = shift_[ux(i)];
    const double sumD = means_[ux(i)];
    const double sum = sumD + count * s;
    const int scale = scale_[ux(i)];
    const double squares =
        std::ldexp(cov_[ux(i)][ux(i)] + 2.0 * s * sumD + count * s * s, 2 * scale);
    const bool constant = cov_[ux(i)][ux(i)] == sumD * sumD / count;
    if (squares == 1.0 || constant || std::fabs(std::ldexp(sum, scale)) == DBL_MAX ||
        !std::isfinite(sum)) {
      valid_[ux(i)] = 0;
      for (long j = 1; j < n_; ++j) {
        cov_[ux(i)][ux(j)] = cov_[ux(j)][ux(i)] = 0.0;
      }
    }
  }
}

void ZORSPRegression::computeCovariances(double minimum) {
  // Covariances. Without a constant the cross products are taken around 0, not the means.
  for (long i = 0; i < n_; ++i) {
    if (valid_[ux(i)] == 0) continue;
    for (long j = i; j < n_; ++j) {
      if (valid_[ux(j)] == 0) continue;
      double& cov = cov_[ux(i)][ux(j)];
      double& count = count_[ux(i)][ux(j)];
      // With every row counted for every pair, after the check of the number of rows, this does
      // not happen; a column with fewer rows than its partner would be left out.
      if (count < minimum) {
        if (count < 2.0) count = 2.0;
        cov = 0.0;
        if (i > 0 && count_[ux(i)][ux(i)] < count_[ux(j)][ux(j)]) {
          statisticsTraceAbove(kDetailTraceLevel, "Too less observations for ", i);
          cov_[ux(i)][ux(i)] = 0.0;
          valid_[ux(i)] = 0;
        }
        continue;
      }
      const double si = means_[ux(i)], sj = means_[ux(j)];
      if (withConstant_ != 0) {
        cov -= si * sj / count;
        statisticsTraceAbove(kCountTraceLevel, "CountMat(", i, " ,", j, ")= ", count);
      } else {
        cov += shift_[ux(i)] * sj + shift_[ux(j)] * si + count * shift_[ux(i)] * shift_[ux(j)];
      }
      cov /= count - 1.0;
      cov_[ux(j)][ux(i)] = cov;
    }
  }
  for (long i = 0; i < n_; ++i) {
    for (long j = 0; j < i; ++j) count_[ux(i)][ux(j)] = count_[ux(j)][ux(i)];
    if (valid_[ux(i)] == 0) {
      for (long j = 0; j < n_; ++j) cov_[ux(i)][ux(j)] = cov_[ux(j)][ux(i)] = 0.0;
    }
  }
}

void ZORSPRegression::computeCorrelations() {
  // Means, variances, correlations.
  for (long i = 0; i < n_; ++i) {
    variances_[ux(i)] = cov_[ux(i)][ux(i)];
    means_[ux(i)] = shift_[ux(i)] + means_[ux(i)] / count_[ux(i)][ux(i)];
    for (long j = 0; j <= i; ++j) {
      const double root = rootOfProduct(variances_[ux(j)], variances_[ux(i)]);
      double& r = cor_[ux(j)][ux(i)];
      if (root > 0.0) {
        r = cov_[ux(j)][ux(i)] / root;
        if (std::fabs(r) > 0.998 && j != i && i > 0 && j > 0) {
          statisticsTrace("High correlation for (", j, ",", i, ") cor = ", r);
          if (std::fabs(cor_[ux(j)][0]) < std::fabs(cor_[ux(i)][0])) {
            valid_[ux(j)] = 0;
          } else {
            valid_[ux(i)] = 0;
          }
        }
        if (r > 1.0) r = 1.0;
        if (r < -1.0) r = -1.0;
      } else {
        r = 0.0;
      }
      cor_[ux(i)][ux(j)] = r;
    }
  }
}

void ZORSPRegression::setGroup(long from, long to) {
  if (from < 0 || from > n_) {
    statisticsTrace("Error : FROM Group index too big");
    return;
  }
  if (to < 0 || to > n_) {
    statisticsTrace("Error : TO Group index too big");
    return;
  }
  for (long c = from; c < to; ++c) {
    groupMember_[ux(c)] = groupUsed_[ux(c)] = 1;
    groupFrom_[ux(c)] = static_cast<int>(from);
    groupTo_[ux(c)] = static_cast<int>(to);
  }
}

long ZORSPRegression::isGroupMember(long i, long& from, long& to) const {
  if (i < 0 || i >= n_ || groupMember_[ux(i)] == 0) return 0;
  from = groupFrom_[ux(i)];
  to = groupTo_[ux(i)];
  return 1;
}

double ZORSPRegression::getGroupSignificance(long i) const {
  long from = 0, to = 0;
  if (isGroupMember(i, from, to) == 0) return equation_->fSignificance[i];
  double sig = -1.0;
  for (long c = from; c < to; ++c) {
    if (isUsedGroupMember(c, active_) && equation_->fSignificance[c] > sig) {
      sig = equation_->fSignificance[c];
    }
  }
  return sig == -1.0 ? 1.0 : sig;
}

long ZORSPRegression::isActiveVariable(long i, const Flags& active, long& next) const {
  long from = 0, to = 0;
  if (isGroupMember(i, from, to) != 0) {
    next = to;
    for (long c = from; c < to; ++c) {
      if (isUsedGroupMember(c, active)) return 1;
    }
    return 0;
  }
  next = i + 1;
  return active[ux(i)] != 0 ? 1 : 0;
}

long ZORSPRegression::activateVariable(long i, Flags& active, const Flags& valid) {
  long from = 0, to = 0;
  if (isGroupMember(i, from, to) != 0) return activateVariableGroup(from, to, active, valid);
  if (valid[ux(i)] == 0) return 0;
  if (active[ux(i)] == 0) {
    partial(i);
    active[ux(i)] = 1;
  } else {
    statisticsTrace("Error: try to activate an active variable");
  }
  return 1;
}

long ZORSPRegression::activateVariable(long i, Flags& active, const Flags& valid, long& next) {
  long from = 0, to = 0;
  if (isGroupMember(i, from, to) != 0) {
    next = to;
    return activateVariableGroup(from, to, active, valid);
  }
  if (valid[ux(i)] == 0 || active[ux(i)] != 0) return 0;
  partial(i);
  active[ux(i)] = 1;
  next = i + 1;
  return 1;
}

long ZORSPRegression::activateVariableGroup(long from, long to, Flags& active, const Flags&) {
  long swept = 0;
  for (long c = from; c < to; ++c) {
    if (groupUsed_[ux(c)] == 0) continue;
    if (active[ux(c)] == 0) {
      partial(c);
      active[ux(c)] = 1;
      swept = 1;
    } else {
      statisticsTrace("Error: try to activate an active variable of a group");
      statisticsTrace("Group(", from, ", ", to, ")");
    }
  }
  return swept;
}

void ZORSPRegression::deactivateVariable(long i, Flags& active, const Flags& valid) {
  long from = 0, to = 0;
  if (isGroupMember(i, from, to) != 0) {
    deactivateVariableGroup(from, to, active, valid);
  } else if (valid[ux(i)] == 0) {
    active[ux(i)] = 0;
  } else if (active[ux(i)] != 0) {
    partial(i);
    active[ux(i)] = 0;
  } else {
    statisticsTrace("Error: try to deactivate a none active variable");
  }
}

void ZORSPRegression::deactivateVariableGroup(long from, long to, Flags& active, const Flags&) {
  for (long c = from; c < to; ++c) {
    if (groupUsed_[ux(c)] == 0) continue;
    if (active[ux(c)] != 0) {
      partial(c);
      active[ux(c)] = 0;
    } else {
      statisticsTrace("Error: try to deactivate a none active variable of a group");
    }
  }
}

void ZORSPRegression::partial(long k) {
  auto& r = cor_;
  for (long j = 0; j < n_; ++j) variances_[ux(j)] = r[ux(k)][ux(j)];
  const double d = variances_[ux(k)];
  if (d == 0.0) return;
  for (long i = 0; i < n_; ++i) {
    if (i == k) continue;
    const double rik = r[ux(i)][ux(k)];
    for (long j = 0; j < n_; ++j) {
      if (j == k) continue;
      double& v = r[ux(i)][ux(j)];
      v -= rik * variances_[ux(j)] / d;
      if (std::fabs(v) <= 1e-18) v = v < 0.0 ? -1e-18 : 1e-18;
    }
  }
  for (long i = 0; i < n_; ++i) {
    if (i == k) continue;
    r[ux(i)][ux(k)] = -r[ux(i)][ux(k)] / d;
    r[ux(k)][ux(i)] = r[ux(k)][ux(i)] / d;
  }
  r[ux(k)][ux(k)] = 1.0 / d;
}

void ZORSPRegression::clearAnova() { anova_ = ZORLIAnova(); }

ReturnCode ZORSPRegression::failAnova(const char* why) {
  clearAnova();
  statisticsTrace(why);
  return anovaFailure();
}

ReturnCode ZORSPRegression::anovaFailure() {
  return quiet_ ? kError : statisticsError(regression::msg::kAnovaNotComputed);
}

ReturnCode ZORSPRegression::calcAnova(const Flags& active) {
  const ReturnCode code = anovaOfStoredUnits(active);
  publishFigures();
  return code;
}

// Against its mean, so that the same data in any units is treated alike. A spread that rounding
// made negative is lost as well.
bool ZORSPRegression::variesByRoundingOnly(long i) const {
  return !(std::sqrt(cov_[ux(i)][ux(i)]) >= kRoundingSpread * std::fabs(means_[ux(i)]));
}

// The variances are the diagonal of the covariance matrix; the scratch row of the SWEEP operator
// no longer holds them.
ReturnCode ZORSPRegression::anovaOfStoredUnits(const Flags& active) {
  ZORLIEquation& e = *equation_;
  long p = 0;
  for (long i = 0; i < n_; ++i) {
    e.coefficient[i] = e.stdError[i] = e.beta[i] = e.tValue[i] = e.fValue[i] = 0.0;
    e.tSignificance[i] = e.fSignificance[i] = 1.0;
    if (active[ux(i)] != 0) ++p;
  }
  // A model without terms predicts the target's mean.
  if (withConstant_ != 0 && n_ > 0) e.coefficient[0] = means_[0];

  const auto N = static_cast<double>(records_);
  const auto variance = [this](long i) { return cov_[ux(i)][ux(i)]; };
  anova_.total.sumOfSquares = (N - 1.0) * variance(0);
  anova_.total.dOF = records_ - withConstant_;
  anova_.residual.dOF = anova_.total.dOF - p;
  anova_.regression.dOF = p;
  if (anova_.residual.dOF < 1) {
    statisticsTrace("ivAnova.residual.dOF < 1 ");
    return anovaFailure();
  }
  const auto residualDOF = static_cast<double>(anova_.residual.dOF);
  double u = cor_[0][0] > 1.0 ? 1.0 : cor_[0][0];
  // A model that explains the target exactly leaves an unexplained share of rounding noise, of
  // either sign and some units of the last place of 1. It is a model like any other, with nothing
  // left unexplained.
  if (u < kRoundingShare) u = measuredShare_;
  const double r2 = 1.0 - u;
  if (p > 0) {
    anova_.regression.sumOfSquares = r2 * anova_.total.sumOfSquares;
    anova_.regression.meanSquare = anova_.regression.sumOfSquares / static_cast<double>(p);
  }
  anova_.residual.sumOfSquares = std::fabs(u * anova_.total.sumOfSquares);
  anova_.residual.meanSquare = anova_.residual.sumOfSquares / residualDOF;
  anova_.squaredCor = r2;
  const double q = u / residualDOF;
  anova_.adjustedSquaredCor = 1.0 - q * static_cast<double>(anova_.total.dOF);
  if (anova_.squaredCor == 0.0) return failAnova("temp to small");

  anova_.stdError = std::sqrt(anova_.residual.meanSquare);
  // A whole-number quotient of the degrees of freedom, as the stored figures have it.
  const auto degreesRatio = anova_.total.dOF / anova_.residual.dOF;
  anova_.scaledStdError = anova_.stdError * std::sqrt(static_cast<double>(degreesRatio));
  if (p > 0) {
    anova_.regression.fValue = r2 / (static_cast<double>(p) * q);
    anova_.regression.significance = 1.0 - fpcum(anova_.regression.fValue, p, anova_.residual.dOF);
  }
  anova_.multipleCor = std::sqrt(anova_.squaredCor);
  if (withConstant_ != 0) e.stdError[0] = 1.0 / N;

  for (long i = 1; i < n_; ++i) {
    if (active[ux(i)] == 0) continue;
    if (variance(i) == 0.0) {
      e.fSignificance[i] = 1.0;
      continue;
    }
    if (variesByRoundingOnly(i)) return failAnova("tempcovi to small ");
    const double si = variance(i) * (N - 1.0);
    e.coefficient[i] = cor_[ux(i)][0] * std::sqrt(anova_.total.sumOfSquares / si);
    e.stdError[i] = std::sqrt(std::fabs(cor_[ux(i)][ux(i)]) / si) * anova_.stdError;
    if (withConstant_ != 0) {
      double a = 0.0;
      for (long j = 1; j < n_; ++j) {
        if (active[ux(j)] == 0 || variance(j) == 0.0) continue;
        if (variesByRoundingOnly(j)) return failAnova("tempcovj to small ");
        a += means_[ux(j)] * cor_[ux(i)][ux(j)] / std::sqrt(variance(j) * (N - 1.0));
      }
      e.coefficient[0] -= e.coefficient[i] * means_[ux(i)];
      e.stdError[0] += means_[ux(i)] * a / std::sqrt(si);
    }
    e.tValue[i] = tValue(e.coefficient[i], e.stdError[i]);
    e.fValue[i] = e.tValue[i] * e.tValue[i];
    e.beta[i] = cor_[ux(i)][0];
    e.fSignificance[i] = 1.0 - fpcum(e.fValue[i], 1, anova_.residual.dOF);
    e.tSignificance[i] = e.fSignificance[i];
  }
  if (withConstant_ != 0) e.stdError[0] = anova_.stdError * std::sqrt(std::fabs(e.stdError[0]));
  return kDone;
}

// A sum of squares is in the square of the target's units, a coefficient in the target's per
// the term's.
void ZORSPRegression::publishFigures() {
  const int target = n_ > 0 ? scale_[0] : 0;
  realAnova_ = anova_;
  for (ZORLIAnovaMember* row : {&realAnova_.regression, &realAnova_.residual, &realAnova_.total}) {
    row->sumOfSquares = std::ldexp(row->sumOfSquares, 2 * target);
    row->meanSquare = std::ldexp(row->meanSquare, 2 * target);
  }
  realAnova_.stdError = std::ldexp(realAnova_.stdError, target);
  realAnova_.scaledStdError = std::ldexp(realAnova_.scaledStdError, target);
  realEquation_ = *equation_;
  for (long i = 0; i < n_; ++i) {
    const int scale = i == 0 ? target : target - scale_[ux(i)];
    realEquation_.coefficient[i] = std::ldexp(realEquation_.coefficient[i], scale);
    realEquation_.stdError[i] = std::ldexp(realEquation_.stdError[i], scale);
  }
}

std::optional<double> ZORSPRegression::predict(std::span<const double> row) const {
  if (n_ < 1) return std::nullopt;
  double value = equation_->coefficient[0];
  for (long i = 1; i < n_; ++i) {
    if (active_[ux(i)] == 0) continue;
    if (row[ux(i)] == DBL_MAX) return std::nullopt;
    value += equation_->coefficient[i] * row[ux(i)];
  }
  return std::ldexp(value, scale_[0]);
}

double ZORSPRegression::termMagnitude(std::span<const double> row) const {
  if (n_ < 1) return 0.0;
  double sum = std::fabs(equation_->coefficient[0]);
  for (long i = 1; i < n_; ++i) {
    if (active_[ux(i)] != 0 && row[ux(i)] != DBL_MAX) {
      sum += std::fabs(equation_->coefficient[i] * row[ux(i)]);
    }
  }
  return std::ldexp(sum, scale_[0]);
}

ReturnCode ZORSPRegression::takeUnexplainedShare(double share) {
  measuredShare_ = share;
  return calcAnova(active_);
}

std::optional<ZORSPRegression::FigureOutOfRange> ZORSPRegression::figureOutOfRange() const {
  std::optional<FigureOutOfRange> found;
  const auto take = [&found](long column, double stored, int scale) {
    found = FigureOutOfRange{
        column, std::log10(std::fabs(stored)) + static_cast<double>(scale) * std::log10(2.0)};
  };
  // A figure of the computation that is not 0.0 must be a normal double in the units of the
  // data: below, it would keep fewer digits than its model has.
  const auto check = [&found, &take](long column, double stored, int scale) {
    if (!found && stored != 0.0 && !std::isnormal(std::ldexp(stored, scale))) {
      take(column, stored, scale);
    }
  };
  // A mean or a constant that is added to what a record gives only has to be finite: below the
  // smallest normal double, what it loses is below the rounding of any value it is added to.
  const auto checkFinite = [&found, &take](long column, double stored, int scale) {
    if (!found && !std::isfinite(std::ldexp(stored, scale))) take(column, stored, scale);
  };
  if (n_ < 1) return found;
  const int target = scale_[0];
  for (const ZORLIAnovaMember* row : {&anova_.regression, &anova_.residual, &anova_.total}) {
    check(0, row->sumOfSquares, 2 * target);
    check(0, row->meanSquare, 2 * target);
  }
  check(0, anova_.stdError, target);
  check(0, anova_.scaledStdError, target);
  checkFinite(0, equation_->coefficient[0], target);
  check(0, equation_->stdError[0], target);
  for (long i = 1; i < n_; ++i) {
    if (active_[ux(i)] == 0) continue;
    check(i, equation_->coefficient[i], target - scale_[ux(i)]);
    check(i, equation_->stdError[i], target - scale_[ux(i)]);
    checkFinite(i, means_[ux(i)], scale_[ux(i)]);
  }
  return found;
}

void ZORSPRegression::checkValidVariables(const Flags& active, const Flags& valid) const {
  if (ZORMsg::cvTraceLevel() == 0) return;
  for (long i = 0; i < n_; ++i) {
    if (valid[ux(i)] != 0) continue;
    if (active[ux(i)] != 0) {
      statisticsTrace("Variable Index = ", i, " is not valid, but active");
    } else {
      statisticsTrace("Variable Index = ", i, " is not valid");
    }
  }
}

}  // namespace zor
