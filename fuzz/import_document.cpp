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

#include "framework/dispatch.h"
#include "framework/import_driver.h"
#include "framework/model_image.h"
#include "framework/pmml_checks.h"
#include "fuzz/every_engine.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/lob.h"

namespace zor {
namespace {

// The code page of UTF-8, the database's in these imports.
constexpr long kUtf8CodePage = 1208;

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

// The import of a CLOB, in the database's code page (UTF-8): the image that it stores, if any.
std::optional<std::vector<std::byte>> importClob(fuzz::Lob& document, std::string_view text,
                                                 ZORModelType family) {
  // The image holds the document as UTF-16, after a header and the model's name.
  constexpr std::size_t kBytesOfACharacter = 4;
  constexpr std::size_t kRoomOfTheHeader = 4096;
  fuzz::Lob image = fuzz::Lob::withRoom(kBytesOfACharacter * text.size() + kRoomOfTheHeader);
  sqludf_dbinfo dbinfo{};
  std::strcpy(dbinfo.dbname, "fuzz");
  dbinfo.comp_codepage = kUtf8CodePage;
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1] = "00000";
  char message[SQLUDF_MSGTEXT_LEN + 1] = "";
  orx::Indicator documentNull = SQLUDF_NOT_NULL;
  orx::Indicator imageNull = SQLUDF_NULL;
  zorModelGenericConvertF(document.get(), &documentNull, image.get(),
                          {&imageNull, {sqlstate, message, "fuzz"}, &dbinfo, family});
  if (imageNull != SQLUDF_NOT_NULL) return std::nullopt;
  const sqludf_lob* stored = image.get();
  const auto* bytes = reinterpret_cast<const std::byte*>(stored->data);
  return std::vector<std::byte>(bytes, bytes + stored->length);
}

// The import of a file's bytes as they stand, with no encoding given, so that the document's own
// declaration and byte order decide how it is read: the checks and then the engine's open, as the
// import of a file runs them.
std::optional<std::vector<std::byte>> importBytes(std::string_view bytes, ZORModelType family) {
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1] = "00000";
  char message[SQLUDF_MSGTEXT_LEN + 1] = "";
  const HostCall call{sqlstate, message, "fuzz"};
  std::optional<std::vector<std::byte>> image =
      zorCreateHeader({family, bytes, "fuzz", std::nullopt}, call);
  if (!image) return std::nullopt;
  const std::optional<ModelImage> written = ModelImage::check(*image);
  if (!written || ZORModelOpenAndClose(*written, ZORLangContext{}, call) < 0) return std::nullopt;
  return image;
}

}  // namespace

}  // namespace zor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zor;
  fuzz::FuzzInput input(data, size);
  constexpr ZORModelType kFamilies[] = {ZORModelType::kClustering, ZORModelType::kClassification,
                                        ZORModelType::kRegression};
  const unsigned choice = input.choice(2 * std::size(kFamilies));
  const ZORModelType family = kFamilies[choice % std::size(kFamilies)];
  ZORCallContext context;
  const ZORMsg::Scope scope(context.messages);
  fuzz::Lob document(input.rest());
  const std::optional<std::vector<std::byte>> image =
      choice >= std::size(kFamilies) ? importClob(document, input.rest(), family)
                                     : importBytes(input.rest(), family);
  if (image) openStored(*image);
  return 0;
}
