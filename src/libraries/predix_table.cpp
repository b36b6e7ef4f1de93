// The engines of libpredix, for value prediction: RBF, neural networks, linear and polynomial
// regression.
#include "framework/engine_table.h"
#include "framework/messages.h"

namespace zor {

const LibraryTable& libraryTable() {
  static constexpr LibraryTable kTable{{}, {}, framework::msg::kNotPredictionModel};
  return kTable;
}

}  // namespace zor
