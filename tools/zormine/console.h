// Shows a run's messages and progress on the standard error stream. While it lives, it is the
// message service of its thread.
//
// Warnings are shown as they come. Of the errors only the first is shown, by reportFailure, since
// the later ones merely pass it up. Progress and information appear only on a terminal.
#pragma once

#include <chrono>
#include <string>

#include "anacore/messages/message_service.h"

namespace zor::tool {

class Console {
 public:
  explicit Console(std::string program);
  ~Console();

  ZORMsg& service() { return service_; }
  void reportFailure(ReturnCode code);
  // The line that says why the signal ended the run, its line end included.
  std::string signalLine(int signal) const;
  // Messages name the file `hidden`, which the user never gave, as `shown`: a result file is
  // written under a staged name until the run succeeds.
  void nameFileAs(std::string hidden, std::string shown);

 private:
  void show(const Message& message);
  void show(const RunStatus& status);
  void printLine(const std::string& text);
  void eraseStatus();

  std::string program_;
  bool onTerminal_;
  bool statusShown_ = false;
  std::chrono::steady_clock::time_point lastStatus_;
  std::string firstError_;
  std::string hiddenFile_;
  std::string shownFile_;
  ZORMsg service_;
  ZORMsg::Scope scope_{service_};
};

}  // namespace zor::tool
