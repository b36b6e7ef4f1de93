/*
 * Puts a run's messages and progress on standard error. The constructor hooks the object into
 * service_, whose callbacks hold this, so it must stay at its address while they can be called.
 * Warnings are printed at once, but of the errors only the first is kept, until reportFailure()
 * prints it. printLine() erases the status line first, so that the text does not run into it.
 */
#include "zormine/console.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <utility>

#include "anacore/messages/catalogue.h"
#include "anacore/text/zor_string.h"
#include "zormine/messages.h"

namespace zor::tool {
namespace {

constexpr std::chrono::milliseconds kStatusInterval{100};
constexpr std::size_t kStatusWidth = 79;
constexpr int kQualityDigits = 4;
constexpr std::string_view kEraseLine = "\r\033[K";

// A message number of 0 means that the part is absent, and a negative quality is left out. The cut
// at 79 keeps the text within one row of an 80-column terminal, as kEraseLine clears a single row.
std::string statusLine(const RunStatus& status) {
  std::string line = ZORString::fromRealDecimal(100.0 * status.progress, 0) + "%";
  if (status.phase != 0) line += "  " + messageText(status.phase);
  if (status.qualityName != 0 && status.quality >= 0.0) {
    line += "  " + messageText(status.qualityName) + " " +
            ZORString::fromRealC(status.quality, kQualityDigits);
  }
  if (status.remark != 0 && status.remark != status.phase) {
    line += "  " + messageText(status.remark, status.remarkTokens);
  }
  return line.substr(0, kStatusWidth);
}

}  // namespace

Console::Console(std::string program)
    : program_(std::move(program)), onTerminal_(isatty(STDERR_FILENO) != 0) {
  service_.setMessageHeader(program_);
  service_.onMessage = [this](const Message& message) { show(message); };
  if (onTerminal_) service_.onStatus = [this](const RunStatus& status) { show(status); };
}

Console::~Console() { eraseStatus(); }

void Console::reportFailure(ReturnCode code) {
  printLine(firstError_.empty() ? messageText(msg::kRunFailed, makeTokens(code)) : firstError_);
}

std::string Console::signalLine(int signal) const {
  const std::string why =
      signal == SIGXFSZ
          ? messageText(msg::kFileSizeLimit)
          : messageText(msg::kStoppedBySignal,
                        makeTokens("SIG" + std::string(sigabbrev_np(signal)), strsignal(signal)));
  // On a terminal the line takes the place of a status line that may be shown.
  return std::string(onTerminal_ ? kEraseLine : "") + program_ + ": " + why + '\n';
}

void Console::nameFileAs(std::string hidden, std::string shown) {
  hiddenFile_ = std::move(hidden);
  shownFile_ = std::move(shown);
}

void Console::show(const Message& message) {
  Message named = message;
  // An empty hidden name would match everywhere and the loop would not end. The search goes on
  // behind the inserted name for the same reason: the shown name may contain the hidden one.
  if (!hiddenFile_.empty()) {
    for (std::string& token : named.tokens) {
      for (auto at = token.find(hiddenFile_); at != std::string::npos;
           at = token.find(hiddenFile_, at + shownFile_.size())) {
        token.replace(at, hiddenFile_.size(), shownFile_);
      }
    }
  }
  if (named.severity < 0) {
    if (firstError_.empty()) firstError_ = named.text();
  } else if (named.severity != kInformation) {
    printLine("warning: " + named.text());
  } else if (onTerminal_) {
    printLine(named.text());
  }
}

void Console::show(const RunStatus& status) {
  const auto now = std::chrono::steady_clock::now();
  // After a status drawn at 0 ms, one at 60 ms is dropped and one at 120 ms is drawn. Once
  // printLine() has erased the status, the next is drawn without waiting.
  if (statusShown_ && now - lastStatus_ < kStatusInterval) return;
  lastStatus_ = now;
  statusShown_ = true;
  std::cerr << kEraseLine << statusLine(status);
}

void Console::printLine(const std::string& text) {
  eraseStatus();
  std::cerr << program_ << ": " << text << '\n';
}

void Console::eraseStatus() {
  if (std::exchange(statusShown_, false)) std::cerr << kEraseLine;
}

}  // namespace zor::tool
