/*
 * Turns a model document into a checked model image and hands it to the host. Two entry points
 * take a file path and two take a document, each pair returning either a locator or a value. All
 * four answer a null input with a null result and otherwise run inside guardedImport, which
 * supplies the call's context and catches exceptions. A file is read, and converted first if it is
 * an old result, before zorCreateHeader builds the image. A document goes there directly, and both
 * paths end in opened, which tries the image with its engine. Messaging has to be initialized
 * before host text is converted, since that step makes the converter.
 */
#include "framework/import_driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>

#include "anacore/text/files.h"
#include "framework/dispatch.h"
#include "framework/engine_table.h"
#include "framework/locator_helpers.h"
#include "framework/messages.h"
#include "framework/model_image.h"

namespace zor {
namespace {

constexpr std::string_view kAnonymousModel = "anonymous model";

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

ReturnCode fileNotRead(const HostCall& call, const std::string& path, std::string reason) {
  return reportError(call, framework::msg::kModelFileNotRead, {path, std::move(reason)});
}

// What a path that is no regular file names instead.
std::string notAFile(const struct stat& status) {
  return S_ISDIR(status.st_mode) ? "it is a folder" : "it is no regular file";
}

// The whole file and two zero bytes, so that a UTF-16 text ends too.
ReturnCode readWholeFile(const HostCall& call, const std::string& path, std::string& contents) {
  // The handle is owned here, so every return below closes the file.
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
  struct stat status {};
  // A failed fopen skips fstat, so errno still holds the reason that systemReason is to report.
  if (!file || fstat(fileno(file.get()), &status) != 0) {
    return fileNotRead(call, path, systemReason());
  }
  // This looks at the open handle, and so at the file that is really read, which also covers the
  // converted file that no earlier check has seen.
  if (!S_ISREG(status.st_mode)) return fileNotRead(call, path, notAFile(status));
  // An empty file gets a message of its own, and callers can rely on at least one byte before the
  // two zeros.
  if (status.st_size == 0) return reportError(call, framework::msg::kEmptyDocument, {path});
  // A file of 100 bytes gives a string of 102: fread below fills the first 100, and the last two
  // stay zero from the resize.
  contents.resize(static_cast<std::size_t>(status.st_size) + 2);
  // A file that has shrunk since fstat gives a short read without setting errno, and a value left
  // from an earlier call would then be named as the reason.
  errno = 0;
  const std::size_t read = std::fread(contents.data(), 1, contents.size() - 2, file.get());
  if (read != contents.size() - 2 || std::ferror(file.get()) != 0) {
    return fileNotRead(call, path, systemReason());
  }
  return kDone;
}

// Looks the kind up in the library's own table. Null means that this library has no converter for
// it, which convertOldFile reports with the table's wrongKindMessage.
const ConverterEntry* converterOf(ZORV6ResultKind kind) {
  const auto converters = libraryTable().converters;
  const auto found = std::ranges::find(converters, kind, &ConverterEntry::kind);
  return found == converters.end() ? nullptr : &*found;
}

// Converts an old result file into a temporary PMML file, whose contents are then read.
ReturnCode convertOldFile(const HostCall& call, const std::string& path, ZORV6ResultKind kind,
                          std::optional<std::string>& encoding, std::string& contents) {
  // This is a warning and not a failure, so the import goes on. With the encoding cleared,
  // imageOfFile passes none to zorCreateHeader for the converted document.
  if (encoding) {
    reportMessage(call, kWarning, framework::msg::kEncodingIgnored, "01H00");
    encoding.reset();
  }
  std::optional<TemporaryFile> converted = ZORUFile::newTempFileName("ZOR");
  if (!converted) {
    return reportError(call, framework::msg::kNoTemporaryFile,
                       {ZORUFile::getTempDirectory(), systemReason()});
  }
  const ConverterEntry* converter = converterOf(kind);
  if (converter == nullptr) return reportError(call, libraryTable().wrongKindMessage);

  // The warning of the encoding stays in place when the conversion goes well.
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1];
  char message[SQLUDF_MSGTEXT_LEN + 1];
  // ZORGenerateKernelMessage starts by setting "00000" and an empty message, which would wipe out
  // the encoding warning, so both buffers are saved first.
  std::memcpy(sqlstate, call.sqlstate, sizeof sqlstate);
  std::memcpy(message, call.message, sizeof message);
  // If the encoding warning were still pending, a converter that fails without a message of its
  // own would be reported with that warning's number and text.
  ZORMsg::getInstance().clearPending();
  // Starts at zero whether or not the encoding has warned, because a nonzero count would make
  // ZORGenerateKernelMessage drop a warning of the conversion.
  int warned = 0;
  const ReturnCode code = ZORGenerateKernelMessage(
      converter->convert(path.c_str(), converted->path().c_str()), call, warned);
  if (code < 0) return code;
  // After a conversion that warns, nothing is restored, so its warning replaces the one about the
  // encoding.
  if (code == kDone) {
    std::memcpy(call.sqlstate, sqlstate, sizeof sqlstate);
    std::memcpy(call.message, message, sizeof message);
  }
  return readWholeFile(call, converted->path(), contents);
}

// Runs an import with its own messages; memory that runs out is reported as 38920, any other
// exception as 38923.
template <typename Step>
void guardedImport(const ImportArguments& arguments, Step step) {
  *arguments.resultNull = SQLUDF_NULL;
  // The result is already null at this point, so a step that fails just reports and returns; it
  // sets the indicator to not null as its last act. The context lives outside the try block
  // because the handlers still report through it.
  ZORCallContext context;
  // Declared after the context and so destroyed before it: the thread's current service never
  // refers to a context that is gone.
  const ZORMsg::Scope scope(context.messages);
  try {
    step(context);
  } catch (const std::bad_alloc&) {
    *arguments.resultNull = SQLUDF_NULL;
    // The context's started flag decides how this is reported, since the exception may have come
    // before messaging was initialized.
    reportAtBoundary(arguments.call, context, framework::msg::kOutOfMemory);
  } catch (const std::exception& failure) {
    *arguments.resultNull = SQLUDF_NULL;
    reportAtBoundary(arguments.call, context, framework::msg::kUnexpectedFailure,
                     makeTokens(failure.what()));
  }
}

// Hands an image to the host as a value, if it fits the registered size.
bool imageToValue(const HostCall& call, const std::vector<std::byte>& image, sqludf_lob* result) {
  // On entry the length holds the room in the buffer, and on success it is overwritten with the
  // size used, so it has to be read first. An image of 5000 bytes with room for 4000 is refused
  // with both numbers in the message, and the result stays untouched.
  const long room = result->length;
  if (image.size() > static_cast<std::size_t>(room)) {
    reportError(call, framework::msg::kImageTooLarge, makeTokens(image.size(), room));
    return false;
  }
  std::memcpy(result->data, image.data(), image.size());
  result->length = static_cast<std::int32_t>(image.size());
  return true;
}

// A view without a copy: the vector must outlive its use.
std::string_view asText(const std::vector<std::byte>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The image, once the engine that is to apply it has opened its model: an image that cannot be
// applied is refused with the engine's own message. A warning of the open stands as the call's
// unless the call has already warned.
std::optional<std::vector<std::byte>> opened(std::optional<std::vector<std::byte>> image,
                                             const ZORCallContext& context, const HostCall& call) {
  // No image means that an earlier step has failed, and the buffers keep what that step left in
  // them.
  if (!image) return std::nullopt;
  char sqlstate[SQLUDF_SQLSTATE_LEN + 1];
  char message[SQLUDF_MSGTEXT_LEN + 1];
  // Opening the model writes these buffers too, and would lose a warning given earlier in the
  // import.
  std::memcpy(sqlstate, call.sqlstate, sizeof sqlstate);
  std::memcpy(message, call.message, sizeof message);
  const std::optional<ModelImage> written = ModelImage::check(*image);
  const ReturnCode code = written ? ZORModelOpenAndClose(*written, context.language, call)
                                  : reportError(call, framework::msg::kNotAModelImage);
  if (code < 0) return std::nullopt;
  // SQLSTATEs that begin with "01" are warnings. With "01H00" saved, a second warning from the
  // open is discarded; with "00000" saved, the open's warning stays. An open without a warning
  // restores whatever was there before.
  if (code == kDone || std::string_view(sqlstate).starts_with("01")) {
    std::memcpy(call.sqlstate, sqlstate, sizeof sqlstate);
    std::memcpy(call.message, message, sizeof message);
  }
  return image;
}

// The image of a model file.
std::optional<std::vector<std::byte>> imageOfFile(const ImportArguments& arguments,
                                                  ZORCallContext& context, const char* hostPath,
                                                  const char* hostEncoding) {
  const HostCall& call = arguments.call;
  // Comes before toUTF8, which without a converter would pass the host's bytes through unchanged.
  if (ZORInitializeMessagingAndTrace(call, arguments.dbinfo, context) < 0) return std::nullopt;
  const std::string path = context.toUTF8(hostPath);
  std::optional<std::string> encoding;
  if (hostEncoding != nullptr) encoding = context.toUTF8(hostEncoding);
  std::string contents;
  // May clear the encoding, so the header is created after this call and not before.
  if (zorImportResultFile(path, encoding, call, contents) < 0) return std::nullopt;
  // Drops the two zero bytes that readWholeFile added. Both ways through zorImportResultFile end
  // in that function, so a successful call leaves at least three bytes.
  contents.resize(contents.size() - 2);
  return opened(zorCreateHeader({arguments.family, contents, path, encoding}, call), context, call);
}

// The image of a document given in the database's code page.
std::optional<std::vector<std::byte>> imageOfDocument(const ImportArguments& arguments,
                                                      ZORCallContext& context,
                                                      std::string_view document) {
  const HostCall& call = arguments.call;
  if (ZORInitializeMessagingAndTrace(call, arguments.dbinfo, context) < 0) return std::nullopt;
  // The document is passed on unconverted, so its encoding is that of the database code page,
  // whatever the document itself may declare.
  const std::string encoding = context.converter->getConverterName();
  // The document ends at its first zero byte, as a text from the host does.
  document = document.substr(0, std::min(document.size(), document.find('\0')));
  // This also catches a text that starts with a zero byte. Where there is no zero byte, find gives
  // npos and the minimum above keeps the full size; "<PMML/>" followed by two zeros is cut from 9
  // bytes to 7.
  if (document.empty()) {
    reportError(call, framework::msg::kEmptyDocument, {"the text given"});
    return std::nullopt;
  }
  return opened(zorCreateHeader({arguments.family, document, kAnonymousModel, encoding}, call),
                context, call);
}

}  // namespace

// Looks at the start of the work in three steps: the path must name a regular file, the type check
// then tells old result files from other documents, and the contents are read directly or through
// a converter. On success the contents end in two extra zero bytes, which the caller has to
// remove.
ReturnCode zorImportResultFile(const std::string& path, std::optional<std::string>& encoding,
                               const HostCall& call, std::string& contents) {
  ZORV6ResultKind kind = ZORV6ResultKind::kNone;
  // Looked at before it is opened: opening a FIFO would wait for a writer, perhaps for ever.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return fileNotRead(call, path, systemReason());
  if (!S_ISREG(status.st_mode)) return fileNotRead(call, path, notAFile(status));
  {
    errno = 0;
    // The block closes this stream before the file is opened again for reading or conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in) return fileNotRead(call, path, systemReason());
    kind = ZORDResTypeCheck(in);
  }
  // No old result kind was recognized, so the file is taken as the document itself.
  if (kind == ZORV6ResultKind::kNone) return readWholeFile(call, path, contents);
  return convertOldFile(call, path, kind, encoding, contents);
}

void zorModelGenericImport(const char* path, const char* encoding, orx::Indicator* pathNull,
                           orx::Indicator* encodingNull, sqludf_locator** result,
                           const ImportArguments& arguments) {
  // A null path is no error: the result is null and the SQLSTATE and message are not touched.
  if (*pathNull == SQLUDF_NULL) {
    *arguments.resultNull = SQLUDF_NULL;
    return;
  }
  guardedImport(arguments, [&](ZORCallContext& context) {
    // Frees the locator on every early return and when an exception passes through, until release
    // gives it away.
    ResultLocator locator(arguments.call);
    if (locator.create(SQLUDF_BLOB_LOCATOR) < 0) return;
    // The encoding counts as absent both when there is no indicator at all and when the indicator
    // says null.
    const bool given = encodingNull != nullptr && *encodingNull != SQLUDF_NULL;
    const auto image = imageOfFile(arguments, context, path, given ? encoding : nullptr);
    if (!image || locator.append(asText(*image)) < 0) return;
    // Comes after the append has succeeded, because from here on the locator is the host's and is
    // no longer freed here.
    locator.release(result);
    *arguments.resultNull = SQLUDF_NOT_NULL;
  });
}

// Differs from zorModelGenericImport in copying the image into the host's buffer, whose length
// field must hold its capacity on entry.
void zorModelGenericImportF(const char* path, const char* encoding, orx::Indicator* pathNull,
                            orx::Indicator* encodingNull, sqludf_lob* result,
                            const ImportArguments& arguments) {
  if (*pathNull == SQLUDF_NULL) {
    *arguments.resultNull = SQLUDF_NULL;
    return;
  }
  guardedImport(arguments, [&](ZORCallContext& context) {
    const bool given = encodingNull != nullptr && *encodingNull != SQLUDF_NULL;
    const auto image = imageOfFile(arguments, context, path, given ? encoding : nullptr);
    if (image && imageToValue(arguments.call, *image, result)) {
      *arguments.resultNull = SQLUDF_NOT_NULL;
    }
  });
}

void zorModelGenericConvert(sqludf_locator* document, orx::Indicator* documentNull,
                            sqludf_locator** result, const ImportArguments& arguments) {
  if (*documentNull == SQLUDF_NULL) {
    *arguments.resultNull = SQLUDF_NULL;
    return;
  }
  guardedImport(arguments, [&](ZORCallContext& context) {
    std::string text;
    // Runs before messaging is initialized, which works because the locator helpers report through
    // ZORGenerateMessage, and that sets up the error log itself.
    if (ZORGetLobFromLocator(arguments.call, document, text) < 0) return;
    ResultLocator locator(arguments.call);
    if (locator.create(SQLUDF_BLOB_LOCATOR) < 0) return;
    const auto image = imageOfDocument(arguments, context, text);
    if (!image || locator.append(asText(*image)) < 0) return;
    locator.release(result);
    *arguments.resultNull = SQLUDF_NOT_NULL;
  });
}

void zorModelGenericConvertF(const sqludf_lob* document, orx::Indicator* documentNull,
                             sqludf_lob* result, const ImportArguments& arguments) {
  if (*documentNull == SQLUDF_NULL) {
    *arguments.resultNull = SQLUDF_NULL;
    return;
  }
  guardedImport(arguments, [&](ZORCallContext& context) {
    // A view of the host's buffer, not a copy. A negative length counts as zero and so ends as an
    // empty document.
    const std::string_view text(document->data,
                                static_cast<std::size_t>(std::max(document->length, 0)));
    const auto image = imageOfDocument(arguments, context, text);
    if (image && imageToValue(arguments.call, *image, result)) {
      *arguments.resultNull = SQLUDF_NOT_NULL;
    }
  });
}

}  // namespace zor
