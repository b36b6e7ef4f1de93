// A mutation for the fuzz targets that read models and records: it sets one number of the input to
// a value that no weight, statistic or input may hold unchecked, or to one at the edge of what a
// double holds. Changes of single bytes seldom turn a whole number of a document into "nan" or
// "1e308", which is what the targets' checks of the scores look for; half of the mutations are
// libFuzzer's own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

constexpr std::array<std::string_view, 10> kEdgeNumbers = {
    "nan", "inf", "-inf", "1e308", "-1e308", "1e-308", "-1", "0", "abc", "1e300"};

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

bool inNumber(std::uint8_t byte) {
  return isDigit(byte) || byte == '.' || byte == '-' || byte == '+' || byte == 'e' || byte == 'E';
}

// Replaces the number at or after `from` with `value`; 0 when there is none or no room.
std::size_t replaceNumber(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                          std::size_t from, std::string_view value) {
  std::size_t start = from;
  while (start < size && !isDigit(data[start])) ++start;
  if (start == size) return 0;
  while (start > 0 && (isDigit(data[start - 1]) || data[start - 1] == '.' ||
                       data[start - 1] == '-' || data[start - 1] == '+')) {
    --start;
  }
  std::size_t end = start;
  while (end < size && inNumber(data[end])) ++end;
  const std::size_t newSize = size - (end - start) + value.size();
  if (newSize > maxSize) return 0;
  std::memmove(data + start + value.size(), data + end, size - end);
  std::memcpy(data + start, value.data(), value.size());
  return newSize;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  if (size > 0 && seed % 2 == 0) {
    const std::string_view value = kEdgeNumbers[(seed / 2) % kEdgeNumbers.size()];
    const std::size_t from = (seed / 2 / kEdgeNumbers.size()) % size;
    if (const std::size_t mutated = replaceNumber(data, size, maxSize, from, value)) {
      return mutated;
    }
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}
