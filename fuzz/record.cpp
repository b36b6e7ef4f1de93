// Reads a record text into a numeric and a categorical field, as every engine's feeder does: as it
// stands, after its row tags are taken off as the record imports do, and written as the value of a
// field by the record builders.
#include <cstdint>
#include <memory>
#include <string>

#include "anacore/data/record_feeder.h"
#include "anacore/data/record_text.h"
#include "anacore/fields/field.h"
#include "anacore/messages/message_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zor;
  static ZORNumericField number("AGE");
  static ZORCategoricalField category("REGION");
  static ZORDSingleRecordFeeder feeder;
  static const bool kReady = (feeder.setFields({&number, &category}), true);
  (void)kReady;
  ZORMsg messages;
  const ZORMsg::Scope scope(messages);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  feeder.setRecordValues(text);
  if (const std::optional<std::string_view> record = zorRecordPruneRowTags(text)) {
    feeder.setRecordValues(*record);
  }
  std::string built;
  zorRecordDataStr(built, "REGION", text);
  zorRecordDataNum(built, "AGE", 1.0);
  feeder.setRecordValues(built);
  return 0;
}
