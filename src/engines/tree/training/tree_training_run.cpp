/*
 * Carries one tree run from the mining parameters to an exit status. The options are settled
 * first, then the result file is opened, and then one classifier grows, prunes or applies a tree,
 * writing to that file. Failures travel back as status codes, except an abort, which is thrown and
 * becomes a status in the outer function.
 */
#include "engines/tree/training/tree_training_run.h"

#include <fstream>
#include <iostream>

#include "anacore/messages/message_service.h"
#include "anacore/text/files.h"
#include "engines/tree/messages.h"
#include "engines/tree/training/messages.h"
#include "engines/tree/training/sprint_classifier.h"

namespace zor::tree {
namespace {

int run(ZORTreeClassifParameters& parameters, const std::vector<std::string>& commandLine,
        const std::string& optionText, std::ostream& console, TreeOptions& options,
        bool& usageOnly) {
  if (setOrdinaryOptions(parameters, options) != kDone) return kError;
  const OptionOutcome outcome = setPowerAndCmdLineOptions(optionText, options, console);
  // Only a stop with status 0 counts as usage output; a stop with any other status leaves the flag
  // false.
  usageOnly = outcome.stop && outcome.status == 0;
  if (outcome.stop) return outcome.status;
  if (SetFlags(options) != kDone) return kError;
  // The option text may name the files; the parameters have the last word when they do.
  if (!parameters.pcvInputResultFile.empty()) options.InFileName = parameters.pcvInputResultFile;
  if (options.InFileName.empty() && parameters.cvUseMode != ZOR_UseMode::kTraining) {
    options.InFileName = parameters.pcvInputResultFile;
  }
  if (parameters.pcvResultFile.empty()) parameters.pcvResultFile = options.OutFileName;

  std::ofstream result;
  std::ofstream discard;
  std::ostream* out = &discard;
  if (!parameters.pcvResultFile.empty()) {
    // Opening truncates an earlier result, so it waits until the options are settled: a usage
    // request or a bad option returns before this point.
    result.open(parameters.pcvResultFile, std::ios::binary | std::ios::trunc);
    if (!result) {
      miningError(msg::kFileNotOpened, parameters.pcvResultFile, "2");
      return kError;
    }
    out = &result;
  }
  // Nine significant digits are enough to read any float back unchanged.
  out->precision(9);
  SPRINTClassifier classifier(options, parameters, commandLine, *out);
  if (options.PruneTree == 0 && classifier.parseParamFile() != kDone) return kError;
  if (options.GenerateTree != 0) {
    classifier.initialize();
    classifier.build();
    classifier.prune(classifier.inFile());
    if (!options.RulesFileName.empty()) {
      std::ofstream rules(options.RulesFileName);
      if (rules) classifier.printRules(rules);
      rules.close();
      // Closing also flushes, so this one test covers a file that did not open, a failed write and
      // a failed last flush.
      if (!rules) return miningError(msg::kRulesNotWritten, options.RulesFileName, systemReason());
    }
  } else if (options.PruneTree != 0) {
    std::ifstream in(options.InFileName, std::ios::binary);
    if (!in) return miningError(msg::kFileNotOpened, options.InFileName, "1");
    classifier.readTree(options.TreeName, in, false);
    classifier.prune(in);
  } else {
    if (options.UseMode == 2) {
      // The apply run looks for the tree before it reads anything else.
      std::string line;
      bool found = false;
      while (std::getline(classifier.inFile(), line)) found = found || line == options.TreeName;
      if (!found) {
        miningError(msg::kTreeLabelMissing, options.TreeName, options.InFileName);
        return kError;
      }
      // The scan ran to the end of the file and left the fail bit set. On a failed stream seekg
      // does nothing, so the state is cleared first, and readTree then starts from the top.
      classifier.inFile().clear();
      classifier.inFile().seekg(0);
    }
    classifier.readTree(options.TreeName, classifier.inFile(), true);
    classifier.classifyData(1);
    classifier.printApplyResults();
  }
  out->flush();
  if (!*out) return miningError(msg::kResultNotSaved, parameters.pcvResultFile, systemReason());
  // The charts are appended to the result file once everything else is in it.
  if (options.ApplyTree == 0 && !parameters.pcvResultFile.empty()) {
    // printGainCharts gets the file by name, not this stream, so the stream lets go of it first.
    result.close();
    classifier.printGainCharts(parameters.pcvResultFile);
  }
  return 0;
}

}  // namespace

TreeRunEnd runTreeTraining(ZORTreeClassifParameters& parameters,
                           const std::vector<std::string>& commandLine,
                           const std::string& optionText, std::ostream& console) {
  TreeOptions options;
  TreeRunEnd end;
  try {
    end.status = run(parameters, commandLine, optionText, console, options, end.usageOnly);
  } catch (const TreeRunAborted& aborted) {
    // Unwinding has already destroyed the classifier and closed the streams; exceptions of other
    // types pass through to the caller.
    end.status = aborted.status;
  }
  return end;
}

}  // namespace zor::tree
