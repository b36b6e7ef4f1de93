// The numbers of the base library's own messages. Their texts are in messages.msg.
#pragma once

namespace zor::msg {

enum : long {
  kFileNotWritten = 2023,
  kNoFileName = 2024,
  kFileNotOpened = 2025,
  kBadResultFile = 2038,
  kTraceText = 2099,

  kDocumentNotParsed = 2101,
  kElementMissing = 2102,
  kBadElement = 2103,
  kTextNotWritable = 2104,

  kMalformedRecord = 2111,
  kNotANumber = 2112,

  kFieldNotInData = 2121,
  kFieldNotInResult = 2122,
  kFieldTypeDiffers = 2123,
  kFieldTwice = 2124,

  kBufferFailed = 2131,

  kNotAWholeNumberFrom = 2250,
  kStatisticsValueUnusable = 2262,
  kStatisticsValueMissing = 2263,
  kStatisticsBeyondNumbers = 2264,
  kClusterStatisticsBeyondNumbers = 2265,

  kTraceNotOpened = 38990,
  kOthersTraceFile = 38991,
};

}  // namespace zor::msg
