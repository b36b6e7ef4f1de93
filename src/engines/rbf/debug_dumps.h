// Aids for looking at the engine's data from a debugger: each dump writes what a pointer shows to
// standard output and flushes it. Nothing in the system calls them. The numeric dumps always show
// 20 elements, five to a block, so the pointer must reach that far. They set the stream's field
// width to 12 and its show-point flag, as they always have. Not for use across threads.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace zor {

class ZORRBFTree;

// Indices, then the values in hexadecimal and in decimal.
void showIntArray(const int* values);
// Indices, then the values with six decimals.
void showFloatArray(const float* values);
void showDoubleArray(const double* values);
// The number of texts, the list's capacity, then one line per text.
void showStringArray(const std::vector<std::string>* texts);
// The tree's own picture between two banners.
void showRBFTree(const ZORRBFTree* tree);

// The value as "%d" (or "%.3f") in the buffer, cut to fit it; returns the buffer's start.
char* convItoStr(long value, std::span<char> buffer);
char* convFtoStr(double value, std::span<char> buffer);

}  // namespace zor
