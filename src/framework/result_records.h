// What an engine answers for one record. The engine owns the record and refills it with every
// fetch; the framework writes the values that are present as the result text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zor {

struct ZORModelPredictedValue {
  std::optional<double> predictedValue;
  std::optional<double> lowerQuantileLabel;
  std::optional<double> upperQuantileLabel;
  std::optional<std::int32_t> regionId;
};

struct ZORModelPredictedClass {
  std::optional<std::string_view> classLabel;  // Borrowed from the engine's model.
  std::optional<double> confidence;
};

struct ZORModelAssignedCluster {
  std::optional<std::int32_t> clusId1;
  std::optional<double> score1;
  std::optional<std::int32_t> clusId2;
  std::optional<double> score2;
  std::optional<double> conf;
};

}  // namespace zor
