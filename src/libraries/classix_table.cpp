// The engines of libclassix, for classification: decision trees and neural networks.
#include "framework/engine_table.h"
#include "framework/messages.h"

namespace zor {

const LibraryTable& libraryTable() {
  static constexpr LibraryTable kTable{{}, {}, framework::msg::kNotClassificationModel};
  return kTable;
}

}  // namespace zor
