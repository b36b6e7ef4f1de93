/*
 * Turns the words of a zormine call into a CommandLine and prints the help. parse() looks up the
 * kind and mode, stores the name and value pairs, then checks them against the needs of that mode;
 * the first fault puts out a message and ends the parse. checkNeeds() and printKind() both read
 * needsOf(), so the help shows the rules that are enforced. Settings and option text are only
 * collected here, not interpreted.
 */
#include "zormine/command_line.h"

#include <algorithm>

#include "anacore/messages/message_service.h"
#include "anacore/text/files.h"
#include "zormine/messages.h"

namespace zor::tool {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: zormine KIND MODE --db FILE --table NAME [ARGUMENT]...

Trains, tests or applies a model on a SQLite table or view.

  --target COLUMN    the column to predict
  --fields A,B       the input columns; by default all but the target
  --discrete A,B     numeric columns whose values are codes rather than amounts
  --model RESULT     the result file of an earlier run
  --out RESULT       the result file to write, which the SQL import functions accept
  --into TABLE       a new table for the rows with their scores
  --set NAME=VALUE   one of the settings below; may be repeated
  --options TEXT     the option text of the run
)";

// --set is left out because it adds to a list instead of filling one member; readArguments()
// handles it apart.
constexpr std::pair<std::string_view, std::string CommandLine::*> kArguments[] = {
    {"--db", &CommandLine::database},       {"--table", &CommandLine::table},
    {"--target", &CommandLine::target},     {"--fields", &CommandLine::fields},
    {"--discrete", &CommandLine::discrete}, {"--model", &CommandLine::model},
    {"--out", &CommandLine::out},           {"--into", &CommandLine::into},
    {"--options", &CommandLine::options},
};

struct NeededArgument {
  std::string_view name;
  std::string CommandLine::*value;
  Need need;
};

// The order here is both the order in which faults are reported and the order in the help. --db
// and --table are absent because checkNeeds() demands them in every mode.
std::vector<NeededArgument> needsOf(const RunMode& mode) {
  return {{"--target", &CommandLine::target, mode.target},
          {"--model", &CommandLine::model, mode.model},
          {"--out", &CommandLine::out, mode.out},
          {"--into", &CommandLine::into, mode.into}};
}

std::string_view modeName(const RunMode& mode) {
  if (mode.mode == ZOR_UseMode::kTraining) return "train";
  return mode.mode == ZOR_UseMode::kTest ? "test" : "apply";
}

const RunKind* findKind(std::string_view name) {
  const auto found = std::ranges::find(runKinds(), name, &RunKind::name);
  // The pointer leads into the range of runKinds(), which has to yield the same elements at each
  // call; printHelp() also compares kinds by address.
  return found != runKinds().end() ? &*found : nullptr;
}

ReturnCode readKindAndMode(std::span<const std::string> arguments, CommandLine& line) {
  if (arguments.size() < 2) return miningError(msg::kArgumentMissing, "a KIND and a MODE");
  line.kind = findKind(arguments[0]);
  if (line.kind == nullptr) return miningError(msg::kUnknownKind, arguments[0]);
  const auto mode = std::ranges::find(line.kind->modes, arguments[1], modeName);
  if (mode == line.kind->modes.end()) {
    return miningError(msg::kUnknownMode, arguments[0], arguments[1]);
  }
  line.mode = *mode;
  return kDone;
}

ReturnCode readArguments(std::span<const std::string> arguments, CommandLine& line) {
  // Words are taken strictly in pairs, so a value may itself begin with dashes. With "--db data.db
  // --set", i = 2 finds --set as the last word and reports that it lacks a value. A name given
  // twice keeps its last value.
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    const auto* known = std::ranges::find_if(kArguments, [&](auto& a) { return a.first == name; });
    const bool isSetting = name == "--set";
    if (known == std::end(kArguments) && !isSetting) {
      return miningError(msg::kUnknownArgument, name);
    }
    if (i + 1 == arguments.size()) return miningError(msg::kArgumentLacksValue, name);
    (isSetting ? line.assignments.emplace_back() : line.*known->second) = arguments[i + 1];
  }
  return kDone;
}

ReturnCode checkNeeds(const CommandLine& line) {
  if (line.database.empty()) return miningError(msg::kArgumentMissing, "--db");
  if (line.table.empty()) return miningError(msg::kArgumentMissing, "--table");
  for (const auto& [name, value, need] : needsOf(line.mode)) {
    // An empty value counts as not given.
    const bool given = !(line.*value).empty();
    if (need == Need::kRequired && !given) return miningError(msg::kArgumentMissing, name);
    if (need == Need::kNever && given) return miningError(msg::kArgumentNotUsed, name);
  }
  // A run whose results may go to --out or to --into, but to neither, would work for nothing.
  const bool out = line.mode.out != Need::kNever;
  const bool into = line.mode.into != Need::kNever;
  // The loop has already caught a missing required one, so this concerns optional ones: with both
  // optional and empty the message names both, with --into ruled out only --out.
  if ((out || into) && line.out.empty() && line.into.empty()) {
    return miningError(msg::kArgumentMissing,
                       out && into ? "--out or --into" : (out ? "--out" : "--into"));
  }
  return kDone;
}

void printKind(std::ostream& out, const RunKind& kind) {
  out << '\n' << kind.name << ": " << kind.description << '\n';
  for (const RunMode& mode : kind.modes) {
    out << "  zormine " << kind.name << ' ' << modeName(mode);
    // A mode with a required target, an optional out and nothing else gives "--target [--out]".
    for (const auto& [name, value, need] : needsOf(mode)) {
      if (need == Need::kRequired) out << ' ' << name;
      if (need == Need::kOptional) out << " [" << name << ']';
    }
    out << '\n';
  }
  // The run is made only to ask it for its settings; it is not started.
  const auto run = kind.makeRun();
  Settings settings;
  run->addSettings(settings);
  settings.describe(out);
}

}  // namespace

std::optional<CommandLine> CommandLine::parse(std::span<const std::string> arguments) {
  CommandLine line;
  // The order matters: subspan(2) is valid only once readKindAndMode() has refused fewer than two
  // words, and checkNeeds() relies on the mode stored there.
  if (readKindAndMode(arguments, line) < 0 || readArguments(arguments.subspan(2), line) < 0 ||
      checkNeeds(line) < 0) {
    return std::nullopt;
  }
  return line;
}

void CommonSettings::addTo(Settings& settings, ZORMiningParameters& parameters) {
  // Filled in before the setting is added, so that the setting starts from the temporary
  // directory.
  parameters.pcvWorkingDirectory = ZORUFile::getTempDirectory();
  settings.add("SettingsName", parameters.pcvSettingsName,
               "the model's name; by default the table's");
  settings.add("OutputFields", parameters.pcvOutputFields,
               "the columns that --into copies; by default all");
  settings.add("CyclicFields", cyclicFields, "columns that wrap around, as COLUMN:START:PERIOD");
  settings.add("WorkingDirectory", parameters.pcvWorkingDirectory,
               "where rows are buffered between passes");
  settings.add("TraceLevel", parameters.pcvTraceLevel,
               "above 0, a trace goes to zorTQTrace.log in the temporary directory");
}

void printHelp(std::ostream& out, std::span<const std::string> arguments) {
  out << kUsage << "\nSettings of every kind, with their defaults:\n";
  ZORMiningParameters parameters;
  CommonSettings common;
  Settings settings;
  common.addTo(settings, parameters);
  settings.describe(out);

  // A name that is no kind also gives null, so a misspelt one brings the help of all kinds and no
  // error.
  const RunKind* only = arguments.empty() ? nullptr : findKind(arguments.front());
  for (const RunKind& kind : runKinds()) {
    if (only == nullptr || only == &kind) printKind(out, kind);
  }
}

}  // namespace zor::tool
