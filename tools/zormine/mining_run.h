// What the driver knows of a kind of model, and what it does for each run of one.
//
// The driver checks the arguments, opens the table and fills the parameters that all runs share.
// The run adds its own and calls its engine's operations in their order. Nothing that it writes is
// seen outside unless it succeeds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/data/mining_parameters.h"
#include "zormine/settings.h"

namespace zor::tool {

struct RunContext {
  std::string target;  // Empty in a run that has none.
  NameList fields;     // The input columns. They exist, and the target is not among them.
                       // Each is named once, unless the run drops repeated names itself.
  bool resultWanted;   // Otherwise the result file is a scratch file.

  // Another table of the database, which lives as long as the run. Null, after a message, when it
  // cannot be read.
  std::function<ZORDataInput*(const std::string& name)> openTable;
};

class MiningRun {
 public:
  virtual ~MiningRun() = default;

  // Where the driver puts the shared parameters.
  virtual ZORMiningParameters& parameters() = 0;
  // Adds the settings of this kind.
  virtual void addSettings(Settings& settings) = 0;
  // The columns that the settings name to be described but not used. They are no inputs.
  virtual NameList supplementaryFields() const { return {}; }
  // Whether the run gets the input names as the command line gives them, repeats and supplementary
  // names included, because it drops repeats itself together with the settings given for them.
  virtual bool dropsRepeatedNames() const { return false; }

  // A negative code is a failure, which the first error message raised explains. The tables go when
  // it returns, so nothing that borrows their fields may be kept.
  virtual ReturnCode execute(const RunContext& context) = 0;
  // False when the run succeeded without making anything, having only shown its usage: then
  // nothing is published and the result file and output table stay as they were.
  virtual bool madeResult() const { return true; }
  // The exit status of the program after a failure.
  virtual int failureStatus() const { return 1; }
};

enum class Need { kNever, kOptional, kRequired };

struct RunMode {
  ZOR_UseMode mode;
  Need target;
  Need model;
  Need out;
  Need into;
};

struct RunKind {
  std::string_view name;
  std::string_view description;
  std::vector<RunMode> modes;
  // What --discrete makes of a numeric input column and of a numeric target.
  ZOR_FieldType discreteInput;
  ZOR_FieldType discreteTarget;
  std::function<std::unique_ptr<MiningRun>()> makeRun;
};

// The kinds that the driver offers.
const std::vector<RunKind>& runKinds();

// The settings that both clustering kinds have.
void addClusteringSettings(Settings& settings, ZORClusteringParameters& parameters);
// The settings that both classifying kinds have.
void addClassificationSettings(Settings& settings, ZORClassificationParameters& parameters);

}  // namespace zor::tool
