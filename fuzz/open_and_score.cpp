// Opens a model document with one engine, scores a record with it and closes it: the first byte
// chooses the engine, the text up to the first zero byte is the record, the rest the document.
#include <cstdint>
#include <string>

#include "anacore/messages/message_service.h"
#include "anacore/text/zor_string.h"
#include "engines/demographic/demographic_engine.h"
#include "engines/neural/neural_engines.h"
#include "engines/rbf/rbf_engine.h"
#include "engines/regression/regression_engine.h"
#include "engines/tree/tree_engine.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace zor;

template <typename Result>
struct Engine {
  EngineOpen* open;
  EngineFetch<Result>* fetch;
  EngineClose* close;
};

template <typename Result>
void score(const Engine<Result>& engine, const ZORDMemData& model, std::string_view record) {
  ZORLangContext context;
  context.isImageText = true;
  void* handle = nullptr;
  if (engine.open(&model, "", &context, &handle) >= 0) {
    const std::string text(record);
    Result* result = nullptr;
    engine.fetch(handle, text.c_str(), &result);
    engine.fetch(handle, "", &result);
  }
  engine.close(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const unsigned engine = input.choice(7);
  const std::string_view record = input.text();
  const std::string text = ZORString::asUTF16BE(ZORString::asUTF16(input.rest()));
  const ZORDMemData model{text.data(), text.size(), 0};
  ZORMsg messages;
  const ZORMsg::Scope scope(messages);
  switch (engine) {
    case 0:
      score(Engine<ZORModelPredictedClass>{zorTreeClassApply_openL, zorTreeClassApply_fetch,
                                           zorTreeClassApply_close},
            model, record);
      break;
    case 1:
      score(Engine<ZORModelPredictedValue>{zorLinPolyRegApply_openL, zorLinPolyRegApply_fetch,
                                           zorLinPolyRegApply_close},
            model, record);
      break;
    case 2:
      score(Engine<ZORModelPredictedValue>{zorRBFPredApply_openL, zorRBFPredApply_fetch,
                                           zorRBFPredApply_close},
            model, record);
      break;
    case 3:
      score(
          Engine<ZORModelAssignedCluster>{zorDemogrClusterApply_openL, zorDemogrClusterApply_fetch,
                                          zorDemogrClusterApply_close},
          model, record);
      break;
    case 4:
      score(Engine<ZORModelPredictedValue>{zorNeuralPredApply_openL, zorNeuralPredApply_fetch,
                                           zorNeuralPredApply_close},
            model, record);
      break;
    case 5:
      score(Engine<ZORModelPredictedClass>{zorNeuralClassApply_openL, zorNeuralClassApply_fetch,
                                           zorNeuralClassApply_close},
            model, record);
      break;
    default:
      score(
          Engine<ZORModelAssignedCluster>{zorNeuralClusterApply_openL, zorNeuralClusterApply_fetch,
                                          zorNeuralClusterApply_close},
          model, record);
  }
  return 0;
}
