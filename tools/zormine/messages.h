// The numbers of the run driver's messages. Their texts are in messages.msg.
#pragma once

namespace zor::tool::msg {

// Each value is written out, so adding a message does not shift the others. Numbers up to 2209
// concern the command line and its settings, 2221 to 2232 the database and files, and those from
// 2241 the run itself.
enum : long {
  kUnknownKind = 2201,
  kUnknownMode = 2202,
  kUnknownArgument = 2203,
  kArgumentLacksValue = 2204,
  kArgumentMissing = 2205,
  kArgumentNotUsed = 2206,
  kUnknownSetting = 2207,
  kBadSetting = 2208,
  kBadCycle = 2209,

  kDatabaseNotOpened = 2221,
  kTableNotRead = 2222,
  kUnknownColumn = 2223,
  kEmptyTable = 2224,
  kTableNotWritten = 2225,
  kValueNotNumeric = 2226,
  kColumnNotNumeric = 2227,
  kResultIsDatabase = 2228,
  kResultNotWritten = 2229,
  kResultNotRegular = 2230,
  kResultIsModel = 2231,
  kNoTemporaryFile = 2232,

  kRunFailed = 2241,
  kOutOfMemory = 2242,
  kNotAppliedInRun = 2243,
  kStoppedBySignal = 2244,
  kFileSizeLimit = 2245,
  kRowsWithoutCluster = 2256,
};

}  // namespace zor::tool::msg
