// What a scoring library knows of its engines: which algorithm codes each opens, how its result
// record becomes the result text, and which old result files it converts. The framework reaches
// the engines only through the table of the library that it is built into (libraryTable()).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "anacore/results/result_kind.h"
#include "framework/engine.h"
#include "framework/result_text.h"

namespace zor {

// The engine that a statement has opened; it also picks the handle slot of the scratchpad.
enum class ZOREngineKind : std::int32_t {
  kNone = 0,
  kDemographicClustering = 1,
  kNeuralClustering = 2,
  kDecisionTree = 4,
  kNeuralClassification = 5,
  kRBFPrediction = 7,
  kNeuralPrediction = 8,
  kRegression = 9,
  kWithoutEngine = 10,  // The model's algorithm belongs to another library.
};
inline constexpr std::size_t kEngineKinds = 11;

// A fetch whose result record is written as the result text.
using SerializingFetch = ReturnCode(void* handle, const char* record, std::string& resultText);

struct EngineEntry {
  std::array<std::int16_t, 2> algorithmCodes;  // The second may repeat the first.
  ZOREngineKind kind;
  EngineOpen* open;
  SerializingFetch* fetch;
  EngineClose* close;
};

struct ConverterEntry {
  ZORV6ResultKind kind;
  EngineConvert* convert;
};

struct LibraryTable {
  std::span<const EngineEntry> engines;
  std::span<const ConverterEntry> converters;
  // The message for a model or old result file of another library's kind.
  long wrongKindMessage;
};

// Defined by each library.
const LibraryTable& libraryTable();

// Writes a result record in the way its type calls for.
inline void serializeResult(std::string& text, const ZORModelPredictedValue& record) {
  zorModelPredictedValueSerializeInto(text, record);
}
inline void serializeResult(std::string& text, const ZORModelPredictedClass& record) {
  zorModelPredictedClassSerializeInto(text, record);
}
inline void serializeResult(std::string& text, const ZORModelAssignedCluster& record) {
  zorModelAssignedClusterSerializeInto(text, record);
}

// The fetch of an engine whose result records are of type Result. The text is left alone when the
// engine fails; the dispatch does not use it then.
template <typename Result, EngineFetch<Result>* fetch>
ReturnCode serializingFetch(void* handle, const char* record, std::string& resultText) {
  Result* result = nullptr;
  const ReturnCode code = fetch(handle, record, &result);
  if (code >= 0 && result != nullptr) serializeResult(resultText, *result);
  if (code >= 0 && result == nullptr) resultText.clear();
  return code;
}

}  // namespace zor
