// The calling pattern of ICU's conversion functions. Private to this folder.
#pragma once

#include <unicode/utypes.h>

#include <cstdint>
#include <limits>
#include <new>

#include "anacore/text/converter.h"

namespace zor {

// Runs `convert(target, capacity, source, length, &status)`, which returns the length it needs,
// and runs it once more when the first guess at that length was short.
template <typename Target, typename Source, typename Convert>
Target convertWithIcu(Source source, Convert convert) {
  if (source.size() > Converter::kLongestText) throw std::bad_alloc();
  Target target(source.size(), 0);
  UErrorCode status = U_BUFFER_OVERFLOW_ERROR;
  while (status == U_BUFFER_OVERFLOW_ERROR && !source.empty()) {
    status = U_ZERO_ERROR;
    target.resize(convert(target.data(), static_cast<std::int32_t>(target.size()), source.data(),
                          static_cast<std::int32_t>(source.size()), &status));
  }
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  return target;
}

}  // namespace zor
