// The library table of a fuzz program that opens models of every kind.
#include "fuzz/every_engine.h"

#include "framework/engine_table.h"
#include "framework/messages.h"

namespace zor {

const LibraryTable& libraryTable() {
  static constexpr LibraryTable kTable{fuzz::kEveryEngine, {}, framework::msg::kNotPredictionModel};
  return kTable;
}

}  // namespace zor
