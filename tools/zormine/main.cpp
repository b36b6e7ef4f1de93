// zormine: trains, tests and applies models on the tables of a SQLite database.

#include <algorithm>
#include <iostream>

#include "zormine/driver.h"

int main(int argc, char** argv) {
  using namespace zor::tool;

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty() || std::ranges::find(arguments, "--help") != arguments.end()) {
    printHelp(arguments.empty() ? std::cerr : std::cout, arguments);
    return arguments.empty() ? 1 : 0;
  }
  Console console("zormine");
  const auto line = CommandLine::parse(arguments);
  if (!line) {
    console.reportFailure(zor::kError);
    return 1;
  }
  return drive(*line, *line->kind->makeRun(), console);
}
