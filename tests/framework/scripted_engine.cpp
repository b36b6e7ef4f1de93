/*
 * Supplies the engine and converter functions that the framework reaches through libraryTable(),
 * with their behaviour chosen by words in the model and the record. A scored statement goes
 * through open, any number of fetches and close, sharing a Handle that open makes and close
 * deletes. Each function first adds to the process-wide counts, so that tests can see which calls
 * the framework made, even those that failed.
 */
#include "framework/scripted_engine.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "anacore/messages/message_service.h"
#include "anacore/text/zor_string.h"
#include "framework/engine_table.h"
#include "framework/messages.h"

namespace zor::test {
namespace {

constexpr long kScriptedFailure = 9001;
constexpr long kScriptedWarning = 9002;

// Owns the result that fetch lends out: the pointer is good until the next fetch overwrites it or
// close deletes the handle.
struct Handle {
  ZORModelPredictedClass result;
};

ReturnCode open(const ZORDMemData* model, const char*, const ZORLangContext* context,
                void** handle) {
  ++scriptedEngineCounts().opens;
  // The model text is big-endian UTF-16, so it is converted before plain words can be searched
  // for.
  const std::string text =
      ZORString::fromUTF16(ZORString::unitsOfUTF16BE(std::string_view(model->text, model->length)));
  *handle = new Handle();
  // The handle is already stored by now, so a failed open still leaves one that has to be closed.
  if (!context->isImageText) return miningError(kScriptedFailure, "the text is no image's");
  if (text.find("open-fails") != std::string::npos) return miningError(kScriptedFailure, "open");
  if (text.find("open-warns") != std::string::npos) return miningWarning(kScriptedWarning, "open");
  return kDone;
}

ReturnCode fetch(void* handle, const char* record, ZORModelPredictedClass** result) {
  ++scriptedEngineCounts().fetches;
  auto* state = static_cast<Handle*>(handle);
  const std::string_view text = record;
  // Filled in before the record is looked at, so a warning or a failure still comes with a
  // complete result. The tests below run in order: a record with both "fails" and "warns" fails.
  state->result = {"yes", 0.75};
  *result = &state->result;
  if (text.find("fails") != std::string_view::npos) return miningError(kScriptedFailure, text);
  if (text.find("warns") != std::string_view::npos) return miningWarning(kScriptedWarning, text);
  // A return code without any message, unlike the two cases above.
  if (text.find("returns-2") != std::string_view::npos) return 2;
  if (text.find("throws") != std::string_view::npos) throw std::length_error("scripted");
  return kDone;
}

ReturnCode close(void* handle) {
  ++scriptedEngineCounts().closes;
  // A null handle is counted but does no harm, since deleting a null pointer does nothing.
  if (handle == nullptr) ++scriptedEngineCounts().closedNull;
  delete static_cast<Handle*>(handle);
  return kDone;
}

// The old file's lines after its first follow the document as a comment, so that they can script
// the open of the converted model.
ReturnCode convert(const char* v6File, const char* xmlFile) {
  ++scriptedEngineCounts().conversions;
  std::ifstream old(v6File);
  std::string rest;
  // Reads the first line only to drop it; the next call overwrites rest with everything up to a
  // zero byte or the end of the file, line breaks included.
  std::getline(old, rest);
  std::getline(old, rest, '\0');
  // The stream is a temporary, so the file is written out and closed before the function returns
  // and the framework can read it.
  std::ofstream(xmlFile) << kConvertedTree << (rest.empty() ? "" : "<!-- " + rest + " -->");
  return kDone;
}

// fetch gives a struct, so the table holds it wrapped in serializingFetch, while open and close
// are entered as they are.
constexpr EngineEntry kEngines[] = {
    {{4, 4},
     ZOREngineKind::kDecisionTree,
     open,
     serializingFetch<ZORModelPredictedClass, fetch>,
     close},
};
constexpr ConverterEntry kConverters[] = {{ZORV6ResultKind::kDecisionTree, convert}};

}  // namespace

// The extern declaration in the header gives this constant external linkage; a const pointer would
// otherwise be private to its source file.
const char* const kConvertedTree =
    R"(<PMML version="1.1"><DataDictionary><DataField name="c" optype="categorical"/>)"
    R"(</DataDictionary><TreeModel modelName="converted"><MiningSchema>)"
    R"(<MiningField name="c" usageType="predicted"/></MiningSchema></TreeModel></PMML>)";

// Made at the first call and kept for the whole run. Nothing here sets the counts back, so they
// add up across tests unless a caller resets them through the reference.
ScriptedEngineCounts& scriptedEngineCounts() {
  static ScriptedEngineCounts counts;
  return counts;
}

}  // namespace zor::test

namespace zor {

// The table has static storage, so the reference stays good for the life of the program.
const LibraryTable& libraryTable() {
  static constexpr LibraryTable kTable{test::kEngines, test::kConverters,
                                       framework::msg::kNotClassificationModel};
  return kTable;
}

}  // namespace zor
