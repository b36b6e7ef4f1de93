// Opens a model document with one engine, scores a record with it and closes it: the first byte
// chooses the engine, the text up to the first zero byte is the record, the rest the document.
// Every record holds only finite numbers, since a value that is no finite number is read as
// missing: once the model has opened, a result figure that is no finite number is a finding, as a
// crash is.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

// Drives one of seven engines through open, fetch and close, and aborts on a result figure that is
// not finite. The entry point splits the input and picks the engine; score holds the handle from
// open to close, fetchFinite asks for one result, and the checkFigures overload for that result's
// type hands its figures to mustBeFinite. Engine ties the three functions to one Result type, so
// that a fetch cannot be paired with the check of another.
template <typename Result>
struct Engine {
  EngineOpen* open;
  EngineFetch<Result>* fetch;
  EngineClose* close;
};

// An absent figure passes, so an engine may leave one out; NaN and both infinities abort. The
// record is a view with no terminating zero of its own, hence the length given to %.*s, which has
// to be an int.
void mustBeFinite(const std::optional<double>& figure, const char* name, std::string_view record) {
  if (!figure || std::isfinite(*figure)) return;
  std::fprintf(stderr, "The record \"%.*s\" scores %s %g\n", static_cast<int>(record.size()),
               record.data(), name, *figure);
  std::abort();
}

void checkFigures(const ZORModelPredictedValue& result, std::string_view record) {
  mustBeFinite(result.predictedValue, "the predicted value", record);
  mustBeFinite(result.lowerQuantileLabel, "the lower quantile label", record);
  mustBeFinite(result.upperQuantileLabel, "the upper quantile label", record);
}

void checkFigures(const ZORModelPredictedClass& result, std::string_view record) {
  mustBeFinite(result.confidence, "the confidence", record);
}

void checkFigures(const ZORModelAssignedCluster& result, std::string_view record) {
  mustBeFinite(result.score1, "the first score", record);
  mustBeFinite(result.score2, "the second score", record);
  mustBeFinite(result.conf, "the confidence", record);
}

template <typename Result>
void fetchFinite(const Engine<Result>& engine, void* handle, const std::string& record) {
  Result* result = nullptr;
  // A refused record, or one without a result, is no finding; the figures are read only when both
  // the code and the pointer allow it.
  if (engine.fetch(handle, record.c_str(), &result) >= 0 && result != nullptr) {
    checkFigures(*result, record);
  }
}

template <typename Result>
void score(const Engine<Result>& engine, const ZORDMemData& model, std::string_view record) {
  ZORLangContext context;
  context.isImageText = true;
  // Starts null, so that close below gets null and not an indeterminate pointer when open stores
  // nothing.
  void* handle = nullptr;
  if (engine.open(&model, "", &context, &handle) >= 0) {
    fetchFinite(engine, handle, std::string(record));
    // The empty record goes through the same handle, so that whatever the first fetch left behind
    // takes part in the second.
    fetchFinite(engine, handle, std::string());
  }
  // Runs after a failed open as well, with whatever handle that open left.
  engine.close(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  // Has to match the switch below: 0 to 5 have a case and 6 takes the default. A byte of 13 gives
  // 13 % 7 = 6, the neural clustering; an empty input gives 0, the tree.
  const unsigned engine = input.choice(7);
  const std::string_view record = input.text();
  // The model below only points into this string, so it has to live until score returns.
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
