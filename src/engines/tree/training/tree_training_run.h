// A training, test or apply run of a decision tree, from the mining parameters and the option text
// to the result file.
//
// Build run: read the records, grow, write the unpruned tree, prune, classify the training records
// again, and write the classification result, the statistics, the trees and the distributions.
// Prune run: the same from a tree file. Test and apply runs: read the tree and classify the data,
// writing the output table and, with a class field, the result and statistics.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "anacore/messages/return_code.h"
#include "engines/tree/training/tree_options.h"

namespace zor::tree {

// How a run ended: the tool's exit status, and whether it only wrote the usage text, which leaves
// the result file and the output table as they were.
struct TreeRunEnd {
  int status = 0;
  bool usageOnly = false;
};

// `commandLine` is the run's arguments, given in the tree file's header; `optionText` is in the
// option language. Messages and the usage text go to `console`.
TreeRunEnd runTreeTraining(ZORTreeClassifParameters& parameters,
                           const std::vector<std::string>& commandLine,
                           const std::string& optionText, std::ostream& console);

}  // namespace zor::tree
