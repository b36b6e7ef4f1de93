// The trace lines that show the matrices and significances of a regression computation: a
// debugging aid, written only when tracing is on.
#include <string>

#include "anacore/messages/message_service.h"
#include "engines/regression/training/stepwise_regression.h"
#include "engines/regression/training/trace.h"

namespace zor {

void ZORSPRegression::traceVector(const char* name, int n, const double* v) {
  if (ZORMsg::cvTraceLevel() == 0) return;
  std::string line = name;
  for (int i = 0; i < n; ++i) line += " ," + makeTokens(v[i]).front();
  statisticsTrace(line);
}

void ZORSPRegression::traceMatrix(const char* name, int rows, int cols, const Matrix& m) {
  if (ZORMsg::cvTraceLevel() == 0) return;
  for (int r = 0; r < rows; ++r) {
    std::string line = name + makeTokens(r).front();
    for (int c = 0; c < cols; ++c) line += " ," + makeTokens(m[ux(r)][ux(c)]).front();
    statisticsTrace(line);
  }
}

void ZORSPRegression::traceSig(const Flags& active) const {
  if (ZORMsg::cvTraceLevel() == 0) return;
  for (long i = 0; i < n_; ++i) {
    if (active[ux(i)] != 0) statisticsTrace("Sig =", equation_->fSignificance[i], ", Index = ", i);
  }
}

}  // namespace zor
