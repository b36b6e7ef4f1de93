// Comparing the variables that a run offers with those that a model was trained on.
#include "engines/regression/legacy/regression_tables.h"
#include "engines/regression/messages.h"
#include "engines/regression/training/trace.h"

namespace zor {
namespace {

// Each name of `names` that `other` lacks, followed by a comma.
std::string missingFrom(const std::vector<std::string>& other,
                        const std::vector<std::string>& names) {
  std::string missing;
  for (const std::string& name : names) {
    if (!ZORSPFunction::isContainedIn(name, other)) missing.append(name).append(",");
  }
  return missing;
}

}  // namespace

ReturnCode ZORSPFunction::checkInputVariables(const std::vector<std::string>& input,
                                              const std::vector<std::string>& training) {
  for (const std::string& name : input) statisticsTrace("Input =", name);
  for (const std::string& name : training) statisticsTrace("Training =", name);
  if (input.size() < training.size()) {
    return statisticsError(regression::msg::kFewerInputsThanTrained);
  }
  if (const std::string lacking = missingFrom(input, training); !lacking.empty()) {
    return statisticsError(regression::msg::kTrainedInputsMissing, lacking);
  }
  if (input.size() != training.size()) {
    const std::string unused = missingFrom(training, input);
    ZORMsg::exception(kWarning, ZOR_Component::kStatistics, regression::msg::kInputsNotTrained,
                      unused);
    ZORMsg::updateStatusMessage(regression::msg::kInputsNotTrained, {unused});
  }
  return kDone;
}

}  // namespace zor
