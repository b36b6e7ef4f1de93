// Imports a document given as a CLOB, for each of the three families: the first byte chooses
// the family and whether an encoding is given. An image that the import stores must open with the
// engine of its algorithm, as the first apply of a statement opens it; one that does not is a
// finding, as a crash is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/model_image.h"
#include "framework/pmml_checks.h"
#include "fuzz/fuzz_input.h"
#include "libraries/engine_entries.h"

namespace {

using namespace zor;

constexpr EngineEntry kEngines[] = {
    entries::kDecisionTree,     entries::kNeuralClassification, entries::kDemographicClustering,
    entries::kNeuralClustering, entries::kRBFPrediction,        entries::kNeuralPrediction,
    entries::kRegression};

[[noreturn]] void storedButUnopenable(std::int16_t algorithm, const char* why) {
  const Message& pending = ZORMsg::getInstance().pending();
  std::fprintf(stderr, "The import stored an image of algorithm %d that %s (message %ld%s%s)\n",
               algorithm, why, pending.number, pending.tokens.empty() ? "" : ": ",
               pending.tokens.empty() ? "" : pending.tokens.front().c_str());
  std::abort();
}

void openStored(const std::vector<std::byte>& bytes) {
  const std::optional<ModelImage> image = ModelImage::check(bytes);
  if (!image) storedButUnopenable(0, "is no model image");
  const std::int16_t algorithm = image->algorithm();
  const EngineEntry* engine = nullptr;
  for (const EngineEntry& entry : kEngines) {
    if (entry.algorithmCodes[0] == algorithm || entry.algorithmCodes[1] == algorithm) {
      engine = &entry;
    }
  }
  if (engine == nullptr) storedButUnopenable(algorithm, "no engine opens");
  const std::span<const std::byte> text = image->textBytes();
  const ZORDMemData model{reinterpret_cast<const char*>(text.data()), text.size(), 0};
  ZORLangContext context;
  context.isImageText = true;
  void* handle = nullptr;
  ZORMsg::getInstance().clearPending();
  const ReturnCode code = engine->open(&model, "", &context, &handle);
  engine->close(handle);
  if (code < 0) storedButUnopenable(algorithm, "its engine cannot open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  constexpr ZORModelType kFamilies[] = {ZORModelType::kClustering, ZORModelType::kClassification,
                                        ZORModelType::kRegression};
  const unsigned choice = input.choice(6);
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1] = "00000";
  char message[SQLUDF_MSGTEXT_LEN + 1] = "";
  ZORCallContext context;
  const ZORMsg::Scope scope(context.messages);
  const std::optional<std::string_view> encoding =
      choice >= 3 ? std::optional<std::string_view>("UTF-8") : std::nullopt;
  const std::optional<std::vector<std::byte>> image = zorCreateHeader(
      {kFamilies[choice % 3], input.rest(), "fuzz", encoding}, {sqlstate, message, "fuzz"});
  if (image) openStored(*image);
  return 0;
}
