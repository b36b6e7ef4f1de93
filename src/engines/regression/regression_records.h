// The records that carry a regression's results from the computation to the writers: the
// coefficient table (one entry per model column, entry 0 the constant) and the analysis of
// variance with its three rows. Plain values, owned by whoever holds them.
#pragma once

#include "engines/regression/statistics_containers.h"

namespace zor {

struct ZORLIAnovaMember {
  long dOF = 0;
  double sumOfSquares = 0.0;
  double meanSquare = 0.0;
  double fValue = 0.0;
  double significance = 0.0;

  void reset() { *this = ZORLIAnovaMember(); }
};

struct ZORLIAnova {
  double multipleCor = 0.0;
  double adjustedSquaredCor = 0.0;
  double squaredCor = 0.0;
  double stdError = 0.0;
  double scaledStdError = 0.0;
  ZORLIAnovaMember regression;
  ZORLIAnovaMember residual;
  ZORLIAnovaMember total;
};

struct ZORLIEquation {
  explicit ZORLIEquation(long n)
      : coefficient(n),
        stdError(n),
        beta(n),
        tValue(n),
        tSignificance(n),
        fValue(n),
        fSignificance(n) {}

  ZORStRVector coefficient;
  ZORStRVector stdError;
  ZORStRVector beta;
  ZORStRVector tValue;
  ZORStRVector tSignificance;  // The same as fSignificance.
  ZORStRVector fValue;         // The square of the t value.
  ZORStRVector fSignificance;  // 1 - P(F <= fValue) with 1 and the residual degrees of freedom.
};

}  // namespace zor
