/*
 * Builds a record text by adding one named value to an earlier record, or takes over a finished
 * text after pruning its row tags, and returns it through a locator or in the caller's buffer. The
 * entry points do this work as a step inside guarded, which marks the result null beforehand. A
 * step can therefore return at any failure and leave a null result, and it sets SQLUDF_NOT_NULL
 * only as its last action.
 */
#include "records/record_builders.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "anacore/data/record_text.h"
#include "framework/locator_helpers.h"
#include "framework/messages.h"
#include "framework/messaging.h"

namespace zor {
namespace {

void appendValue(std::string& record, const BuilderArguments& arguments) {
  const RecordValue& value = arguments.value;
  if (value.kind == RecordValue::Kind::kNumber) {
    if (value.number != nullptr) {
      zorRecordDataNum(record, arguments.name, *value.number);
    } else {
      zorRecordDataNum0(record, arguments.name);
    }
  } else if (value.text != nullptr) {
    zorRecordDataStr(record, arguments.name, value.text);
  } else {
    zorRecordDataNum0(record, arguments.name);
  }
}

// A negative length yields an empty view; cast unclamped, -1 would become a huge size.
std::string_view bytesOf(const sqludf_lob* value) {
  return {value->data, static_cast<std::size_t>(std::max(value->length, 0))};
}

// Writes a text into a value result within its registered size.
bool toValue(const HostCall& call, std::string_view text, sqludf_lob* result) {
  // On entry length holds the room in the buffer, on success the size of the text. With room for
  // 100 bytes, a text of 40 sets it to 40, while one of 101 is reported with the tokens 101 and
  // 100 and leaves it unchanged.
  const long room = result->length;
  if (text.size() > static_cast<std::size_t>(room)) {
    reportError(call, framework::msg::kResultTooLong, makeTokens(text.size(), room));
    return false;
  }
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(result->data, text.data(), text.size());
  result->length = static_cast<std::int32_t>(text.size());
  return true;
}

// A builder runs for every column of every row: the text keeps its room from call to call. Taken
// once a call and not inlined, as every reach of a thread's variable from a library costs a lookup.
[[gnu::noinline]] std::string& recordText() {
  thread_local std::string text;
  return text;
}

template <typename Step>
void guarded(const HostCall& call, orx::Indicator* resultNull, Step step) {
  *resultNull = SQLUDF_NULL;
  try {
    step();
  } catch (const std::bad_alloc&) {
    *resultNull = SQLUDF_NULL;
    reportAtBoundary(call, framework::msg::kOutOfMemory);
  }
}

}  // namespace

void zorGenericLocator2xml(int type, sqludf_locator* record, const BuilderArguments& arguments,
                           sqludf_locator** result) {
  if (*arguments.nameNull == SQLUDF_NULL) {
    *arguments.resultNull = SQLUDF_NULL;
    return;
  }
  guarded(arguments.call, arguments.resultNull, [&] {
    ResultLocator locator(arguments.call);
    if (locator.create(type) < 0) return;
    std::string text;
    // Without a record the text stays empty, and the value becomes the first of a new one.
    if (record != nullptr && ZORGetLobFromLocator(arguments.call, record, text) < 0) return;
    appendValue(text, arguments);
    if (locator.append(text) < 0) return;
    locator.release(result);
    *arguments.resultNull = SQLUDF_NOT_NULL;
  });
}

void zorGeneric2xml(const sqludf_lob* record, const BuilderArguments& arguments,
                    sqludf_lob* result) {
  // Comes before the check of the name, so that the early return carries this state too.
  copySqlState(arguments.call, "00000");
  if (*arguments.nameNull == SQLUDF_NULL) {
    *arguments.resultNull = SQLUDF_NULL;
    result->length = 0;
    return;
  }
  std::string& text = recordText();
  guarded(arguments.call, arguments.resultNull, [&] {
    // Replaces what the previous call on this thread left behind; appending here would carry one
    // row's values into the next.
    text.assign(record != nullptr ? bytesOf(record) : std::string_view());
    appendValue(text, arguments);
    if (toValue(arguments.call, text, result)) *arguments.resultNull = SQLUDF_NOT_NULL;
  });
}

void zorImportRecordLocator(std::optional<std::string_view> text, orx::Indicator* resultNull,
                            const HostCall& call, sqludf_locator** result) {
  guarded(call, resultNull, [&] {
    ResultLocator locator(call);
    if (locator.create(SQLUDF_CLOB_LOCATOR) < 0) return;
    // Stays empty when there is no text: the result is then an empty record that is not null,
    // whereas a text that cannot be pruned gives null.
    std::string_view record;
    if (text) {
      const std::optional<std::string_view> pruned = zorRecordPruneRowTags(*text);
      if (!pruned) return;
      record = *pruned;
    }
    if (locator.append(record) < 0) return;
    locator.release(result);
    *resultNull = SQLUDF_NOT_NULL;
  });
}

void zorImportRecordValue(std::optional<std::string_view> text, orx::Indicator* resultNull,
                          const HostCall& call, sqludf_lob* result) {
  copySqlState(call, "00000");
  guarded(call, resultNull, [&] {
    std::string_view record;
    if (text) {
      const std::optional<std::string_view> pruned = zorRecordPruneRowTags(*text);
      if (!pruned) {
        result->length = 0;
        return;
      }
      record = *pruned;
    }
    if (toValue(call, record, result)) *resultNull = SQLUDF_NOT_NULL;
  });
}

}  // namespace zor
