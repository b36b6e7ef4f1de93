/*
 * Answers one question about a stored model, its name or its clustering type, from the image
 * header alone. An entry point picks how the bytes arrive, by locator or by value, and passes the
 * question as a function. guardedAnswer sets the result to null and catches exceptions, the reader
 * hands the bytes to answer, and answer checks the image, asks the question and copies the text.
 * The null indicator is cleared only after that copy succeeds, so each earlier return leaves a
 * null result.
 */
#include "framework/model_info.h"

#include <cstring>
#include <exception>
#include <string>

#include "anacore/text/zor_string.h"
#include "framework/locator_helpers.h"
#include "framework/messages.h"
#include "framework/model_image.h"

namespace zor {
namespace {

// What a question answers from a checked image: a text, or the number of a refusal.
struct Answer {
  std::string text;
  long refusal = 0;
};

// The text stays empty; answer looks at the number first, and 0 there means that the question was
// answered.
Answer refused(long number) { return {{}, number}; }

Answer nameOf(const ModelImage& image, const ZORCallContext& context, ZORModelType) {
  return {context.fromUTF8(ZORString::fromUTF16(image.name()))};
}

Answer typeOf(const ModelImage& image, const ZORCallContext&, ZORModelType family) {
  // The family comes from the call and not from the image, so a call for another family is refused
  // whatever model it is given.
  if (family != ZORModelType::kClustering) return refused(framework::msg::kWrongModelFamily);
  switch (static_cast<ZORAlgorithmCode>(image.algorithm())) {
    // These are the same pairs of modelClass and code that the import uses, so a model imported as
    // "centerBased" is stored with code 13 and answers "centerBased" here.
    case ZORAlgorithmCode::kDemographicClustering:
      return {"distributionBased"};
    case ZORAlgorithmCode::kNeuralClustering:
      return {"centerBased"};
    default:
      return refused(framework::msg::kNotClusteringModel);
  }
}

using Question = Answer(const ModelImage&, const ZORCallContext&, ZORModelType);

void answer(std::string_view bytes, const ModelInfoArguments& arguments, Question* question) {
  ZORCallContext context;
  const ZORMsg::Scope scope(context.messages);
  const HostCall& call = arguments.call;
  if (ZORInitializeMessagingAndTrace(call, arguments.dbinfo, context) < 0) return;
  // The image borrows the caller's bytes, which must stay alive until the question has returned;
  // the answer owns its text.
  const std::optional<ModelImage> image =
      ModelImage::check(std::as_bytes(std::span(bytes.data(), bytes.size())));
  if (!image) {
    reportError(call, framework::msg::kNotAModelImage);
    return;
  }
  const Answer found = question(*image, context, arguments.family);
  if (found.refusal != 0) {
    reportError(call, found.refusal);
    return;
  }
  if (copyCharResult(call, found.text, arguments.result)) *arguments.resultNull = SQLUDF_NOT_NULL;
}

// Takes the reader as a callback so that fetching the bytes runs inside the try block too, and
// running out of memory there is reported like a failure in the question. The bytes need to live
// only until the callback returns. A null model gives a null result with no message.
template <typename Read>
void guardedAnswer(const ModelInfoArguments& arguments, Read read, Question* question) {
  *arguments.resultNull = SQLUDF_NULL;
  if (*arguments.modelNull == SQLUDF_NULL) return;
  try {
    read([&](std::string_view bytes) { answer(bytes, arguments, question); });
  } catch (const std::bad_alloc&) {
    *arguments.resultNull = SQLUDF_NULL;
    reportAtBoundary(arguments.call, framework::msg::kOutOfMemory);
  } catch (const std::exception& failure) {
    *arguments.resultNull = SQLUDF_NULL;
    reportAtBoundary(arguments.call, framework::msg::kUnexpectedFailure,
                     makeTokens(failure.what()));
  }
}

void fromLocator(sqludf_locator* model, const ModelInfoArguments& arguments, Question* question) {
  guardedAnswer(
      arguments,
      [&](auto use) {
        // The fetch has its own context and message scope, which stay open while use runs, so the
        // scope in answer nests inside this one.
        ZORCallContext reading;
        const ZORMsg::Scope scope(reading.messages);
        std::string bytes;
        if (ZORGetLobFromLocator(arguments.call, model, bytes) < 0) return;
        use(bytes);
      },
      question);
}

void fromValue(const sqludf_lob* model, const ModelInfoArguments& arguments, Question* question) {
  guardedAnswer(
      arguments,
      [&](auto use) {
        // A negative length counts as 0; the empty view then fails the image check and is reported
        // as not being a model image.
        use(std::string_view(model->data, static_cast<std::size_t>(std::max(model->length, 0))));
      },
      question);
}

}  // namespace

// The result buffer needs SQLUDF_CHAR_RESULT_SIZE + 1 bytes, since a text of exactly that size is
// accepted and its zero goes right after it. On failure the buffer is left untouched.
bool copyCharResult(const HostCall& call, std::string_view text, char* result) {
  if (text.size() > static_cast<std::size_t>(SQLUDF_CHAR_RESULT_SIZE)) {
    reportError(call, framework::msg::kResultTooLong,
                makeTokens(text.size(), SQLUDF_CHAR_RESULT_SIZE));
    return false;
  }
  std::memcpy(result, text.data(), text.size());
  result[text.size()] = '\0';
  return true;
}

void zorModelGenericGetName(sqludf_locator* model, const ModelInfoArguments& arguments) {
  fromLocator(model, arguments, nameOf);
}

void zorModelGenericGetNameF(const sqludf_lob* model, const ModelInfoArguments& arguments) {
  fromValue(model, arguments, nameOf);
}

void zorModelGenericGetType(sqludf_locator* model, const ModelInfoArguments& arguments) {
  fromLocator(model, arguments, typeOf);
}

void zorModelGenericGetTypeF(const sqludf_lob* model, const ModelInfoArguments& arguments) {
  fromValue(model, arguments, typeOf);
}

}  // namespace zor
