// The regression model that an apply statement scores with: the model of the document, with one
// input field per predictor and the feeder that fills those fields from each record text.
//
// Building it reads the document once, copies the model (which reverses the order of its
// predictors, see regression_model.h), takes the copy's terms over in order, and resolves every
// predictor name to its field. So the equation adds the categorical predictors in the reverse of
// their order in the document, then the numeric ones likewise. Scoring a record
// parses it once into the fields and evaluates the equation; nothing is looked up by scanning and
// nothing is allocated once the feeder's buffers have grown. Owns its fields and feeder; one
// thread at a time.
#pragma once

#include <cfloat>
#include <memory>
#include <string_view>
#include <vector>

#include "anacore/data/record_feeder.h"
#include "anacore/fields/field.h"
#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "engines/regression/regression_model.h"

namespace zor {

// The value of a record that yields none.
inline constexpr double kNoPrediction = DBL_MIN;

// kError for a model that cannot be read. A statement reports the last message raised, so the
// error that told why stays the last one; message 7506 says it only where nothing did.
ReturnCode modelNotRead();

class ZORStatApplMode : public ZORStatRegressionModel {
 public:
  ZORStatApplMode() = default;
  ~ZORStatApplMode();

  // kDone, or kError with its message raised. Without a context the text is read in the encoding
  // that it declares.
  ReturnCode createModel(const ZORDMemData* modelText, const ZORLangContext* lc);

  // The predicted value of a record text, or kNoPrediction: for a record that cannot be read
  // (with an information message), and for one that gives none of the model's fields a value
  // (with the warning 7508, and `code` kWarning), and for one whose value no number holds (with
  // the warning 7509 or 7510 that names the field that took it so far, and `code` kWarning); else
  // `code` is kDone.
  double calculate(std::string_view record, ReturnCode& code);

  void deletepivInputFields();

 private:
  void copyTermsOf(const ZORStatRegressionModel& model);
  ReturnCode checkMeanContributions() const;
  void createInputFields();

  std::vector<std::unique_ptr<ZORField>> inputFields_;
  FieldList fieldList_;  // Borrows inputFields_, in the same order.
  // Declared after the fields, so that it goes first.
  std::unique_ptr<ZORDSingleRecordFeeder> feeder_;
};

}  // namespace zor
