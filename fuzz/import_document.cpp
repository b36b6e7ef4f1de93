// Imports a document given as a CLOB value, as the host hands it over, for each of the three
// families: the first byte chooses the family. An image that the import stores must open with the
// engine of its algorithm, opened here directly as the first apply of a statement opens it; one
// that does not is a finding, as a crash is.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/import_driver.h"
#include "framework/model_image.h"
#include "fuzz/every_engine.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/lob.h"

namespace zor {
namespace {

[[noreturn]] void storedButUnopenable(std::int16_t algorithm, const char* why) {
  const Message& pending = ZORMsg::getInstance().pending();
  std::fprintf(stderr, "The import stored an image of algorithm %d that %s (message %ld%s%s)\n",
               algorithm, why, pending.number, pending.tokens.empty() ? "" : ": ",
               pending.tokens.empty() ? "" : pending.tokens.front().c_str());
  std::abort();
}

void openStored(std::span<const std::byte> bytes) {
  const std::optional<ModelImage> image = ModelImage::check(bytes);
  if (!image) storedButUnopenable(0, "is no model image");
  const std::int16_t algorithm = image->algorithm();
  const EngineEntry* engine = nullptr;
  for (const EngineEntry& entry : fuzz::kEveryEngine) {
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
  ZORCallContext call;
  const ZORMsg::Scope scope(call.messages);
  const ReturnCode code = engine->open(&model, "", &context, &handle);
  engine->close(handle);
  if (code < 0) storedButUnopenable(algorithm, "its engine cannot open");
}

}  // namespace

}  // namespace zor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zor;
  fuzz::FuzzInput input(data, size);
  constexpr ZORModelType kFamilies[] = {ZORModelType::kClustering, ZORModelType::kClassification,
                                        ZORModelType::kRegression};
  const ZORModelType family = kFamilies[input.choice(6) % 3];
  fuzz::Lob document(input.rest());
  // The image holds the document as UTF-16, after a header and the model's name.
  fuzz::Lob image = fuzz::Lob::withRoom(4 * input.rest().size() + 4096);
  sqludf_dbinfo dbinfo{};
  std::strcpy(dbinfo.dbname, "fuzz");
  dbinfo.comp_codepage = 1208;
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1] = "00000";
  char message[SQLUDF_MSGTEXT_LEN + 1] = "";
  orx::Indicator documentNull = SQLUDF_NOT_NULL;
  orx::Indicator imageNull = SQLUDF_NULL;
  zorModelGenericConvertF(document.get(), &documentNull, image.get(),
                          {&imageNull, {sqlstate, message, "fuzz"}, &dbinfo, family});
  if (imageNull == SQLUDF_NOT_NULL) {
    const sqludf_lob* stored = image.get();
    openStored({reinterpret_cast<const std::byte*>(stored->data),
                static_cast<std::size_t>(stored->length)});
  }
  return 0;
}
