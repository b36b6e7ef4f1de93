// The radial function of every region, and the gate through which the engine's classes trace.
#pragma once

#include <cmath>
#include <string_view>

#include "anacore/messages/message_service.h"

namespace zor {

// exp(-d / n) for a normalised squared distance d over n dimensions that carry a value. Far out,
// where the exponent is below -307, it is exactly 0.0.
inline double gaussian(double d, long n) {
  const double t = -d / static_cast<double>(n);
  return t < -307.0 ? 0.0 : std::exp(t);
}

// Traces the message when `level` is at most `threshold`, the model's trace threshold. The entry
// itself goes out at trace level 0, so whenever tracing is on.
template <typename... Texts>
void ZORHRTrace(long level, ZOR_Component component, long msgNo, long threshold,
                const Texts&... texts) {
  static_assert(sizeof...(Texts) <= 6, "a message has at most six texts");
  if (level > threshold || ZORMsg::cvTraceLevel() == 0) return;
  ZORMsg::getInstance().itrace(component, 0, msgNo, makeTokens(texts...));
}

}  // namespace zor
