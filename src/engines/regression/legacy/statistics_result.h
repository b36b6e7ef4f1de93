// A regression result as the version-6 statistics result file holds it: the dependent variable,
// the quality figures, the term table, the ANOVA and the model-fitting table.
//
// load reads the whole file and save writes it, each with the messages of a failed open or a
// stream that failed on the way (2038 reading, 2023 writing). A result owns what it holds and
// keeps copies of what it is given. One thread at a time.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "anacore/messages/return_code.h"
#include "engines/regression/legacy/statistics_file.h"
#include "engines/regression/lin_reg_anova.h"
#include "engines/regression/lin_reg_table.h"
#include "engines/regression/stat_table.h"

namespace zor {

enum class ZOR_StatResultType : int {
  kNone = 0,
  kCorrelationMatrices = 1,
  kCrossCorrelation = 2,
  kUnivariateCurve = 3,
  kPrincipalComponents = 4,
  kFactorAnalysis = 5,
  kLinearRegression = 6,
};

class ZORStatisticsResult {
 public:
  // A file name is needed: without one, status is -2 with message 2024.
  ZORStatisticsResult(ReturnCode& status, const std::string& fileName);

  ReturnCode updateResultFile(const std::string& fileName);
  const std::string& getResultFile() const { return fileName_; }

  static ZOR_StatResultType getResultType(ZORCfInFile& file);
  static ZOR_StatResultType getResultType(const std::string& path);
  ReturnCode setResultType(ZORCfOutFile& file, ZOR_StatResultType type) const;

  ReturnCode open(ZORCfOutFile& file) const;
  ReturnCode close(ZORCfOutFile& file) const;
  ReturnCode open(ZORCfInFile& file) const;
  ReturnCode close(ZORCfInFile& file) const;

 private:
  std::string fileName_;
};

class ZORStatLinearRegressionResult : public ZORStatisticsResult {
 public:
  ZORStatLinearRegressionResult(ReturnCode& status, const std::string& fileName)
      : ZORStatisticsResult(status, fileName) {}

  ReturnCode load();
  ReturnCode save() const;

  const std::string& getDependentVariableName() const { return dependentName_; }
  double getRSquared() const { return rSquared_; }
  double getStandardError() const { return standardError_; }
  double getConfidenceLevel() const { return confidenceLevel_; }
  int getThroughOrigin() const { return throughOrigin_; }
  // Zeros when the file had no Durbin-Watson pair.
  void getDurbinWatsonProbability(long& lag, double& probability) const;

  void setDependentVariableName(std::string name) { dependentName_ = std::move(name); }
  void setRSquared(double value) { rSquared_ = value; }
  void setStandardError(double value) { standardError_ = value; }
  void setConfidenceLevel(double value) { confidenceLevel_ = value; }
  void setThroughOrigin(int value) { throughOrigin_ = value; }
  void setDurbinWatsonProbability(long lag, double probability) {
    durbinWatson_ = {static_cast<double>(lag), probability};
  }

  // Null when absent.
  const ZORStatLinRegANOVA* getLinRegANOVA() const { return anova_.get(); }
  const ZORStatLinRegTable* getLinRegTable() const { return table_.get(); }
  const ZORStatTable* getLinRegModelFitting() const { return fitting_.get(); }
  void set(const ZORStatLinRegANOVA& anova) {
    anova_ = std::make_unique<ZORStatLinRegANOVA>(anova);
  }
  void set(const ZORStatLinRegTable& table) {
    table_ = std::make_unique<ZORStatLinRegTable>(table);
  }
  void set(const ZORStatTable& table) { fitting_ = std::make_unique<ZORStatTable>(table); }

 private:
  struct TermArrays;
  void loadData(ZORCfInFile& file, const std::string& name, TermArrays& terms);

  std::string dependentName_;
  double rSquared_ = 0.0;
  double standardError_ = 0.0;
  double confidenceLevel_ = 0.0;
  int throughOrigin_ = 0;
  std::optional<std::array<double, 2>> durbinWatson_;
  std::unique_ptr<ZORStatLinRegANOVA> anova_;
  std::unique_ptr<ZORStatLinRegTable> table_;
  std::unique_ptr<ZORStatTable> fitting_;
};

}  // namespace zor
