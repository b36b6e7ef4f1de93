/*
 * Carries out one host call of an apply function. ApplyCall holds the sequence for both forms,
 * while LocatorInputs and ValueInputs supply the reads of model, prefix and record. The first call
 * fills the statement's header prefix and opens the engine; scoring calls compare the prefix,
 * fetch a result and copy it to the host's buffer. An ApplyCall lives for a single call, so
 * whatever must last is in the ZORApplyStatement that the scratchpad points to, from the first
 * guarded step until the final call deletes it.
 */
#include "framework/apply_driver.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "framework/dispatch.h"
#include "framework/locator_helpers.h"
#include "framework/messages.h"
#include "framework/model_image.h"

namespace zor {
namespace {

std::span<const std::byte> bytesOf(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// How the two forms read their inputs. Each read returns 0 or the negative code of a failure
// that it has reported.
class LocatorInputs {
 public:
  LocatorInputs(sqludf_locator* model, sqludf_locator* record) : model_(model), record_(record) {}

  // The bytes view statement.model, so they hold only until that string is changed. They are set
  // on failure too, and the caller must look at the code first.
  ReturnCode readModel(const HostCall& call, ZORApplyStatement& statement,
                       std::span<const std::byte>& bytes) const {
    const ReturnCode code = ZORGetLobFromLocator(call, model_, statement.model);
    bytes = bytesOf(statement.model);
    return code;
  }
  // Fetches just the leading bytes, which spares each row the transfer of the whole model.
  ReturnCode readPrefix(const HostCall& call, ZORApplyStatement& statement, std::size_t length,
                        std::span<const std::byte>& bytes) const {
    const ReturnCode code =
        ZORGetSubstrFromLocator(call, model_, static_cast<long>(length), statement.prefix);
    bytes = bytesOf(statement.prefix);
    return code;
  }
  ReturnCode readRecord(const HostCall& call, ZORApplyStatement& statement) const {
    return ZORGetLobFromLocator(call, record_, statement.record);
  }

 private:
  sqludf_locator* model_;
  sqludf_locator* record_;
};

// The model is viewed in place in the host's memory and not copied; only the record is. The reads
// report no failure, but copying the record can run out of memory.
class ValueInputs {
 public:
  ValueInputs(const sqludf_lob* model, const sqludf_lob* record) : model_(model), record_(record) {}

  ReturnCode readModel(const HostCall&, ZORApplyStatement&,
                       std::span<const std::byte>& bytes) const {
    bytes = bytesOf(model_);
    return kDone;
  }
  // Ignores the length and gives the whole value, as sameModel looks only at as many leading bytes
  // as it has kept.
  ReturnCode readPrefix(const HostCall&, ZORApplyStatement&, std::size_t,
                        std::span<const std::byte>& bytes) const {
    bytes = bytesOf(model_);
    return kDone;
  }
  ReturnCode readRecord(const HostCall&, ZORApplyStatement& statement) const {
    // A negative length counts as 0. The copy also gives the record the terminating zero that the
    // engine's C string needs.
    statement.record.assign(record_->data, static_cast<std::size_t>(std::max(record_->length, 0)));
    return kDone;
  }

 private:
  static std::span<const std::byte> bytesOf(const sqludf_lob* value) {
    return std::as_bytes(
        std::span(value->data, static_cast<std::size_t>(std::max(value->length, 0))));
  }

  const sqludf_lob* model_;
  const sqludf_lob* record_;
};

template <typename Inputs>
class ApplyCall {
 public:
  ApplyCall(const Inputs& inputs, const ApplyArguments& arguments)
      : inputs_(inputs),
        arguments_(arguments),
        call_(arguments.call),
        scratchpad_(scratchpadOf(arguments.scratchpad)) {}

  void run() {
    if (*arguments_.modelNull == SQLUDF_NULL || *arguments_.recordNull == SQLUDF_NULL) {
      *arguments_.resultNull = SQLUDF_NULL;
      return;
    }
    switch (*arguments_.callType) {
      case SQLUDF_FIRST_CALL:
        guarded([this] {
          if (first() && sameModel()) score();
        });
        break;
      case SQLUDF_NORMAL_CALL:
        // The model is compared first: a row that brings another model is refused for that,
        // whatever its record.
        guarded([this] {
          if (sameModel() && readRecord()) score();
        });
        break;
      case SQLUDF_FINAL_CALL:
        final();
        break;
      default:
        *arguments_.resultNull = SQLUDF_NOT_NULL;
    }
  }

 private:
  // Runs a step with the statement's messages; memory that runs out ends the call with 38920, any
  // other exception with 38923, so that none leaves the library.
  template <typename Step>
  void guarded(Step step) {
    *arguments_.resultNull = SQLUDF_NULL;
    // Two levels are needed: the inner handlers report through the statement's context, which does
    // not exist if the allocation of the statement itself fails. The outer handler does without
    // it, and also catches memory running out while an inner one reports.
    try {
      if (scratchpad_.statement == nullptr) scratchpad_.statement = new ZORApplyStatement();
      const ZORMsg::Scope scope(statement().context.messages);
      try {
        step();
      } catch (const std::bad_alloc&) {
        reportAtBoundary(call_, statement().context, framework::msg::kOutOfMemory);
        *arguments_.resultNull = SQLUDF_NULL;
      } catch (const std::exception& failure) {
        reportAtBoundary(call_, statement().context, framework::msg::kUnexpectedFailure,
                         makeTokens(failure.what()));
        *arguments_.resultNull = SQLUDF_NULL;
      }
    } catch (const std::bad_alloc&) {
      reportAtBoundary(call_, framework::msg::kOutOfMemory);
    }
  }

  ZORApplyStatement& statement() { return *scratchpad_.statement; }

  // Reports a failure of the first call after setting messages up, and forgets the statement's
  // services.
  void failFirst(long number) {
    // ZORModelOpen does this setup for a normal open, but the failures reported here come before
    // it is reached.
    ZORInitializeMessagingAndTrace(call_, arguments_.dbinfo, statement().context);
    reportError(call_, number);
    statement().context.converter.reset();
  }

  // Memory that runs out in a copy of the first call is reported after setting messages up.
  template <typename Copy>
  bool copiedFirst(Copy copy) {
    try {
      return copy();
    } catch (const std::bad_alloc&) {
      failFirst(framework::msg::kOutOfMemory);
      return false;
    }
  }

  // Returns true only with an opened engine; on false the failure has been reported and the result
  // stays null. The image is checked before anything is taken from it.
  bool first() {
    std::span<const std::byte> bytes;
    if (inputs_.readModel(call_, statement(), bytes) < 0) return false;
    if (!copiedFirst([this] { return readRecord(); })) return false;
    const std::optional<ModelImage> image = ModelImage::check(bytes);
    if (!image) {
      failFirst(framework::msg::kNotAModelImage);
      return false;
    }
    // The prefix is a view of the model's bytes and is copied because later rows are compared with
    // it. It must be in place before ZORModelOpen, which takes the algorithm code from it.
    const std::span<const std::byte> prefix = image->headerPrefix();
    if (!copiedFirst([&] {
          statement().headerPrefix.assign(prefix.begin(), prefix.end());
          return true;
        })) {
      return false;
    }
    if (image->isCompressed()) {
      failFirst(framework::msg::kCompressedImage);
      return false;
    }
    const ReturnCode code = ZORModelOpen(image->textBytes(), statement().record.c_str(),
                                         scratchpad_, arguments_.family, arguments_.dbinfo, call_);
    // In the locator form bytes and image view this string, so it may go only after the open.
    // Assigning a new string, unlike clear(), gives up the storage instead of holding the model's
    // text for the whole statement.
    statement().model = std::string();
    return code >= 0;
  }

  bool readRecord() { return inputs_.readRecord(call_, statement()) >= 0; }

  // A model shorter than the kept prefix is refused by its size, before memcmp could read past its
  // end: with 64 bytes kept, one of 40 bytes counts as changed.
  bool sameModel() {
    const std::vector<std::byte>& expected = statement().headerPrefix;
    std::span<const std::byte> bytes;
    if (inputs_.readPrefix(call_, statement(), expected.size(), bytes) < 0) return false;
    // Compared on every row, so as one block.
    if (bytes.size() < expected.size() ||
        (!expected.empty() && std::memcmp(expected.data(), bytes.data(), expected.size()) != 0)) {
      reportError(call_, framework::msg::kModelChanged);
      return false;
    }
    return true;
  }

  // The engine takes and gives UTF-8, so a host with another code page has the record converted
  // before the fetch and the result after it. The result is marked not null only at the very end,
  // so every early return leaves it null.
  void score() {
    ZORApplyStatement& state = statement();
    const ZORCallContext& context = state.context;
    const std::string* record = &state.record;
    if (!context.hostIsUTF8()) {
      state.recordUTF8 = context.toUTF8(state.record);
      record = &state.recordUTF8;
    }
    if (ZORModelFetch(record->c_str(), scratchpad_, call_, state.resultText) < 0) return;
    const std::string* text = &state.resultText;
    if (!context.hostIsUTF8()) {
      state.hostResult = context.fromUTF8(state.resultText);
      text = &state.hostResult;
    }
    // Measured after the conversion, which can change the length: "ä" is two bytes in UTF-8 and
    // one in Latin-1. A text of exactly SQLUDF_CHAR_RESULT_SIZE bytes passes, so the host's buffer
    // must have one byte more for the terminating zero.
    if (text->size() > static_cast<std::size_t>(SQLUDF_CHAR_RESULT_SIZE)) {
      reportError(call_, framework::msg::kResultTooLong,
                  makeTokens(text->size(), SQLUDF_CHAR_RESULT_SIZE));
      return;
    }
    std::memcpy(arguments_.result, text->c_str(), text->size() + 1);
    *arguments_.resultNull = SQLUDF_NOT_NULL;
  }

  void final() {
    // The engine is closed with the statement's messages in force, and the block ends that scope
    // before the statement that owns them is deleted. The exchange leaves null in the host's
    // scratchpad instead of a dangling pointer.
    if (scratchpad_.statement != nullptr) {
      const ZORMsg::Scope scope(statement().context.messages);
      ZORModelClose(scratchpad_);
    } else {
      ZORModelClose(scratchpad_);
    }
    delete std::exchange(scratchpad_.statement, nullptr);
    *arguments_.resultNull = SQLUDF_NOT_NULL;
  }

  const Inputs& inputs_;
  const ApplyArguments& arguments_;
  const HostCall& call_;
  ZORApply_Scratchpad& scratchpad_;
};

}  // namespace

void zorModelGenericApply(sqludf_locator* model, sqludf_locator* record,
                          const ApplyArguments& arguments) {
  // A named local, because ApplyCall keeps only a reference to its inputs.
  const LocatorInputs inputs(model, record);
  ApplyCall(inputs, arguments).run();
}

void zorModelGenericApplyF(const sqludf_lob* model, const sqludf_lob* record,
                           const ApplyArguments& arguments) {
  const ValueInputs inputs(model, record);
  ApplyCall(inputs, arguments).run();
}

}  // namespace zor
