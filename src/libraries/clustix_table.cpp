// The engines of libclustix, for clustering: demographic clustering and Kohonen maps.
#include "framework/engine_table.h"
#include "framework/messages.h"

namespace zor {

const LibraryTable& libraryTable() {
  static constexpr LibraryTable kTable{{}, {}, framework::msg::kNotClusteringModel};
  return kTable;
}

}  // namespace zor
