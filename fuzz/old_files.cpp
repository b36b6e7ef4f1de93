// Converts an old result file with one engine's converter: the first byte chooses the engine.
#include <cstdint>
#include <fstream>

#include "anacore/messages/message_service.h"
#include "anacore/text/files.h"
#include "engines/demographic/demographic_engine.h"
#include "engines/neural/neural_engines.h"
#include "engines/rbf/rbf_engine.h"
#include "engines/regression/regression_engine.h"
#include "engines/tree/tree_engine.h"
#include "fuzz/fuzz_input.h"

// Runs one converter on arbitrary bytes by way of two temporary files, since a converter takes
// paths and not buffers. The first byte picks it modulo the size of the table: 9 % 7 = 2 reaches
// zorRBFPredConvertV6XML, so reordering kConverters changes what a stored case exercises.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zor;
  constexpr EngineConvert* kConverters[] = {
      zorTreeClassConvertV6XML,     zorLinPolyRegConvertV6XML, zorRBFPredConvertV6XML,
      zorDemogrClusterConvertV6XML, zorNeuralPredConvertV6XML, zorNeuralClassConvertV6XML,
      zorNeuralClusterConvertV6XML,
  };
  fuzz::FuzzInput input(data, size);
  EngineConvert* convert = kConverters[input.choice(std::size(kConverters))];
  std::optional<TemporaryFile> in = ZORUFile::newTempFileName("fuzz");
  std::optional<TemporaryFile> out = ZORUFile::newTempFileName("fuzz");
  if (!in || !out) return 0;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before convert is given its path.
  std::ofstream(in->path(), std::ios::binary) << input.rest();
  ZORMsg messages;
  const ZORMsg::Scope scope(messages);
  convert(in->path().c_str(), out->path().c_str());
  return 0;
}
