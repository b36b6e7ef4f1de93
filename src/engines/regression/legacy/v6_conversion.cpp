// Turning an old statistics result file of a regression into a RegressionModel document.
#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "engines/regression/legacy/regression_tables.h"
#include "engines/regression/legacy/statistics_result.h"
#include "engines/regression/messages.h"
#include "engines/regression/regression_document.h"
#include "engines/regression/regression_engine.h"

namespace zor {

// The file is read twice: once for the summary and the tables, once for the equation.
ReturnCode ZORStatXMLDevice::loadResult(const std::string& file) {
  // The old model goes before anything is read, so a failed load leaves a new model without its
  // terms, not the previous one.
  model_ = std::make_unique<ZORStatRegressionModel>();
  ReturnCode status = kDone;
  ZORStatLinearRegressionResult result(status, file);
  // The constructor reports through status, for instance -2 when the file name is empty, so it
  // must be checked before load is called.
  if (status < 0) {
    ZORDTrace::trace(ZOR_Component::kMining, "regression conversion",
                     "Invalid training result file:" + file);
    return ZORMsg::exception(status, ZOR_Component::kMining, regression::msg::kResultFileUnusable,
                             file);
  }
  if (const ReturnCode code = result.load(); code != kDone) {
    ZORDTrace::trace(ZOR_Component::kMining, "regression conversion",
                     "Error reading result file: " + file + " rc =" + std::to_string(code));
    return miningError(msg::kBadResultFile, file);
  }
  model_->setTargetVariableName(result.getDependentVariableName());
  standardError_ = result.getStandardError();
  confidenceLevel_ = result.getConfidenceLevel();
  result.getDurbinWatsonProbability(durbinWatsonLag_, durbinWatsonProbability_);
  rSquared_ = result.getRSquared();
  // Both tables are dropped first because the file may have neither; otherwise tables of an
  // earlier load would stay beside the new figures.
  anova_.reset();
  fittingTable_.reset();
  if (const ZORStatLinRegANOVA* anova = result.getLinRegANOVA()) {
    // The result owns its table and ends with this function, so the device needs its own copy.
    anova_ = std::make_unique<ZORStatLinRegANOVA>(*anova);
  }
  if (const ZORStatTable* fitting = result.getLinRegModelFitting()) {
    fittingTable_ = std::make_unique<ZORStatTable>(*fitting);
  }

  std::vector<std::string> names;
  int maxExponent = 1;
  std::vector<double> means;
  std::unique_ptr<ZORLIEquation> equation;
  ZORCAVarList categoricals;
  ZORStatNumberOfVariables counts;
  if (const ReturnCode code = ZORSPFunction::readRegressionTable2(file, names, maxExponent, means,
                                                                  equation, categoricals, counts);
      code != kDone) {
    return code;
  }
  // The equation is one flat array: entry 0 is the intercept, then come the numeric slots, then
  // one entry for each categorical column.
  model_->setIntercept(equation->coefficient[0]);
  const long numericCount = std::ssize(names);
  const long numericSlots = numericCount * maxExponent;
  // Slots run through all names for exponent 1, then all names for exponent 2, and so on. With 2
  // names and maxExponent 3 there are 6 slots, and k = 4 gives names[1] with exponent 1 + 3 / 2 =
  // 2. Without names there are no slots, so the divisions by numericCount are not reached.
  for (long k = 1; k <= numericSlots; ++k) {
    const double coefficient = equation->coefficient[k];
    if (coefficient == 0.0) continue;
    model_->addNumericPredictorTerm(names[static_cast<std::size_t>((k - 1) % numericCount)],
                                    1 + (k - 1) / numericCount, coefficient,
                                    means[static_cast<std::size_t>(k)], equation->fSignificance[k]);
  }
  long index = 0;
  for (long j = 1; j <= counts.numberOfCategoricalColumns; ++j) {
    const std::string* variable = nullptr;
    const std::string* member = nullptr;
    categoricals.getNextMappingName(index, variable, member);
    // Both pointers start as null in each round, so a column for which no name was delivered is
    // skipped. j still advances, which keeps the later columns on their own coefficients: after 6
    // numeric slots, column 2 reads entry 8 either way.
    if (variable == nullptr || member == nullptr) continue;
    model_->addCategoricalPredictorTerm(*variable, *member, equation->coefficient[numericSlots + j],
                                        equation->fSignificance[numericSlots + j]);
  }
  return kDone;
}

}  // namespace zor

extern "C" zor::ReturnCode zorLinPolyRegConvertV6XML(const char* v6File, const char* xmlFile) {
  using namespace zor;
  if (v6File == nullptr || xmlFile == nullptr) return miningError(regression::msg::kNoStorage);
  try {
    ZORStatXMLDevice device;
    // Callers see a plain kError for any failed load or save; the finer code is dropped here.
    if (device.loadResult(v6File) != kDone) return kError;
    return device.saveXML(xmlFile) != kDone ? kError : kDone;
  } catch (const ZORMemoryException&) {
    return miningError(regression::msg::kStatisticsNoMemory);
  }
}
