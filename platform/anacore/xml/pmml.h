// The pieces that the PMML documents of all model kinds have in common.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "anacore/xml/dom_node.h"
#include "anacore/xml/markup_writer.h"

namespace zor {

inline constexpr std::string_view kPmmlVersion = "1.1";
inline constexpr std::string_view kApplicationName = "Tarn Quillon Scoring";
inline constexpr std::string_view kApplicationVersion = "7.1";

// The text of a header's copyright attribute: the build setting ZOR_COPYRIGHT_NOTICE.
std::string_view copyrightNotice();

// Writes an Array element of numbers.
void writeArray(ZORUXMLostream& xml, std::span<const double> values);
void writeArray(ZORUXMLostream& xml, std::span<const long> values);

// The numbers of an Array element. Nothing when the element is null, holds something else or
// disagrees with its own count.
std::optional<std::vector<double>> readRealArray(DOM_Element array);
std::optional<std::vector<long>> readIntegerArray(DOM_Element array);

}  // namespace zor
