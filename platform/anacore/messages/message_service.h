// Messages, trace and the status of a mining run.
//
// Every statement and every mining run owns a ZORMsg and makes it the current one of its thread,
// with a Scope, for the length of each call. The static functions reach the current service, so
// code deep in an engine can report without being handed anything, and statements that share a
// process never see each other's messages. A service is used by one thread at a time.
#pragma once

#include <concepts>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/messages/log_file.h"
#include "anacore/messages/return_code.h"
#include "anacore/text/numbers.h"

namespace zor {

enum class ZOR_Component { kFiles = 0, kMining = 2, kStatistics = 3, kFramework = 10 };

// Allocation failure. It travels as an exception to the boundary of the library or program.
using ZORMemoryException = std::bad_alloc;

using Tokens = std::vector<std::string>;

// Texts and numbers as the tokens of a message.
template <typename... Values>
Tokens makeTokens(const Values&... values) {
  [[maybe_unused]] const auto text = []<typename Value>(const Value& value) {
    if constexpr (std::integral<Value>) {
      return std::to_string(value);
    } else if constexpr (std::floating_point<Value>) {
      return zorRealToStringC(value);
    } else {
      return std::string(value);
    }
  };
  return {text(values)...};
}

struct Message {
  ReturnCode severity = kInformation;
  long number = 0;
  Tokens tokens;

  // The catalogue text with the tokens filled in.
  std::string text() const;
};

// Where a mining run stands. Phase, quality and remark are message numbers, 0 for none.
struct RunStatus {
  long phase = 0;
  long iteration = 0;
  double progress = 0.0;
  long qualityName = 0;
  double quality = 0.0;
  long remark = 0;
  Tokens remarkTokens;
};

class ZORMsg {
 public:
  // Makes a service the current one of this thread for as long as the scope lives.
  class Scope {
   public:
    explicit Scope(ZORMsg& service) noexcept;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    ZORMsg* outer_;
  };

  // The current service. Outside any scope it is one of the thread's own, which has no files.
  static ZORMsg& getInstance();

  // Starts over with these files; an empty path means none. The work goes on without an error log
  // that cannot be opened, but a trace that was asked for and cannot be had is an error.
  ReturnCode init(const std::string& errorLog, long traceLevel, const std::string& traceFile);
  // Closes the files.
  void exit();
  // The name that is logged with every message.
  void setMessageHeader(std::string_view header) { header_ = header; }

  // Logs a message, makes it the pending one and returns its severity.
  ReturnCode iexception(ReturnCode severity, ZOR_Component component, long number,
                        Tokens tokens = {});
  const Message& pending() const { return pending_; }
  void clearPending() noexcept {
    pending_.severity = kInformation;
    pending_.number = 0;
    pending_.tokens.clear();
  }

  // Writes a trace entry when tracing is on and `level` does not exceed the trace level.
  void itrace(ZOR_Component component, long level, long number, const Tokens& tokens = {});

  // A mining run's driver listens here to show messages and progress.
  std::function<void(const Message&)> onMessage;
  std::function<void(const RunStatus&)> onStatus;

  // The rest works on the current service.

  template <typename... Values>
  static ReturnCode exception(ReturnCode severity, ZOR_Component component, long number,
                              const Values&... tokens) {
    return getInstance().iexception(severity, component, number, makeTokens(tokens...));
  }

  // 0 when tracing is off. Worth testing before a trace text is built.
  static long cvTraceLevel();

  template <typename... Values>
  static void trace(ZOR_Component component, long level, long number, const Values&... tokens) {
    if (const long wanted = cvTraceLevel(); wanted == 0 || level > wanted) return;
    getInstance().itrace(component, level, number, makeTokens(tokens...));
  }

  static void writeStatus(long phase, long iteration, double progress, long qualityName,
                          double quality, long remark, Tokens remarkTokens = {});
  static void updateStatusPhase(long phase, long iteration, double progress);
  static void updateStatusIteration(long iteration, double progress);
  static void updateStatusProgress(double progress);
  // Adds to the progress, which goes no further than 1.
  static void incrementStatusProgress(double increment);
  static void updateStatusQuality(long qualityName, double quality);
  static void updateStatusMessage(long remark, Tokens remarkTokens = {});

 private:
  template <typename Change>
  static void changeStatus(Change change);
  std::string logEntry(char kind, ZOR_Component component, long number, const Tokens& tokens) const;

  std::string header_;
  Message pending_;
  RunStatus status_;
  LogFile errorLog_;
  LogFile traceFile_;
  long traceLevel_ = 0;
  long noticesLogged_ = 0;
};

class ZORDTrace {
 public:
  ZORDTrace() = delete;

  // One free line of trace, written whenever tracing is on.
  static void trace(ZOR_Component component, std::string_view source, std::string_view text);
};

// Short forms for the messages of the mining engines. Each returns its severity.

template <typename... Values>
ReturnCode miningError(long number, const Values&... tokens) {
  return ZORMsg::exception(kError, ZOR_Component::kMining, number, tokens...);
}

template <typename... Values>
ReturnCode miningWarning(long number, const Values&... tokens) {
  return ZORMsg::exception(kWarning, ZOR_Component::kMining, number, tokens...);
}

template <typename... Values>
ReturnCode miningInformation(long number, const Values&... tokens) {
  return ZORMsg::exception(kInformation, ZOR_Component::kMining, number, tokens...);
}

// An error about a file, a document or a record.
template <typename... Values>
ReturnCode fileError(long number, const Values&... tokens) {
  return ZORMsg::exception(kError, ZOR_Component::kFiles, number, tokens...);
}

}  // namespace zor
