// The settings of a run by name, as `--set NAME=VALUE` gives them and `--help` lists them. Each is
// bound to a variable of the run, whose value when it is added is its default.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anacore/messages/return_code.h"

namespace zor::tool {

// The values that a number setting takes. A value outside them is refused with a message that
// gives them, as --help does.
template <typename Number>
struct Range {
  Number least = std::numeric_limits<Number>::lowest();
  Number most = std::numeric_limits<Number>::max();
  bool mostExcluded = false;   // Only values below `most`.
  bool leastExcluded = false;  // Only values above `least`.
};

class Settings {
 public:
  void add(std::string_view name, long& variable, std::string_view help, Range<long> range = {});
  // A whole number that stays empty unless it is given.
  void add(std::string_view name, std::optional<long>& variable, std::string_view help,
           Range<long> range = {});
  void add(std::string_view name, double& variable, std::string_view help,
           Range<double> range = {});
  void add(std::string_view name, bool& variable, std::string_view help);
  void add(std::string_view name, std::string& variable, std::string_view help);
  // Lists are written with commas.
  void add(std::string_view name, std::vector<long>& variable, std::string_view help);
  // Each number of the list lies in the range.
  void add(std::string_view name, std::vector<double>& variable, std::string_view help,
           Range<double> range = {});
  void add(std::string_view name, std::vector<std::string>& variable, std::string_view help);

  // One of some enumerators, given by its word or its number.
  template <typename Enum>
  void addChoice(std::string_view name, Enum& variable,
                 const std::vector<std::pair<std::string_view, Enum>>& choices,
                 std::string_view help) {
    Choices numbered;
    for (const auto& [word, value] : choices) numbered.emplace_back(word, static_cast<long>(value));
    addNumberedChoice(
        name, static_cast<long>(variable), std::move(numbered),
        [&variable](long value) { variable = static_cast<Enum>(value); }, help);
  }

  // Carries out NAME=VALUE. An unknown name or an unfit value raises its message.
  ReturnCode assign(std::string_view assignment) const;
  void describe(std::ostream& out) const;

 private:
  using Choices = std::vector<std::pair<std::string_view, long>>;

  struct Setting {
    std::string name;
    std::string defaultValue;
    std::string expected;  // What a value must be, to complete "takes ...".
    // For whole numbers, what the refusal of a text that is none in digits says instead.
    std::string inDigits;
    std::string help;
    bool list = false;  // Values with commas between them.
    std::function<bool(std::string_view)> assign;
  };

  template <typename Value>
  void addValue(std::string_view name, Value& variable, std::string_view expected,
                std::string_view help);
  template <typename Value, typename Number>
  void addNumber(std::string_view name, Value& variable, std::string_view kind,
                 std::string_view help, Range<Number> range);
  void addNumberedChoice(std::string_view name, long current, Choices choices,
                         std::function<void(long)> store, std::string_view help);

  std::vector<Setting> settings_;
};

}  // namespace zor::tool
