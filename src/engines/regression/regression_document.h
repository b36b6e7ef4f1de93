// A regression model with its name and quality data, as a PMML RegressionModel document carries
// them: r squared, standard error, Durbin-Watson figures, the ANOVA table and the model-fitting
// table.
//
// Reading takes the elements and attributes it needs wherever they stand in the document, and the
// same reading serves linear and stepwise-polynomial models. The numeric predictors are added
// before the categorical ones, so the model's predictors are the numeric names in the order of
// their first element, then the other categorical names in theirs. Each predictor takes its
// significance from the first DataField of its name. A device owns all it holds, is made for one
// load and belongs to one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "anacore/xml/dom_node.h"
#include "anacore/xml/markup_writer.h"
#include "engines/regression/lin_reg_anova.h"
#include "engines/regression/regression_model.h"
#include "engines/regression/stat_table.h"

namespace zor {

class ZORStatXMLDevice {
 public:
  // Replaces the model by the one in the document: kDone, or kError with one message raised. The
  // quality data and tables are replaced only where the document has them. Without a context the
  // text is read in the encoding that it declares.
  ReturnCode loadXML(const ZORDMemData* modelText, const ZORLangContext* lc);

  // Replaces the model by the one in an old statistics result file: kDone, or the error raised.
  ReturnCode loadResult(const std::string& file);
  // Writes the model as a PMML RegressionModel document: kDone, or kError with 7501 when the file
  // cannot be opened, the writer's message when a name or category is no text that XML holds,
  // 7502 when it was not written whole otherwise. The quality data go into an Extension when both
  // the ANOVA and the model-fitting table are there.
  ReturnCode saveXML(const std::string& file) const;
  void printXMLNumericPredictorTerm(long t, ZORUXMLostream& xml) const;
  void printXMLCategoricalPredictorTerm(long t, ZORUXMLostream& xml) const;

  // A device keeps its model as a PMML document only: with a path, kDone and nothing written;
  // without one, kError with 7505.
  ReturnCode saveResult(const char* file) const;
  // Replaces the model by a copy of `model`, whose predictors stand in the reverse order; null
  // raises 7505 and changes nothing.
  void set(const ZORStatRegressionModel* model);
  // The model's dump on the standard output, or "No model loaded".
  void print() const;

  // The x-significance of the first DataField child of `dataDictionary` named `name`; 1.0 when
  // there is none, or when a DataField without a name comes first (with a warning).
  static double getPredictorSignificanceFromXMLFile(std::string_view name,
                                                    const DOM_Node& dataDictionary);

  // Null before a load. The device keeps it.
  const ZORStatRegressionModel* getLinRegTable() const { return model_.get(); }
  void setModelName(std::string_view name) { modelName_ = name; }
  const std::string& getModelName() const { return modelName_; }

  double getStandardError() const { return standardError_; }
  double getConfidenceLevel() const { return confidenceLevel_; }
  long getDurbinWatsonLag() const { return durbinWatsonLag_; }
  double getDurbinWatsonProbability() const { return durbinWatsonProbability_; }
  std::optional<double> getRSquared() const { return rSquared_; }
  std::optional<double> getAdjustedRSquared() const { return adjustedRSquared_; }
  // Null when absent.
  const ZORStatLinRegANOVA* getLinRegANOVA() const { return anova_.get(); }
  const ZORStatTable* getModelFittingTable() const { return fittingTable_.get(); }

 private:
  class Reading;

  std::unique_ptr<ZORStatRegressionModel> model_;
  std::string modelName_;
  double standardError_ = 0.0;
  double confidenceLevel_ = 0.0;
  long durbinWatsonLag_ = 0;
  double durbinWatsonProbability_ = 0.0;
  std::optional<double> rSquared_;
  std::optional<double> adjustedRSquared_;
  std::unique_ptr<ZORStatLinRegANOVA> anova_;
  std::unique_ptr<ZORStatTable> fittingTable_;
};

}  // namespace zor
