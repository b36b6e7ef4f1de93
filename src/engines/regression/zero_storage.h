// Zero-filled vectors and matrices for the statistics code.
//
// Each function hands out storage whose every element is zero, or null when the storage is
// exhausted; it raises no message, so that each caller reports the failure in its own terms. The
// storage is owned by what is returned. Nothing here keeps state; any thread may call it.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

namespace zor {

template <typename T>
using ZeroVector = std::unique_ptr<T[]>;

// count pointers, each to a row (or column, as the caller sees it) of doubles.
using ZeroMatrix = std::unique_ptr<ZeroVector<double>[]>;

// count elements of T, all zero; null on failure or for a negative count.
template <typename T>
ZeroVector<T> grabvec(long count) {
  if (count < 0) return nullptr;
  return ZeroVector<T>(new (std::nothrow) T[static_cast<std::size_t>(count)]());
}

template <typename T>
ZeroVector<T> hgrabvec(long count) {
  return grabvec<T>(count);
}

inline ZeroVector<std::int32_t> igrabvec(long count) { return grabvec<std::int32_t>(count); }
inline ZeroVector<double> rgrabvec(long count) { return grabvec<double>(count); }

// Null is ignored.
template <typename T>
void freevec(ZeroVector<T>& vector) {
  vector.reset();
}

template <typename T>
void hfreevec(ZeroVector<T>& vector) {
  vector.reset();
}

// count1 rows of count2 zero doubles; null when any of them cannot be had. With count1 below 1,
// the empty vector of rows.
ZeroMatrix grabmat(long count1, long count2);

// Frees the rows that are left (null rows are skipped), then the vector of rows.
void freemat(ZeroMatrix& matrix, long count1);

}  // namespace zor
