#include "anacore/messages/message_service.h"

#include <algorithm>
#include <utility>

#include "anacore/messages/catalogue.h"
#include "anacore/messages/messages.h"

namespace zor {
namespace {

// A statement may earn the same warning on each of a billion rows. Errors are always logged.
constexpr long kMostNoticesLogged = 100;

thread_local ZORMsg* currentService = nullptr;

char severityLetter(ReturnCode severity) {
  if (severity == kInformation) return 'I';
  return severity == kWarning ? 'W' : 'E';
}

}  // namespace

std::string Message::text() const { return messageText(number, tokens); }

ZORMsg::Scope::Scope(ZORMsg& service) noexcept : outer_(std::exchange(currentService, &service)) {}

ZORMsg::Scope::~Scope() { currentService = outer_; }

ZORMsg& ZORMsg::getInstance() {
  if (currentService != nullptr) return *currentService;
  thread_local ZORMsg threadsOwn;
  return threadsOwn;
}

ReturnCode ZORMsg::init(const std::string& errorLog, long traceLevel,
                        const std::string& traceFile) {
  exit();
  clearPending();
  // Without its error log a call goes on: there is nowhere else to say that it is missing.
  if (!errorLog.empty()) errorLog_.open(errorLog);
  if (traceFile.empty()) return kDone;
  switch (traceFile_.open(traceFile)) {
    case LogFile::Opened::kOpened:
      traceLevel_ = traceLevel;
      return kDone;
    case LogFile::Opened::kOthersFile:
      // Another user's trace file, perhaps the default one in a shared folder, leaves the call
      // untraced rather than failed; the error log says why.
      errorLog_.writeLine(logEntry('W', ZOR_Component::kFiles, msg::kOthersTraceFile, {traceFile}));
      return kDone;
    case LogFile::Opened::kFailed:
      break;
  }
  return iexception(kError, ZOR_Component::kFiles, msg::kTraceNotOpened,
                    {traceFile, traceFile_.failure()});
}

void ZORMsg::exit() {
  errorLog_ = LogFile();
  traceFile_ = LogFile();
  traceLevel_ = 0;
  noticesLogged_ = 0;
}

ReturnCode ZORMsg::iexception(ReturnCode severity, ZOR_Component component, long number,
                              Tokens tokens) {
  pending_ = {severity, number, std::move(tokens)};
  const bool logged =
      errorLog_.isOpen() && (severity < 0 || ++noticesLogged_ <= kMostNoticesLogged);
  if (logged || traceFile_.isOpen()) {
    const std::string entry =
        logEntry(severityLetter(severity), component, number, pending_.tokens);
    if (logged) errorLog_.writeLine(entry);
    traceFile_.writeLine(entry);
  }
  if (onMessage) onMessage(pending_);
  return severity;
}

void ZORMsg::itrace(ZOR_Component component, long level, long number, const Tokens& tokens) {
  if (traceLevel_ == 0 || level > traceLevel_) return;
  traceFile_.writeLine(logEntry('T', component, number, tokens));
}

std::string ZORMsg::logEntry(char kind, ZOR_Component component, long number,
                             const Tokens& tokens) const {
  return header_ + " [" + std::to_string(static_cast<int>(component)) + "] " + kind +
         std::to_string(number) + ' ' + messageText(number, tokens);
}

long ZORMsg::cvTraceLevel() { return getInstance().traceLevel_; }

template <typename Change>
void ZORMsg::changeStatus(Change change) {
  ZORMsg& service = getInstance();
  change(service.status_);
  if (service.onStatus) service.onStatus(service.status_);
}

void ZORMsg::writeStatus(long phase, long iteration, double progress, long qualityName,
                         double quality, long remark, Tokens remarkTokens) {
  changeStatus([&](RunStatus& status) {
    status = {phase, iteration, progress, qualityName, quality, remark, std::move(remarkTokens)};
  });
}

void ZORMsg::updateStatusPhase(long phase, long iteration, double progress) {
  changeStatus([&](RunStatus& status) {
    status.phase = phase;
    status.iteration = iteration;
    status.progress = progress;
  });
}

void ZORMsg::updateStatusIteration(long iteration, double progress) {
  changeStatus([&](RunStatus& status) {
    status.iteration = iteration;
    status.progress = progress;
  });
}

void ZORMsg::updateStatusProgress(double progress) {
  changeStatus([&](RunStatus& status) { status.progress = progress; });
}

void ZORMsg::incrementStatusProgress(double increment) {
  changeStatus(
      [&](RunStatus& status) { status.progress = std::min(status.progress + increment, 1.0); });
}

void ZORMsg::updateStatusQuality(long qualityName, double quality) {
  changeStatus([&](RunStatus& status) {
    status.qualityName = qualityName;
    status.quality = quality;
  });
}

void ZORMsg::updateStatusMessage(long remark, Tokens remarkTokens) {
  changeStatus([&](RunStatus& status) {
    status.remark = remark;
    status.remarkTokens = std::move(remarkTokens);
  });
}

void ZORDTrace::trace(ZOR_Component component, std::string_view source, std::string_view text) {
  if (ZORMsg::cvTraceLevel() == 0) return;
  ZORMsg::trace(component, 1, msg::kTraceText, std::string(source).append(": ").append(text));
}

}  // namespace zor
