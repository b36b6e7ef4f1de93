/*
 * Turns NAME=VALUE texts into values of bound variables and lists the settings with their
 * defaults. Adding a setting stores its texts for help and refusals along with a function that
 * parses, checks and writes the variable by reference. An assignment looks the name up, runs that
 * function and, if it refuses, picks the message that suits the text. Variables must therefore
 * hold their defaults before they are added and must outlive the settings. The parse, show and
 * within overloads let the same registration code serve several types.
 */
#include "zormine/settings.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <type_traits>

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "zormine/messages.h"

namespace zor::tool {
namespace {

// Shorter entries are padded to this width; longer ones are not cut and push their help to the
// right.
constexpr int kAssignmentColumnWidth = 34;

// Leaves the variable as it was when nothing was parsed.
template <typename Value>
bool store(const std::optional<Value>& parsed, Value& variable) {
  if (parsed) variable = *parsed;
  return parsed.has_value();
}

bool parse(std::string_view text, long& variable) {
  return store(zorStringToInteger(text), variable);
}

bool parse(std::string_view text, std::optional<long>& variable) {
  variable = zorStringToInteger(text);
  return variable.has_value();
}

bool parse(std::string_view text, double& variable) {
  return store(zorStringToRealC(text), variable) && std::isfinite(variable);
}

// Only the exact texts "0" and "1" are taken; "true" or " 1" is refused.
bool parse(std::string_view text, bool& variable) {
  variable = text == "1";
  return variable || text == "0";
}

bool parse(std::string_view text, std::string& variable) {
  variable = text;
  return true;
}

// Each piece is parsed in place in a new element, and the first bad piece ends the work. The
// overloads for single numbers must stay above this template: lookup for built-in types sees only
// what is declared before it.
template <typename Element>
bool parse(std::string_view text, std::vector<Element>& variable) {
  variable.clear();
  for (const std::string_view piece : split(text, ',')) {
    if (!parse(piece, variable.emplace_back())) return false;
  }
  return true;
}

template <typename Value>
std::string show(const Value& value) {
  return makeTokens(value).front();
}

template <typename Number>
bool within(Number value, const Range<Number>& range) {
  return (range.leastExcluded ? value > range.least : value >= range.least) &&
         (range.mostExcluded ? value < range.most : value <= range.most);
}

// An optional goes here rather than to the template, whose two arguments would give different
// number types. Being empty breaks no range.
bool within(const std::optional<long>& value, const Range<long>& range) {
  return !value || within(*value, range);
}

// "from 0 to 100", "of at least 0 and below 1", "above 0 and below 1", "of at most 100", or
// nothing for every number.
template <typename Number>
std::string describeRange(const Range<Number>& range) {
  // A limit at the type's own extreme counts as no limit, unless it is excluded. So a range from
  // the lowest double to 100 has only a top and gives "of at most 100", while one from 0 to 1 with
  // 1 excluded gives "of at least 0 and below 1".
  const bool bottom = range.least != std::numeric_limits<Number>::lowest() || range.leastExcluded;
  const bool top = range.most != std::numeric_limits<Number>::max() || range.mostExcluded;
  const std::string least = show(range.least), most = show(range.most);
  std::string low = (range.leastExcluded ? "above " : "of at least ") + least;
  if (bottom && top) {
    if (!range.leastExcluded && !range.mostExcluded) return "from " + least + " to " + most;
    return low + (range.mostExcluded ? " and below " : " and at most ") + most;
  }
  if (bottom) return low;
  if (top) return (range.mostExcluded ? "below " : "of at most ") + most;
  return "";
}

// The range as the help gives it after the setting's words, without a leading "of".
std::string withRange(std::string_view help, const std::string& described) {
  std::string full(help);
  if (described.empty()) return full;
  // "of at least 0 and below 1" thus ends the help as "(at least 0 and below 1)".
  const std::string_view bare = std::string_view(described).starts_with("of ")
                                    ? std::string_view(described).substr(3)
                                    : std::string_view(described);
  return full.append(" (").append(bare).append(")");
}

// What a refusal says that a value must be: the kind and the range as the help gives it, with
// the limits of a long where a whole number's range gives none, since a number beyond them is
// read as no whole number at all, and a number of any size is a finite one.
template <typename Number>
std::string expectedOf(std::string_view kind, const Range<Number>& range) {
  if constexpr (std::is_integral_v<Number>) {
    const std::string most = show(range.most);
    return std::string(kind) + " from " + show(range.least) +
           (range.mostExcluded ? " and below " + most : " to " + most);
  } else {
    const std::string described = describeRange(range);
    return described.empty() ? "a finite number" : std::string(kind) + " " + described;
  }
}

// What the refusal of a text that is no whole number in digits (1e18, 2.5, ten) says instead:
// the range of the help, if there is one, and how such a number is written.
std::string inDigitsOf(std::string_view kind, const Range<long>& range) {
  // For a range of 0 to 1 this gives "a whole number from 0 to 1, written in digits alone".
  const std::string described = describeRange(range);
  return std::string(kind) + (described.empty() ? "" : " " + described + ",") +
         " written in digits alone";
}

// A whole number written out, with a sign and blanks around it or not: a text of this form that
// is refused lies beyond the range, any other is no whole number at all.
bool writtenInDigits(std::string_view text) {
  text = trim(text);
  // Only one sign is taken off, so "-5" passes, but "+-5" and a lone "-" do not.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// An unset value shows as nothing, so the help lists the setting as "NAME=".
std::string show(const std::optional<long>& value) { return value ? show(*value) : ""; }

template <typename Element>
std::string show(const std::vector<Element>& values) {
  std::string text;
  for (const Element& value : values) text.append(text.empty() ? "" : ",").append(show(value));
  return text;
}

}  // namespace

// For settings without a range. The empty inDigits makes a refusal fall back on the expected text.
template <typename Value>
void Settings::addValue(std::string_view name, Value& variable, std::string_view expected,
                        std::string_view help) {
  settings_.push_back(
      {.name = std::string(name),
       .defaultValue = show(variable),
       .expected = std::string(expected),
       .inDigits{},
       .help = std::string(help),
       .list = false,
       .assign = [&variable](std::string_view text) { return parse(text, variable); }});
}

// The range is said after the help, and a value read whole but outside it is refused.
template <typename Value, typename Number>
void Settings::addNumber(std::string_view name, Value& variable, std::string_view kind,
                         std::string_view help, Range<Number> range) {
  // Value and Number differ for an optional: the variable is an optional long while the range is
  // of plain longs. Ranges of doubles leave inDigits empty.
  std::string inDigits;
  if constexpr (std::is_integral_v<Number>) inDigits = inDigitsOf(kind, range);
  settings_.push_back({.name = std::string(name),
                       .defaultValue = show(variable),
                       .expected = expectedOf(kind, range),
                       .inDigits = std::move(inDigits),
                       .help = withRange(help, describeRange(range)),
                       .list = false,
                       .assign = [&variable, range](std::string_view text) {
                         // Parsing into a local first keeps the bound variable unchanged when the
                         // text is unreadable or out of range.
                         Value value{};
                         if (!parse(text, value) || !within(value, range)) return false;
                         variable = value;
                         return true;
                       }});
}

void Settings::add(std::string_view name, long& variable, std::string_view help,
                   Range<long> range) {
  addNumber(name, variable, "a whole number", help, range);
}

void Settings::add(std::string_view name, std::optional<long>& variable, std::string_view help,
                   Range<long> range) {
  addNumber(name, variable, "a whole number", help, range);
}

void Settings::add(std::string_view name, double& variable, std::string_view help,
                   Range<double> range) {
  addNumber(name, variable, "a number", help, range);
}

void Settings::add(std::string_view name, bool& variable, std::string_view help) {
  addValue(name, variable, "0 or 1", help);
}

void Settings::add(std::string_view name, std::string& variable, std::string_view help) {
  addValue(name, variable, "a text", help);
}

void Settings::add(std::string_view name, std::vector<long>& variable, std::string_view help) {
  addValue(name, variable, "whole numbers with commas between them", help);
  // These two lines complete the entry that addValue has just put at the back, so nothing may be
  // added in between. The list flag has a refused value judged piece by piece.
  settings_.back().inDigits = "whole numbers written in digits alone, with commas between them";
  settings_.back().list = true;
}

void Settings::add(std::string_view name, std::vector<double>& variable, std::string_view help,
                   Range<double> range) {
  const std::string described = describeRange(range);
  settings_.push_back(
      {.name = std::string(name),
       .defaultValue = show(variable),
       .expected =
           "numbers" + (described.empty() ? "" : " " + described) + " with commas between them",
       .inDigits{},
       .help = withRange(help, described.empty() ? "" : "each " + described),
       .list = true,
       .assign = [&variable, range](std::string_view text) {
         // The variable is replaced only after every number has passed; one number outside the
         // range refuses the whole list.
         std::vector<double> values;
         if (!parse(text, values) ||
             !std::ranges::all_of(values, [&range](double x) { return within(x, range); })) {
           return false;
         }
         variable = std::move(values);
         return true;
       }});
}

// The list flag stays false here; it matters only for settings that have an inDigits text.
void Settings::add(std::string_view name, std::vector<std::string>& variable,
                   std::string_view help) {
  addValue(name, variable, "texts with commas between them", help);
}

void Settings::addNumberedChoice(std::string_view name, long current, Choices choices,
                                 std::function<void(long)> store, std::string_view help) {
  Setting setting{.name = std::string(name),
                  .defaultValue{},
                  .expected{},
                  .inDigits{},
                  .help{},
                  .list = false,
                  .assign{}};
  // Builds "RSquared|AdjustedRSquared|Stepwise|Full" for the regression's Method and finds the
  // default's word by its number; if no choice has the current number, the default shows as empty.
  // This has to come before the choices are moved into the function below.
  for (const auto& [word, number] : choices) {
    setting.expected.append(setting.expected.empty() ? "" : "|").append(word);
    if (number == current) setting.defaultValue = word;
  }
  setting.help.append(help).append(": ").append(setting.expected);
  // The words are views, so the texts behind them must outlive the settings, as string literals
  // do. A word must match exactly, case included. A text that is no number gives an empty
  // optional, which equals no choice's number, so only listed numbers reach store.
  setting.assign = [choices = std::move(choices), store = std::move(store)](std::string_view text) {
    const auto chosen = std::ranges::find_if(choices, [text](const auto& choice) {
      return text == choice.first || zorStringToInteger(text) == choice.second;
    });
    if (chosen != choices.end()) store(chosen->second);
    return chosen != choices.end();
  };
  settings_.push_back(std::move(setting));
}

// The name ends at the first '=', so "A=b=c" gives A the value "b=c". Without any '=' the name is
// the whole text, which is how a missing value is noticed, while "A=" passes an empty value on to
// the parser. An unknown name is reported before a missing value.
ReturnCode Settings::assign(std::string_view assignment) const {
  const std::string_view name = assignment.substr(0, assignment.find('='));
  const auto setting = std::ranges::find(settings_, name, &Setting::name);
  if (setting == settings_.end()) return miningError(msg::kUnknownSetting, name);
  if (name == assignment) return miningError(msg::kArgumentLacksValue, name);
  const std::string_view value = assignment.substr(name.size() + 1);
  if (!setting->assign(value)) {
    // For a whole number from 0 to 1, the text 7 is in digits, so the message gives the range; 2.5
    // is not, so the message also asks for digits alone.
    const bool inDigits = setting->list ? std::ranges::all_of(split(value, ','), writtenInDigits)
                                        : writtenInDigits(value);
    return miningError(
        msg::kBadSetting, name, value,
        inDigits || setting->inDigits.empty() ? setting->expected : setting->inDigits);
  }
  return kDone;
}

// Defaults were turned into text when each setting was added, so assignments made since do not
// change this list.
void Settings::describe(std::ostream& out) const {
  for (const Setting& setting : settings_) {
    out << "  " << std::left << std::setw(kAssignmentColumnWidth)
        << setting.name + '=' + setting.defaultValue << ' ' << setting.help << '\n';
  }
}

}  // namespace zor::tool
