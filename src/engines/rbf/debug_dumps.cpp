/*
 * Writes arrays, text lists and a tree to std::cout, and puts single numbers as text into a
 * caller's buffer. The numeric dumps share one path: an opening banner, then four blocks of five
 * elements that `line` writes through a formatting callback, then a closing banner and a flush.
 * Pointers are used unchecked, so they must not be null.
 */
#include "engines/rbf/debug_dumps.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <string>

#include "engines/rbf/rbf_tree.h"

namespace zor {
namespace {

constexpr long kElements = 20;
constexpr long kBlock = 5;
const std::string kStars(78, '*');

// Holds 63 characters and the terminator; longer text is cut. 1e100 in "%12.6f" takes 108
// characters, so only its first 63 digits show.
template <typename... Values>
std::string format(const char* form, Values... values) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), form, values...);
  return text.data();
}

// The show-point flag stays set on std::cout after the dump.
void openNumericDump() {
  std::cout.width(12);
  std::cout.setf(std::ios::showpoint);
  std::cout << "\n" + kStars + "\n\n";
}

void closeNumericDump() {
  std::cout << kStars + "\n";
  std::cout.flush();
}

// One line of the elements [first, last), each written by `write` and separated by tabs.
template <typename Write>
void line(long first, long last, Write write) {
  std::string text;
  for (long i = first; i < last; ++i) {
    if (i > first) text += '\t';
    text += write(i);
  }
  std::cout << text << '\n';
}

template <typename Value>
void showReals(const Value* values) {
  openNumericDump();
  for (long first = 0; first < kElements; first += kBlock) {
    const long last = first + kBlock;
    line(first, last, [](long i) { return format("%12ld", i); });
    line(first, last, [values](long i) { return format("%12.6f", double(values[i])); });
    std::cout << '\n';
  }
  closeNumericDump();
}

}  // namespace

void showIntArray(const int* values) {
  openNumericDump();
  for (long first = 0; first < kElements; first += kBlock) {
    const long last = first + kBlock;
    line(first, last, [](long i) { return format("%12ld", i); });
    line(first, last, [values](long i) {
      // Made as text first and then padded, so that 0x stays next to its digits: 255 shows as
      // eight blanks and 0xff.
      return format("%12s", format("0x%x", static_cast<unsigned>(values[i])).c_str());
    });
    line(first, last, [values](long i) { return format("%12d", values[i]); });
    std::cout << '\n';
  }
  closeNumericDump();
}

void showFloatArray(const float* values) { showReals(values); }

void showDoubleArray(const double* values) { showReals(values); }

void showStringArray(const std::vector<std::string>* texts) {
  std::cout << "\n" + kStars + "\n";
  std::cout << "\n\tNumber of Elements :\t\t" << texts->size();
  std::cout << "\n\tSize of Array :\t\t\t" << texts->capacity() << "\n\n";
  for (std::size_t i = 0; i < texts->size(); ++i) {
    std::cout << '\t' << i << " : " << (*texts)[i] << '\n';
  }
  std::cout << "\n" + kStars + "\n";
  std::cout.flush();
}

void showRBFTree(const ZORRBFTree* tree) {
  std::cout << "\n" + kStars + "\n";
  tree->printTreeOnScreen();
  std::cout << "\n" + kStars + "\n";
  std::cout.flush();
}

// At most size - 1 characters and a terminator are written: 1234 in a buffer of 3 gives "12".
char* convItoStr(long value, std::span<char> buffer) {
  std::snprintf(buffer.data(), buffer.size(), "%ld", value);
  return buffer.data();
}

char* convFtoStr(double value, std::span<char> buffer) {
  std::snprintf(buffer.data(), buffer.size(), "%.3f", value);
  return buffer.data();
}

}  // namespace zor
