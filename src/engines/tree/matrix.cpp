/*
 * Does the arithmetic, the printing and the integer sums of a matrix of doubles. Elements are
 * reached through val, which checks both indexes, so a bad index ends the run instead of reading
 * outside the storage. The four sums share truncated, which turns each element into an int before
 * it is added.
 */
#include "engines/tree/matrix.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <ostream>

namespace zor::tree {
namespace {

// A number as printf's "%f" writes it.
std::string_view sixDecimals(double value, std::array<char, 400>& text) {
  // 400 characters hold the longest double, 309 digits before the point. The view returned points
  // into the caller's buffer and lasts until that is written again.
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 6).ptr;
  return {text.data(), static_cast<std::size_t>(end - text.data())};
}

// An element truncated towards zero; values beyond an int, and those that are not numbers, are the
// lowest int, as the processor's conversion gives them.
int truncated(double value) {
  // The bounds are exclusive because the fraction is dropped: 2147483647.9 still fits as
  // 2147483647. The negated test also catches NaN, for which every comparison is false.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return -2147483647 - 1;
  return static_cast<int>(value);
}

}  // namespace

std::unique_ptr<Matrix> Matrix::Multiply(const Matrix& a, const Matrix& b, std::ostream& out) {
  if (a.cols_ != b.rows_) {
    out << "Error: cols of multiplicand (" << a.cols_ << ") != rows of multiplier (" << b.rows_
        << ")";
    return nullptr;
  }
  // With no columns in a, the inner sum is empty and the product is all zeros.
  auto product = std::make_unique<Matrix>(a.rows_, b.cols_);
  for (int i = 0; i < a.rows_; ++i) {
    for (int j = 0; j < b.cols_; ++j) {
      double sum = 0.0;
      for (int k = 0; k < a.cols_; ++k) sum += a.val(i, k) * b.val(k, j);
      product->val(i, j) = sum;
    }
  }
  return product;
}

double Matrix::rowMultiply(std::span<const float> values, int row, std::ostream& out) const {
  if (row < 0 || row >= rows_) {
    out << "ERROR: in rowMultiply, row (" << row << ") not in bounds (1," << rows_ << ")\n";
    return 0.0;
  }
  double sum = 0.0;
  // Stops at the shorter of the two: surplus values are ignored, and columns without a value add
  // nothing.
  for (int j = 0; j < cols_ && j < static_cast<int>(values.size()); ++j) {
    sum += val(row, j) * static_cast<double>(values[j]);
  }
  return sum;
}

void Matrix::print(std::string_view name, std::ostream& out) const {
  out << "matrix " << name << " size - " << rows_ << " rows, " << cols_ << " columns\n"
      << "    values:\n";
  std::array<char, 400> text{};
  for (int i = 0; i < rows_; ++i) {
    out << "        row " << i + 1 << ' ';
    for (int j = 0; j < cols_; ++j) out << ' ' << sixDecimals(val(i, j), text);
    out << '\n';
  }
}

int Matrix::scale(bool scaling, std::span<const double> factors) {
  if (!scaling) return 0;
  for (int i = 0; i < rows_; ++i) {
    // Columns past the last factor keep their elements.
    for (int j = 0; j < cols_ && j < static_cast<int>(factors.size()); ++j) val(i, j) /= factors[j];
  }
  return 0;
}

// The sums wrap around as 32-bit sums do.
int Matrix::columnSum(int col) const {
  // Added up in 64 bits and cut to the low 32 at the end, so 2147483647 + 1 comes out as
  // -2147483648 without signed overflow.
  std::int64_t sum = 0;
  for (int i = 0; i < rows_; ++i) sum += truncated(val(i, col));
  return static_cast<int>(static_cast<std::uint32_t>(sum));
}

int Matrix::rowSum(int row) const {
  std::int64_t sum = 0;
  for (int j = 0; j < cols_; ++j) sum += truncated(val(row, j));
  return static_cast<int>(static_cast<std::uint32_t>(sum));
}

int Matrix::matrixSum() const {
  std::int64_t sum = 0;
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) sum += truncated(val(i, j));
  }
  return static_cast<int>(static_cast<std::uint32_t>(sum));
}

// Rows (5, 1.9) and (2.9, 7) give 1 + 2 = 3, as each element loses its fraction first. The matrix
// need not be square: only elements with equal indexes are left out.
int Matrix::nonDiagonalSum() const {
  std::int64_t sum = 0;
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) {
      if (i != j) sum += truncated(val(i, j));
    }
  }
  return static_cast<int>(static_cast<std::uint32_t>(sum));
}

}  // namespace zor::tree
