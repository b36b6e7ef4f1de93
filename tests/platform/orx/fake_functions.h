// Small external functions of every shape, for testing the SQLite binding without the libraries.
// Each shows in its result what it was given, so that a test can see every argument arrive.
#pragma once

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "orx/sqlite/sql_functions.h"
#include "orx/udf_signatures.h"

namespace orx::test {

// One call of a fake apply function.
struct ApplyEvent {
  int site;  // The number that the first call with a model and a record left in the scratchpad.
  int callType;
  Indicator modelNull;
  Indicator recordNull;
  bool noModel;  // Neither a model nor a record was passed.
  bool operator==(const ApplyEvent&) const = default;
};

class ApplyEvents {
 public:
  void add(const ApplyEvent& event);
  std::vector<ApplyEvent> take();
  // Forgets the events and numbers the sites from 1 again.
  void reset();
  int nextSite();

 private:
  std::mutex mutex_;
  std::vector<ApplyEvent> events_;
  int sites_ = 0;
};

ApplyEvents& applyEvents();

// Every fake under a name of its shape: "apply", "applyF", "impFile", ..., and "applData" built
// from the two record builders with locators.
std::span<const sqlite::SqlFunction> fakeFunctions();

}  // namespace orx::test
