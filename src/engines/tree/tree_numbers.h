// How the tree code reads the numbers of its documents and files: a text is a number whole or it
// is none, and each number must lie in the range of what it counts or measures.
#pragma once

#include <optional>
#include <string_view>

namespace zor::tree {

// A whole number written in digits alone, led by a minus sign where it lies below 0. Nothing for
// any other text, "+5", "1e3" and one beyond 64 bits among them.
std::optional<long long> wholeNumberOf(std::string_view text);

// A threshold or predicted value as the tree keeps it: a finite number that a float holds, rounded
// to the nearest float. Nothing for any other text, "nan", "inf" and "1e39" among them.
std::optional<float> treeFloat(std::string_view text);

// The most records that a class may count at a node: the largest whole number up to which a double
// counts one by one, so that the counts of all the leaves that a record reaches add up exactly.
inline constexpr double kMostRecordCount = 9007199254740992.0;

// A count of records: a number from 0 to kMostRecordCount, "1e3" and "2.5" included. Nothing for
// any other text.
std::optional<double> recordCountOf(std::string_view text);

}  // namespace zor::tree
