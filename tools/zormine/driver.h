// Carries out one mining run as a command line asks for it.
#pragma once

#include "zormine/command_line.h"
#include "zormine/console.h"
#include "zormine/mining_run.h"

namespace zor::tool {

// Gives the exit status of the program, having shown why when it is not 0. A run that fails leaves
// the database and an existing result file as they were. From here on a signal that ends the run
// removes the files that it had begun and says so on the console.
int drive(const CommandLine& line, MiningRun& run, Console& console);

}  // namespace zor::tool
