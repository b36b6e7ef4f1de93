// The four ways of choosing a regression's terms. Each trial sweeps a term in, computes the ANOVA
// and sweeps it out again; the chosen model is left swept in.
#include <algorithm>
#include <set>

#include "anacore/messages/message_service.h"
#include "engines/regression/messages.h"
#include "engines/regression/training/stepwise_regression.h"
#include "engines/regression/training/trace.h"

namespace zor {
namespace {

constexpr double kEnough = 0.999;         // R squared beyond which nothing more is added.
constexpr double kNotSignificant = 0.95;  // Significance beyond which a term is not kept.
// Trace levels above which the selection shows each trial.
constexpr long kDetailTraceLevel = 9;
constexpr long kListTraceLevel = 8;

}  // namespace

ReturnCode ZORSPRegression::calculateRegression(int method, double enterLevel, double removeLevel) {
  using regression::msg::kRSquaredQuality;
  ZORMsg::updateStatusQuality(kRSquaredQuality, 0.0);
  calculateGroupMembers(active_, valid_);
  ReturnCode code = kError;
  switch (static_cast<ZORRegressionMethod>(method)) {
    case ZORRegressionMethod::kRSquared:
      code = rSquaredRegression(1, active_, valid_);
      break;
    case ZORRegressionMethod::kAdjustedRSquared:
      ZORMsg::updateStatusMessage(degree_ > 1 ? regression::msg::kPolynomialAdjustedPhase
                                              : regression::msg::kLinearAdjustedPhase);
      code = rSquaredRegression(0, active_, valid_);
      break;
    case ZORRegressionMethod::kStepwise:
      ZORMsg::updateStatusMessage(degree_ > 1 ? regression::msg::kPolynomialStepwisePhase
                                              : regression::msg::kLinearStepwisePhase);
      code = stepWiseRegression(enterLevel, removeLevel, active_, valid_);
      break;
    case ZORRegressionMethod::kFull:
      code = fullRegression(active_, valid_);
      break;
  }
  ZORMsg::updateStatusQuality(kRSquaredQuality, anova_.squaredCor);
  checkValidVariables(active_, valid_);
  return code;
}

// Of the indicator columns of one input, all but one take part: with a constant they would
// otherwise say the same thing twice. The one left out is the one least significant alone. A
// group that has already lost a member, because it was not valid or could not be evaluated, keeps
// all the others: an input of two values would vanish otherwise.
void ZORSPRegression::calculateGroupMembers(Flags& active, const Flags& valid) {
  saveCorMatrix();
  for (long i = 0; i < n_;) {
    long from = 0, to = 0;
    if (isGroupMember(i, from, to) == 0) {
      ++i;
      continue;
    }
    long best = from;
    double bestSig = 0.0;
    bool anyOut = false;
    for (long c = from; c < to; ++c) {
      if (valid[ux(c)] == 0) {
        groupUsed_[ux(c)] = 0;
        anyOut = true;
        continue;
      }
      partial(c);
      active[ux(c)] = 1;
      if (trialAnova(active) == kDone) {
        statisticsTraceAbove(kDetailTraceLevel, "Sig = ", equation_->fSignificance[c],
                             " Group index = ", c);
        if (equation_->fSignificance[c] > bestSig) {
          bestSig = equation_->fSignificance[c];
          best = c;
        }
      } else {
        statisticsTraceAbove(kDetailTraceLevel, "No sig for Group index = ", c);
        groupUsed_[ux(c)] = 0;
        anyOut = true;
      }
      partial(c);
      active[ux(c)] = 0;
    }
    if (!anyOut) groupUsed_[ux(best)] = 0;
    i = to;
  }
  restoreCorMatrix();
}

// Tries each term or group not in the model alone with the model: take(column, significance,
// R squared) for each whose ANOVA can be computed.
template <typename Take>
void ZORSPRegression::tryCandidates(Flags& active, const Flags& valid, Take take) {
  saveCorMatrix();
  for (long i = 1; i < n_;) {
    long next = i + 1;
    if (isActiveVariable(i, active, next) != 0) {
      i = next;
      continue;
    }
    if (activateVariable(i, active, valid, next) == 0) {
      ++i;
      continue;
    }
    if (trialAnova(active) == kDone) take(i, getGroupSignificance(i), anova_.squaredCor);
    deactivateVariable(i, active, valid);
    i = next;
  }
  restoreCorMatrix();
}

namespace {

// A candidate and the rule by which one is better than another: smaller significance, and on
// equal significance the larger R squared.
struct Candidate {
  long index = 0;
  double sig = 1.0;
  double squaredCor = 0.0;
  bool isBetterThan(const Candidate& other) const {
    return sig < other.sig || (sig == other.sig && squaredCor > other.squaredCor);
  }
};

}  // namespace

ReturnCode ZORSPRegression::getMostImportantVariable(Flags& active, const Flags& valid, long& index,
                                                     double& sig) {
  Candidate best;
  tryCandidates(active, valid, [&best](long i, double g, double squaredCor) {
    if (const Candidate c{i, g, squaredCor}; c.isBetterThan(best)) best = c;
  });
  index = best.index;
  sig = best.sig;
  return kDone;
}

ReturnCode ZORSPRegression::getMostImportantVariable(Flags& active, const Flags& valid, long& index,
                                                     double& sig, long& index2, double& sig2) {
  Candidate best, second;
  tryCandidates(active, valid, [&best, &second](long i, double g, double squaredCor) {
    const Candidate c{i, g, squaredCor};
    if (c.isBetterThan(best)) {
      second = best;
      best = c;
    } else if (c.isBetterThan(second)) {
      second = c;
    }
  });
  index = best.index;
  sig = best.sig;
  index2 = second.index;
  sig2 = second.sig;
  return kDone;
}

void ZORSPRegression::getSortedMostImportantVariables(long from, long to, Flags& active,
                                                      const Flags& valid, std::vector<double>& sig,
                                                      std::vector<double>& squaredCor,
                                                      std::vector<int>& index) {
  if (from == 0) from = 1;
  saveCorMatrix();
  sig.assign(ux(n_), 1.0);
  squaredCor.assign(ux(n_), 0.0);
  index.assign(ux(n_), 0);
  long count = 1;
  for (long k = from; k < to;) {
    long next = k + 1;
    if (active[ux(k)] != 0) {
      ++k;
      continue;
    }
    if (activateVariable(k, active, valid, next) == 0) {
      ++k;
      continue;
    }
    if (trialAnova(active) == kDone) {
      const double g = getGroupSignificance(k);
      const double s = anova_.squaredCor;
      if (s == 0.0) statisticsTrace("cor = 0  for ", k, " Sig =", g);
      long m = 0;
      while (m < count && (g > sig[ux(m)] || (g == sig[ux(m)] && s < squaredCor[ux(m)]))) ++m;
      if (m < n_) {
        for (long q = n_ - 1; q > m; --q) {
          sig[ux(q)] = sig[ux(q - 1)];
          squaredCor[ux(q)] = squaredCor[ux(q - 1)];
          index[ux(q)] = index[ux(q - 1)];
        }
        sig[ux(m)] = g;
        squaredCor[ux(m)] = s;
        index[ux(m)] = static_cast<int>(k);
        ++count;
      }
    }
    deactivateVariable(k, active, valid);
    k = next;
  }
  if (ZORMsg::cvTraceLevel() > kListTraceLevel) {
    for (long m = 0; m < n_; ++m) {
      statisticsTrace("Sorted cor= ", squaredCor[ux(m)], " , sig =", sig[ux(m)], " , ",
                      index[ux(m)]);
    }
  }
  restoreCorMatrix();
}

void ZORSPRegression::getLeastImportantVariable(const Flags& active, long& index,
                                                double& sig) const {
  sig = -1.0;
  index = 0;
  for (long i = 1; i < n_; ++i) {
    if (active[ux(i)] != 0 && equation_->fSignificance[i] > sig) {
      sig = equation_->fSignificance[i];
      index = i;
    }
  }
  if (sig == -1.0) {
    statisticsTrace("No active variable available");
    sig = 1.0;
  }
}

ReturnCode ZORSPRegression::rSquaredRegression(int useSquaredCor, Flags& active,
                                               const Flags& valid) {
  std::vector<double> sig, squaredCor;
  std::vector<int> index;
  getSortedMostImportantVariables(0, n_, active, valid, sig, squaredCor, index);
  double best = 0.0;
  anova_.adjustedSquaredCor = 0.0;
  anova_.squaredCor = 0.0;
  for (long p = 0; p < n_; ++p) {
    const long k = index[ux(p)];
    if (sig[ux(p)] == 1.0 || anova_.squaredCor > kEnough || active[ux(k)] != 0 ||
        activateVariable(k, active, valid) == 0) {
      continue;
    }
    const bool computed = trialAnova(active) == kDone;
    const double c = useSquaredCor != 0 ? anova_.squaredCor : anova_.adjustedSquaredCor;
    const double g = getGroupSignificance(k);
    if (computed && c > best && g <= kNotSignificant) {
      best = c;
      ZORMsg::updateStatusQuality(regression::msg::kRSquaredQuality, anova_.squaredCor);
      statisticsTraceAbove(kListTraceLevel, "Adding(", k, ")");
      statisticsTraceAbove(kListTraceLevel, "          R square:", anova_.squaredCor);
      statisticsTraceAbove(kListTraceLevel, " Adjusted R square:", anova_.adjustedSquaredCor);
      continue;
    }
    statisticsTraceAbove(kListTraceLevel, "Can not add Variable(", k, ")");
    if (!computed) {
      statisticsTraceAbove(kListTraceLevel, " because can not calculate ANOVA");
    } else {
      if (g > kNotSignificant) statisticsTraceAbove(kListTraceLevel, " because of SIG(", g, ")");
      if (c < best) statisticsTraceAbove(kListTraceLevel, " because of COR(", c, ")");
    }
    deactivateVariable(k, active, valid_);
    trialAnova(active);
  }
  while (true) {
    long r = 0;
    double s = 0.0;
    getLeastImportantVariable(active, r, s);
    if (r == 0 || s <= kNotSignificant) break;
    deactivateVariable(r, active, valid_);
    statisticsTraceAbove(kListTraceLevel, "Remove ", r, " sig =", s);
    if (trialAnova(active) != kDone) {
      activateVariable(r, active, valid_);
      trialAnova(active);
      break;
    }
  }
  if (ZORMsg::cvTraceLevel() > kListTraceLevel) traceSig(active);
  return kDone;
}

// Whether two columns are the same term: the same column, or members of one group. A group enters
// through its first column and may leave through any member.
bool ZORSPRegression::isSameTerm(long a, long b) const {
  if (a == b) return true;
  long fromA = 0, toA = 0, fromB = 0, toB = 0;
  return isGroupMember(a, fromA, toA) != 0 && isGroupMember(b, fromB, toB) != 0 && fromA == fromB;
}

// Besides the stop rules of a term that leaves as soon as it entered, a model met before at the
// end of an iteration ends the selection: from there the same steps would only come round again.
ReturnCode ZORSPRegression::stepWiseRegression(double enterLevel, double removeLevel, Flags& active,
                                               const Flags& valid) {
  long lastAdded = -1;
  long removals = 0;
  bool goOn = true;
  std::set<Flags> models{active};
  while (goOn) {
    const long prevAdded = removals == 0 ? lastAdded : -1;
    removals = 0;
    long index = 0;
    double sig = 1.0;
    getMostImportantVariable(active, valid, index, sig);
    lastAdded = index;
    if (sig < enterLevel) {
      statisticsTrace("ADD -> ", index, " ", sig);
      if (activateVariable(index, active, valid) != 0) {
        if (const ReturnCode code = calcAnova(active); code != kDone) {
          statisticsTrace("Error: can not calculate final Anova");
          return code;
        }
      }
      ZORMsg::updateStatusQuality(regression::msg::kRSquaredQuality, anova_.squaredCor);
      if (anova_.squaredCor > kEnough) {
        statisticsTrace("End stepwise because cor >", anova_.squaredCor);
        goOn = false;
      }
    } else {
      statisticsTrace("most import variable ", index, " Sig:", sig);
      statisticsTrace("END Stepwise");
      if (trialAnova(active) != kDone) statisticsTrace("Error CalcAnova");
      goOn = false;
    }
    while (true) {
      long r = 0;
      double s = 0.0;
      getLeastImportantVariable(active, r, s);
      if (r == 0 || s <= removeLevel) break;
      statisticsTrace("REMOVE <- ", r, " ", s);
      deactivateVariable(r, active, valid);
      trialAnova(active);
      ++removals;
      if (isSameTerm(r, lastAdded)) goOn = false;
      if (removals > 1 && isSameTerm(r, prevAdded)) goOn = false;
    }
    if (goOn && !models.insert(active).second) {
      statisticsTrace("END Stepwise, the model was met before");
      goOn = false;
    }
  }
  return kDone;
}

ReturnCode ZORSPRegression::fullRegression(Flags& active, const Flags& valid) {
  for (long i = 1; i < n_;) {
    long next = i + 1;
    i = activateVariable(i, active, valid, next) != 0 ? next : i + 1;
  }
  return calcAnova(active);
}

}  // namespace zor
