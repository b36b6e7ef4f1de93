// The arguments of zormine.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "zormine/mining_run.h"

namespace zor::tool {

struct CommandLine {
  const RunKind* kind = nullptr;
  RunMode mode{};
  std::string database;
  std::string table;
  std::string target;
  std::string fields;
  std::string discrete;
  std::string model;
  std::string out;
  std::string into;
  std::string options;
  std::vector<std::string> assignments;

  // Nothing, after a message, unless the arguments are those that their kind and mode need.
  static std::optional<CommandLine> parse(std::span<const std::string> arguments);
};

// The settings that every kind has.
struct CommonSettings {
  NameList cyclicFields;

  void addTo(Settings& settings, ZORMiningParameters& parameters);
};

// Of the kind that the first argument names, or else of all.
void printHelp(std::ostream& out, std::span<const std::string> arguments);

}  // namespace zor::tool
