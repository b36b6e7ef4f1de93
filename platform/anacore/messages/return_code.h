// The codes with which operations report their outcome. They double as message severities.
#pragma once

namespace zor {

using ReturnCode = short;

inline constexpr ReturnCode kDone = 0;
inline constexpr ReturnCode kInformation = 0;
inline constexpr ReturnCode kWarning = 1;
inline constexpr ReturnCode kError = -2;
inline constexpr ReturnCode kSevereError = -3;

// The outcome of two steps together: an error outweighs a warning, a warning outweighs success.
constexpr ReturnCode mergeCodes(ReturnCode first, ReturnCode second) {
  if (first == kDone) return second;
  if (second == kDone) return first;
  if (first == kWarning) return second;
  if (second == kWarning) return first;
  return first < second ? first : second;
}

}  // namespace zor
