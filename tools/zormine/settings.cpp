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

constexpr int kAssignmentColumnWidth = 34;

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

bool parse(std::string_view text, bool& variable) {
  variable = text == "1";
  return variable || text == "0";
}

bool parse(std::string_view text, std::string& variable) {
  variable = text;
  return true;
}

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
  return value >= range.least && (range.mostExcluded ? value < range.most : value <= range.most);
}

bool within(const std::optional<long>& value, const Range<long>& range) {
  return !value || within(*value, range);
}

// "from 0 to 100", "of at least 0 and below 1", "of at most 100", or nothing for every number.
template <typename Number>
std::string describeRange(const Range<Number>& range) {
  const bool bottom = range.least != std::numeric_limits<Number>::lowest();
  const bool top = range.most != std::numeric_limits<Number>::max();
  const std::string least = show(range.least), most = show(range.most);
  if (bottom && top) {
    return range.mostExcluded ? "of at least " + least + " and below " + most
                              : "from " + least + " to " + most;
  }
  if (bottom) return "of at least " + least;
  if (top) return (range.mostExcluded ? "below " : "of at most ") + most;
  return "";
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

std::string show(const std::optional<long>& value) { return value ? show(*value) : ""; }

template <typename Element>
std::string show(const std::vector<Element>& values) {
  std::string text;
  for (const Element& value : values) text.append(text.empty() ? "" : ",").append(show(value));
  return text;
}

}  // namespace

template <typename Value>
void Settings::addValue(std::string_view name, Value& variable, std::string_view expected,
                        std::string_view help) {
  settings_.push_back({std::string(name), show(variable), std::string(expected), std::string(help),
                       [&variable](std::string_view text) { return parse(text, variable); }});
}

// The range is said after the help, and a value read whole but outside it is refused.
template <typename Value, typename Number>
void Settings::addNumber(std::string_view name, Value& variable, std::string_view kind,
                         std::string_view help, Range<Number> range) {
  const std::string described = describeRange(range);
  std::string expected = expectedOf(kind, range);
  std::string fullHelp(help);
  if (!described.empty()) {
    const std::string_view bare = std::string_view(described).starts_with("of ")
                                      ? std::string_view(described).substr(3)
                                      : std::string_view(described);
    fullHelp.append(" (").append(bare).append(")");
  }
  settings_.push_back({std::string(name), show(variable), std::move(expected), std::move(fullHelp),
                       [&variable, range](std::string_view text) {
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
}

void Settings::add(std::string_view name, std::vector<double>& variable, std::string_view help) {
  addValue(name, variable, "numbers with commas between them", help);
}

void Settings::add(std::string_view name, std::vector<std::string>& variable,
                   std::string_view help) {
  addValue(name, variable, "texts with commas between them", help);
}

void Settings::addNumberedChoice(std::string_view name, long current, Choices choices,
                                 std::function<void(long)> store, std::string_view help) {
  Setting setting{.name = std::string(name), .defaultValue{}, .expected{}, .help{}, .assign{}};
  for (const auto& [word, number] : choices) {
    setting.expected.append(setting.expected.empty() ? "" : "|").append(word);
    if (number == current) setting.defaultValue = word;
  }
  setting.help.append(help).append(": ").append(setting.expected);
  setting.assign = [choices = std::move(choices), store = std::move(store)](std::string_view text) {
    const auto chosen = std::ranges::find_if(choices, [text](const auto& choice) {
      return text == choice.first || zorStringToInteger(text) == choice.second;
    });
    if (chosen != choices.end()) store(chosen->second);
    return chosen != choices.end();
  };
  settings_.push_back(std::move(setting));
}

ReturnCode Settings::assign(std::string_view assignment) const {
  const std::string_view name = assignment.substr(0, assignment.find('='));
  const auto setting = std::ranges::find(settings_, name, &Setting::name);
  if (setting == settings_.end()) return miningError(msg::kUnknownSetting, name);
  if (name == assignment) return miningError(msg::kArgumentLacksValue, name);
  const std::string_view value = assignment.substr(name.size() + 1);
  if (!setting->assign(value)) return miningError(msg::kBadSetting, name, value, setting->expected);
  return kDone;
}

void Settings::describe(std::ostream& out) const {
  for (const Setting& setting : settings_) {
    out << "  " << std::left << std::setw(kAssignmentColumnWidth)
        << setting.name + '=' + setting.defaultValue << ' ' << setting.help << '\n';
  }
}

}  // namespace zor::tool
