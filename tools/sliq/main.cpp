// sliq: the tree training tool. `sliq -par FILE [options]` carries out the tree run that the
// parameter file describes, in zormine's arguments ("tree train --db data.db ..."); the options
// of the command line are in the tree training's option language and follow the file's own
// --options, so that they have the last word.
//
// Exit status: 0 after a run or the usage text, -1 without a parameter file, -2 after an error.

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "anacore/messages/message_service.h"
#include "engines/tree/messages.h"
#include "engines/tree/training/tree_options.h"
#include "sliq/messages.h"
#include "zormine/driver.h"

namespace {

using namespace zor;

constexpr int kNoParameterFile = -1;
constexpr int kFailed = -2;

// The arguments of the command line without "-par" and its value: what stays is option text.
std::vector<const char*> withoutParameterFile(int argc, char** argv) {
  std::vector<const char*> kept{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "-par") {
      ++i;
      continue;
    }
    kept.push_back(argv[i]);
  }
  return kept;
}

// The words of the parameter file, a quoted piece being one word as in the option language; lines
// are only blanks between words. Nothing when the file cannot be read.
std::optional<std::vector<std::string>> readParameterFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  std::vector<std::string> arguments;
  int more = 1;
  for (int n = 1;; ++n) {
    std::string token = tree::getToken(text, n, more);
    if (more == 0) break;
    arguments.push_back(std::move(token));
  }
  return arguments;
}

// The file's arguments with the command line's option text after the file's own.
void addOptionText(std::vector<std::string>& arguments, const std::string& optionText) {
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "--options") {
      arguments[i + 1].append(" ").append(optionText);
      return;
    }
  }
  arguments.emplace_back("--options");
  arguments.push_back(optionText);
}

int run(int argc, char** argv) {
  const std::vector<const char*> kept = withoutParameterFile(argc, argv);
  const std::string optionText =
      tree::getCmdLineOptions(static_cast<int>(kept.size()), kept.data());
  tool::Console console("sliq");
  {
    // The option text is checked before anything is read; "-help" ends here.
    tree::TreeOptions checked;
    const tree::OptionOutcome outcome =
        tree::setPowerAndCmdLineOptions(optionText, checked, std::cout);
    if (outcome.stop) {
      if (outcome.status != 0) console.reportFailure(kError);
      return outcome.status == 0 ? 0 : kFailed;
    }
  }
  const std::string parameterFile = tree::getParameterFileName(argc, argv);
  if (parameterFile.empty()) {
    std::cerr << "sliq: no parameter file; give it with -par FILE\n";
    tree::printHelp(std::cerr);
    return kNoParameterFile;
  }
  auto arguments = readParameterFile(parameterFile);
  if (!arguments) {
    miningError(tree::msg::kFileNotOpened, parameterFile, "1");
    console.reportFailure(kError);
    return kFailed;
  }
  if (arguments->empty() || arguments->front() != "tree") {
    miningError(tool::sliq::msg::kNotATreeRun, parameterFile);
    console.reportFailure(kError);
    return kFailed;
  }
  addOptionText(*arguments, std::string(optionText));
  const auto line = tool::CommandLine::parse(*arguments);
  if (!line) {
    console.reportFailure(kError);
    return kFailed;
  }
  return tool::drive(*line, *line->kind->makeRun(), console) == 0 ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
