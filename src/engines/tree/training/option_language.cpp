/*
 * Fills a TreeOptions from two sources: option text and the ZORTreeClassifParameters block. For
 * text, getCmdLineOptions joins the arguments into one string, and setPowerAndCmdLineOptions has
 * an OptionReader walk it token by token, each keyword fetching its own values through the same
 * token counter. An options file named in the text is walked by the same reader at that point, so
 * settings that follow it replace its own. setOrdinaryOptions checks the whole block before it
 * writes a field. SetFlags turns the algorithm letters into numbers, so it has to run after
 * whatever sets those letters.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "engines/tree/messages.h"
#include "engines/tree/training/messages.h"
#include "engines/tree/training/tree_options.h"

namespace zor::tree {
namespace {

// The largest budget in MiB whose count of bytes fits the budget's 64 bits.
constexpr long long kMostMiB = kMostMemoryMiB;

// Options files may name further options files, but not without end.
constexpr int kMaxOptionsNesting = 16;

int wordCount(std::string_view text) { return static_cast<int>(words(text).size()); }

// Words count from 1; a number outside the text gives an empty string rather than an out-of-range
// access.
std::string wordAt(std::string_view text, int n) {
  const auto pieces = words(text);
  return n >= 1 && n <= std::ssize(pieces) ? std::string(pieces[n - 1]) : std::string();
}

// The token rule with the count of words already passed as an argument.
std::string tokenFrom(std::string_view text, int n, int passed, int& more) {
  // Each turn handles the plain words before the next quote, then the quoted piece, which is one
  // token whatever blanks it holds. In `-in "my file" -S`, token 2 is `my file`: one word passed,
  // then the quoted piece makes two. Token 3 is `-S`, and asking for token 4 sets more to 0.
  for (;;) {
    const std::size_t quote = text.find('"');
    const std::string_view before = text.substr(0, quote);
    const std::string_view after =
        quote == std::string_view::npos ? std::string_view() : text.substr(quote + 1);
    const int w = wordCount(before);
    // passed is below n here, so n - passed is at least 1 and names a word of this stretch.
    if (passed + w >= n) {
      more = 1;
      return wordAt(before, n - passed);
    }
    passed += w;
    // Nothing follows the stretch, so the text has fewer than n tokens. more tells this apart from
    // a quoted empty token, which also returns an empty string but sets more to 1.
    if (after.empty()) {
      more = 0;
      return {};
    }
    // Without a closing quote the token runs to the end of the text, and rest is empty.
    const std::size_t close = after.find('"');
    const std::string_view quoted = after.substr(0, close);
    const std::string_view rest =
        close == std::string_view::npos ? std::string_view() : after.substr(close + 1);
    ++passed;
    if (passed == n) {
      more = 1;
      return std::string(quoted);
    }
    text = rest;
  }
}

// Only the first character of an algorithm's name counts, so `gini` and `g` are the same choice. A
// missing name gives the null character, which SetFlags refuses.
char letter(const std::string& text) { return text.empty() ? '\0' : text[0]; }

constexpr long long kMostInt = std::numeric_limits<int>::max();
constexpr double kMostFloat = std::numeric_limits<float>::max();
constexpr double kMostDouble = std::numeric_limits<double>::max();

// Removes blanks only, not tabs. A token can end in a blank only when it was quoted.
std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Walks one option text and writes each setting straight into the caller's TreeOptions, so
// settings made before a refusal stay in place. It holds references to the options and the
// console, which must outlive it.
class OptionReader {
 public:
  OptionReader(TreeOptions& options, std::ostream& console)
      : options_(options), console_(console) {}

  // Calls itself through optionsFile for a nested file. Each level has its own token counter and
  // more flag, while refused_ is shared, so a refusal inside a file also ends the texts that named
  // it.
  OptionOutcome apply(const std::string& text, std::vector<std::string>& openFiles) {
    int more = 1;
    for (int i = 1;; ++i) {
      const std::string token = getToken(text, i, more);
      if (more == 0) return {};
      // Advancing i here makes the loop continue after the value. A keyword must therefore call
      // value exactly once for each value it takes, or the next value would be read as a keyword.
      const auto value = [&] { return getToken(text, ++i, more); };
      OptionOutcome outcome = keyword(token, value, openFiles);
      // Tested before more, so that a refused value is reported as an error even when the text
      // ended with it.
      if (refused_) return {true, kError};
      if (outcome.stop) return outcome;
      if (more == 0) return {};
    }
  }

 private:
  // A value is read whole: a text that is not a number, or a number outside the option's range,
  // is refused with the option and its range named, and the option keeps its value.
  long long whole(const std::string& option, const std::string& text, long long low, long long high,
                  long long current) {
    // The range is checked on the long long, before a caller such as wholeInt narrows the number
    // to int.
    const auto number = zorStringToInteger(text);
    if (!number || *number < low || *number > high) {
      miningError(msg::kBadOptionValue, option, std::to_string(low), std::to_string(high), text);
      refused_ = true;
      return current;
    }
    return *number;
  }
  int wholeInt(const std::string& option, const std::string& text, int current) {
    return static_cast<int>(whole(option, text, 0, kMostInt, current));
  }
  double real(const std::string& option, const std::string& text, double low, double high,
              double current) {
    const auto number = zorStringToRealC(text);
    // The test for finite numbers is needed for NaN, which would pass both range comparisons.
    if (!number || !std::isfinite(*number) || *number < low || *number > high) {
      // A lower bound of -kMostDouble marks an option without a range of its own, so the message
      // names only the option and the text.
      if (low == -kMostDouble) {
        miningError(msg::kOptionNotANumber, option, text);
      } else {
        miningError(msg::kBadOptionValue, option, zorRealToStringC(low), zorRealToStringC(high),
                    text);
      }
      refused_ = true;
      return current;
    }
    return *number;
  }
  float realFloat(const std::string& option, const std::string& text, double low, double high,
                  float current) {
    return static_cast<float>(real(option, text, low, high, current));
  }
  // A share given in percent, rounded to float before and after the division.
  float percent(const std::string& option, const std::string& text, float current) {
    // The current share is scaled to percent only to serve as the fallback. A refusal returns
    // current itself, which avoids the rounding of a trip through percent. An accepted 95 becomes
    // 0.95.
    const double value = real(option, text, 0.0, 100.0, current * 100.0);
    if (refused_) return current;
    return static_cast<float>(static_cast<float>(value) / 100.0F);
  }

  // The keywords fall into three groups; every keyword is in one of them, so the order of the
  // groups does not matter.
  template <typename Value>
  OptionOutcome keyword(const std::string& token, Value value,
                        std::vector<std::string>& openFiles) {
    if (token == "-options") return optionsFile(value(), openFiles);
    // Help ends the reading with code 0; the tokens after it are not looked at.
    if (token == "-help") {
      printHelp(console_);
      return {true, 0};
    }
    // A group fetches a value only after it has recognised the token, so trying one group after
    // another does not move the token counter.
    if (auto outcome = runKeyword(token, value)) return *outcome;
    if (limitKeyword(token, value) || algorithmKeyword(token, value)) return {};
    return refuse(token);
  }

  // Files, run modes and the memory budget; nothing when the token is none of them.
  template <typename Value>
  std::optional<OptionOutcome> runKeyword(const std::string& token, Value& value) {
    TreeOptions& o = options_;
    if (token == "-in") {
      o.InFileName = value();
    } else if (token == "-apply" || token == "-prune") {
      // Both modes work on an existing tree, so growth is turned off. For the value `credit`,
      // TreeName becomes `credit.tree` and DistrName `credit.tree.distr`.
      const bool apply = token == "-apply";
      o.ApplyTree = apply ? 1 : 0;
      o.PruneTree = apply ? 0 : 1;
      o.GenerateTree = 0;
      o.TreeName = value() + ".tree";
      o.DistrName = o.TreeName + ".distr";
      if (!apply) o.UnprunedTree = 0;
    } else if (token == "-space") {
      o.WorkSpace = value();
    } else if (token == "-text") {
      o.RulesFileName = value();
    } else if (token == "-out") {
      o.OutFileName = value();
    } else if (token == "-buf") {
      // A count whose bytes do not fit the budget's 64 bits is refused, as is a negative one.
      const long long count = whole(token, value(), 0, kMostMiB, 0);
      // The count is in MiB: 64 gives 67108864 bytes. The fallback of 0 passed above is never
      // stored, because a refusal skips this assignment.
      if (!refused_) o.BufSize = count * 1048576LL;
    } else if (token == "-memChkRelax") {
      o.MemCheckRelaxation = realFloat(token, value(), 0.0, kMostFloat, o.MemCheckRelaxation);
    } else if (token == "-list") {
      o.MinListSize = wholeInt(token, value(), o.MinListSize);
    } else if (token == "-onDisk") {
      o.DiskBased = 1;
    } else if (token == "-multiple") {
      o.MultipleFiles = 1;
    } else if (token == "-unified") {
      o.UnifiedPass = 1;
    } else if (token == "-depthFirst") {
      o.DepthFirst = 1;
    } else if (token == "-par") {
      // The name is fetched and dropped, since getParameterFileName takes it from the arguments.
      // Without this call it would be read as the next keyword and refused.
      value();
    } else {
      return std::nullopt;
    }
    return OptionOutcome{};
  }

  // The limits of growth and pruning.
  template <typename Value>
  bool limitKeyword(const std::string& token, Value& value) {
    TreeOptions& o = options_;
    if (token == "-growthSize") {
      o.GrowthMinNodeSize = wholeInt(token, value(), o.GrowthMinNodeSize);
    } else if (token == "-pruneSize") {
      o.PruneMinNodeSize = wholeInt(token, value(), o.PruneMinNodeSize);
    } else if (token == "-growthDepth") {
      o.GrowthMaxDepth = wholeInt(token, value(), o.GrowthMaxDepth);
    } else if (token == "-pruneDepth") {
      o.PruneMaxDepth = wholeInt(token, value(), o.PruneMaxDepth);
    } else if (token == "-growthPurity") {
      o.GrowthMinPurity = percent(token, value(), o.GrowthMinPurity);
    } else if (token == "-acc") {
      o.MaxNodeAccuracy = percent(token, value(), o.MaxNodeAccuracy);
    } else if (token == "-pruneFactor") {
      // Read in the C notation: this system's texts do not depend on the locale.
      o.PruneFactor = real(token, value(), -kMostDouble, kMostDouble, o.PruneFactor);
    } else if (token == "-pruningWeighting") {
      o.PruningWeighting = real(token, value(), -kMostDouble, kMostDouble, o.PruningWeighting);
    } else if (token == "-distrSizeThreshold") {
      o.DistrSizeThreshold = wholeInt(token, value(), o.DistrSizeThreshold);
    } else {
      return false;
    }
    return true;
  }

  // The algorithms, the weights and the outputs asked for.
  template <typename Value>
  bool algorithmKeyword(const std::string& token, Value& value) {
    TreeOptions& o = options_;
    if (token == "-pruning") {
      o.pruningAlgName = letter(value());
    } else if (token == "-scale") {
      o.Scaling = 1;
    } else if (token == "-featureWeight") {
      // The name and the weight are fetched in separate statements because their order in the text
      // matters, and C++ does not fix the order in which function arguments are evaluated.
      const std::string name = value();
      const float weight = realFloat(token, value(), -kMostFloat, kMostFloat, 1.0F);
      if (!refused_) o.setWeight(name, weight);
    } else if (token == "-mdl") {
      o.TreePruning = 1;
    } else if (token == "-S") {
      o.FeatureSelection = 1;
    } else if (token == "-sub") {
      o.subsettingAlgName = letter(value());
    } else if (token == "-i") {
      o.splitIndexName = letter(value());
    } else if (token == "-numGainCharts") {
      // Accepts a fraction and cuts it toward zero: 3.7 gives 3. The upper bound keeps the result
      // within int.
      o.MaxNumGainCharts =
          static_cast<int>(std::trunc(real(token, value(), 0.0, kMostInt, o.MaxNumGainCharts)));
    } else if (token == "-sampleFraction") {
      o.SampleFrac = realFloat(token, value(), 0.0, 1.0, o.SampleFrac);
    } else if (token == "-confidenceOnlyforClass" || token == "-gains") {
      o.ConfidenceOnlyforClass = withoutTrailingBlanks(value());
      o.ConfidenceOnlyforClassSpecified = 1;
    } else {
      return false;
    }
    return true;
  }

  OptionOutcome refuse(const std::string& token) {
    miningError(msg::kUnknownOption, token);
    return {true, kError};
  }

  OptionOutcome optionsFile(const std::string& name, std::vector<std::string>& openFiles) {
    options_.OptionsFileName = name;
    // openFiles is the chain of files being read, not a list of all files seen. The same file may
    // thus be named twice in a row, but not from within itself. Names are compared as written.
    // With 16 files open, a further one is refused.
    if (std::ssize(openFiles) >= kMaxOptionsNesting ||
        std::find(openFiles.begin(), openFiles.end(), name) != openFiles.end()) {
      miningError(msg::kOptionsLoop, name);
      return {true, kError};
    }
    std::string text;
    if (readOptionsFile(name, text) < 0) return {true, kError};
    // The name stays on the chain just while its text is applied, and is removed whatever the
    // outcome, so the chain is right for the caller's next token.
    openFiles.push_back(name);
    OptionOutcome outcome = apply(text, openFiles);
    openFiles.pop_back();
    return outcome;
  }

  TreeOptions& options_;
  std::ostream& console_;
  // Set by a refused number and not reset, so a reader that has refused once reports an error from
  // then on.
  bool refused_ = false;
};

}  // namespace

// An input without an entry weighs 1.
float TreeOptions::weightOf(const std::string& name) const {
  for (const auto& [known, weight] : FeatureWeights) {
    if (known == name) return weight;
  }
  return 1.0F;
}

// Replaces the weight of a known name instead of adding a second entry, so the last setting
// counts. weightOf returns the first match and would miss a later duplicate.
void TreeOptions::setWeight(const std::string& name, float weight) {
  for (auto& [known, value] : FeatureWeights) {
    if (known == name) {
      value = weight;
      return;
    }
  }
  FeatureWeights.emplace_back(name, weight);
}

// The first -par decides. Both a missing -par and one without a name after it give an empty
// string.
std::string getParameterFileName(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "-par") return i + 1 < argc ? argv[i + 1] : "";
  }
  return {};
}

std::string getCmdLineOptions(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto pieces = words(argument);
    // The sizes are compared so that an argument with blanks around its one word is quoted too and
    // keeps them. An empty argument has no words and becomes a pair of quotes, which getToken
    // returns as an empty token.
    const bool oneWord = pieces.size() == 1 && pieces[0].size() == argument.size();
    if (oneWord) {
      text.append(argument);
    } else {
      text.append("\"").append(argument).append("\"");
    }
    text.push_back(' ');
  }
  return text;
}

// Tokens count from 1. The scan starts afresh at each call, so no state is kept between calls.
std::string getToken(const std::string& text, int n, int& more) {
  return tokenFrom(text, n, 0, more);
}

OptionOutcome setPowerAndCmdLineOptions(const std::string& text, TreeOptions& options,
                                        std::ostream& console) {
  std::vector<std::string> openFiles;
  return OptionReader(options, console).apply(text, openFiles);
}

// Returns the number of words, 0 for an empty file, or -1 when it cannot be opened. Line ends and
// runs of blanks become one blank, inside quotes as well; a quoted piece of two words counts as
// two here.
int readOptionsFile(const std::string& name, std::string& text) {
  text.clear();
  std::ifstream in(name);
  if (!in) {
    miningError(msg::kFileNotOpened, name, "1");
    return -1;
  }
  // Every word counts, the last one too when no line end follows it.
  int count = 0;
  for (std::string word; in >> word; ++count) {
    if (!text.empty()) text.push_back(' ');
    text.append(word);
  }
  return count;
}

void printHelp(std::ostream& out) { out << "sliq usage:\n\n    sliq -par <parfile>\n\n"; }

// Case matters in the letters: m and M are different pruning algorithms. The first bad letter ends
// the function, with the numbers set before it left in place.
int SetFlags(TreeOptions& o) {
  switch (o.pruningAlgName) {
    case 'm':
      o.PruningAlg = 0;
      break;
    case 'M':
      o.PruningAlg = 1;
      break;
    case 'B':
      // PruneTreeForAcc takes 2 as both methods in turn: full MDL pruning, then partial.
      o.PruningAlg = 2;
      break;
    default:
      std::cerr << "Invalid pruning algorithm (" << o.pruningAlgName
                << ") specified\n  valid choices (m - MDL, M - Partial-MDL,"
                << " B- Full and Partial MDL\n";
      miningError(msg::kBadPruningLetter, std::string(1, o.pruningAlgName));
      return kError;
  }
  switch (o.splitIndexName) {
    case 'g':
      o.SplitIndex = 0;
      break;
    case 't':
      o.SplitIndex = 1;
      break;
    case 'm':
      o.SplitIndex = 2;
      break;
    case 'n':
      o.SplitIndex = 3;
      break;
    case 'r':
      o.SplitIndex = 4;
      break;
    default:
      std::cerr << "Invalid splitting index " << o.splitIndexName
                << " specified\n  valid choices (m - MDL, g - GINI, t - TWOING,"
                << " n - TWOING (w/o end/cut pref)\n";
      miningError(msg::kBadSplitLetter, std::string(1, o.splitIndexName));
      return kError;
  }
  switch (o.subsettingAlgName) {
    case 'e':
      // With 0, the search tries every subset of categories, which is the case
      // warnOfLongSubsetSearches looks at.
      o.SubsetStrat = 0;
      break;
    case 'g':
      o.SubsetStrat = 1;
      break;
    default:
      std::cerr << "Invalid subsetting algorithm " << o.subsettingAlgName
                << " specified\n  valid choices (e - enumerate, g - greeedy\n";
      miningError(msg::kBadSubsetLetter, std::string(1, o.subsettingAlgName));
      return kError;
  }
  // A run that grows a tree gets MDL pruning switched on, with or without -mdl. GenerateTree is
  // read as it stands at this call.
  if (o.GenerateTree != 0) o.TreePruning = 1;
  return kDone;
}

namespace {

// A setting outside its range is refused by name, with the range, before anything is read.
bool settingFits(const char* name, long value, long low, long high) {
  if (value >= low && value <= high) return true;
  miningError(msg::kBadSettingValue, name, std::to_string(low), std::to_string(high),
              std::to_string(value));
  return false;
}

bool settingFits(const char* name, double value, double low, double high) {
  // Written as a test for being inside the range, so NaN, which fails every comparison, is
  // refused.
  if (value >= low && value <= high) return true;
  miningError(msg::kBadSettingValue, name, zorRealToStringC(low), zorRealToStringC(high),
              zorRealToStringC(value));
  return false;
}

}  // namespace

// Zero in the depth, purity or record count means not set, and the option keeps the value it had.
int setOrdinaryOptions(const ZORTreeClassifParameters& p, TreeOptions& o) {
  // The chain stops at the first setting that does not fit, so one refusal is reported, and the
  // options are still untouched at that point.
  const bool fits =
      settingFits("MemorySize", p.cvMemorySize, 0L, kMostMemoryMiB) &&
      settingFits("MaxTreeDepth", p.cvMaxTreeDepth, 0L, kMostTreeCount) &&
      settingFits("Purity", p.cvPurity, 0.0, kMostPurity) &&
      settingFits("MinRecordsPerNode", p.cvMinNbRecordsPerNode, 0L, kMostTreeCount) &&
      std::ranges::all_of(p.cvAttributeWeights, [](double w) {
        return settingFits("AttributeWeights", w, -kMostAttributeWeight, kMostAttributeWeight);
      });
  if (!fits) return kError;
  o.WorkSpace = p.pcvTempDirectory;
  o.BufSize = static_cast<std::int64_t>(p.cvMemorySize) * 1048576LL;
  // A memory size of 0 gives 64 MiB.
  if (o.BufSize <= 0) o.BufSize = 67108864;
  if (p.cvMaxTreeDepth != 0) o.GrowthMaxDepth = static_cast<int>(p.cvMaxTreeDepth);
  if (p.cvPurity != 0.0) {
    // The purity comes in percent and is kept as a share: 90 becomes 0.9.
    o.GrowthMinPurity = static_cast<float>(static_cast<float>(p.cvPurity) / 100.0F);
  }
  if (p.cvMinNbRecordsPerNode != 0) o.GrowthMinNodeSize = static_cast<int>(p.cvMinNbRecordsPerNode);
  // Weights belong to input fields by position. The shorter list sets the end, so fields beyond
  // the last weight get none here.
  for (std::size_t i = 0; i < p.cvAttributeWeights.size() && i < p.pcvInputFields.size(); ++i) {
    o.setWeight(p.pcvInputFields[i], static_cast<float>(p.cvAttributeWeights[i]));
  }
  if (!p.pcvInputResultFile.empty()) o.InFileName = p.pcvInputResultFile;
  return kDone;
}

}  // namespace zor::tree
