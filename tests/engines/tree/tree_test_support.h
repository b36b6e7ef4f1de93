// Opening and scoring trees through the engine's entry points, as the framework does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/messages/message_service.h"
#include "engines/tree/tree_engine.h"

namespace zor::tree::test {

// Collects the numbers of the messages raised while it lives.
class Messages {
 public:
  Messages() : scope_(service_) {
    service_.onMessage = [this](const Message& m) { numbers.push_back(m.number); };
  }
  std::vector<long> numbers;

 private:
  ZORMsg service_;
  ZORMsg::Scope scope_;
};

struct Score {
  ReturnCode code;
  std::optional<std::string> label;
  std::optional<double> confidence;
};

class OpenTree {
 public:
  explicit OpenTree(std::string_view pmml);
  OpenTree(const OpenTree&) = delete;
  OpenTree& operator=(const OpenTree&) = delete;
  ~OpenTree() { zorTreeClassApply_close(handle_); }

  ReturnCode code() const { return code_; }
  Score score(const std::string& record) const;

 private:
  void* handle_ = nullptr;
  ReturnCode code_;
};

// A record of named values; a value that is nothing is missing.
struct Value {
  std::string name;
  std::optional<double> number;
  std::optional<std::string> text;
};
std::string record(const std::vector<Value>& values);

}  // namespace zor::tree::test
