// Reads a record text into a numeric and a categorical field, as every engine's feeder does.
#include <cstdint>
#include <memory>

#include "anacore/data/record_feeder.h"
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
  feeder.setRecordValues(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
