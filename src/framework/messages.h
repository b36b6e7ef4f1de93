// The numbers of the framework's messages, which double as the SQLSTATEs of the failures they
// report. Their texts are in messages.msg.
#pragma once

namespace zor::framework::msg {

enum : long {
  kLobNotKnown = 38800,
  kLobLengthFailed = 38801,
  kLobReadFailed = 38802,
  kLobAppendFailed = 38803,
  kLobNotCreated = 38804,
  kLobNotFreed = 38805,
  kLobMisused = 38806,

  kNotClusteringModel = 38901,
  kNotClassificationModel = 38902,
  kNotPredictionModel = 38903,
  kDocumentNotParsed = 38904,
  kNoEngineOpen = 38905,
  kModelFileNotRead = 38906,
  kNoTemporaryFile = 38907,
  kBadDocumentStructure = 38909,
  kUnsupportedVersion = 38910,
  kWrongModelFamily = 38911,
  kUnknownEncoding = 38912,
  kNotAModelImage = 38914,
  kCompressedImage = 38915,
  kModelChanged = 38916,
  kEncodingIgnored = 38917,
  kNoDocumentConverter = 38918,
  kImageTooLarge = 38919,
  kOutOfMemory = 38920,
  kResultTooLong = 38921,
  kNameTooLong = 38922,
  kUnexpectedFailure = 38923,
  kFailedWithoutMessage = 38924,
  kEmptyDocument = 38925,
  kDocumentTooLong = 38926,
  kTextNotKept = 38927,
};

}  // namespace zor::framework::msg
