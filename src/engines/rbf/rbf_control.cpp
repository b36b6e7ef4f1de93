/*
 * Matches the model's input fields by name to the fields of a loaded result, then builds the
 * region model from the result's regions and readies it for scoring. The three kinds of field are
 * matched one after another, and the first missing name ends the build with message 3226.
 */
#include "engines/rbf/rbf_control.h"

#include "anacore/messages/message_service.h"
#include "engines/rbf/messages.h"

namespace zor {
namespace {

// With duplicate names the first match wins; `index` is left alone when there is none.
template <typename Field>
ReturnCode findField(std::string_view name, const std::vector<Field*>& fields, long& index) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i]->getName() == name) {
      index = static_cast<long>(i);
      return kDone;
    }
  }
  return miningError(rbf::msg::kModelNotRead, name);
}

// The places of the named fields in `among`, or the code of the first that is missing.
template <typename Field, typename Among>
ReturnCode findAll(const std::vector<Field*>& fields, const Among& among,
                   std::vector<long>& indexes) {
  // Entry i is the place of field i: fields b, a looked up among a, c, b give 2, 0.
  indexes.reserve(fields.size());
  for (const Field* field : fields) {
    long index = -1;
    if (const ReturnCode code = findField(field->getName(), among, index); code < 0) return code;
    indexes.push_back(index);
  }
  return kDone;
}

}  // namespace

ZORRBFControl::~ZORRBFControl() = default;

ReturnCode ZORRBFControl::findContField(std::string_view name, const NumericFieldList& fields,
                                        long& index) {
  return findField(name, fields, index);
}

ReturnCode ZORRBFControl::findDiscField(std::string_view name, const FieldList& fields,
                                        long& index) {
  return findField(name, fields, index);
}

ReturnCode ZORRBFControl::buildResultRegions(ZORDPredictionResult* result) {
  model_->startPhase(rbf::msg::kPhaseBuildingRegions);
  std::vector<long> categoricalIndex;
  std::vector<long> discreteNumericIndex;
  std::vector<long> continuousIndex;
  ReturnCode code =
      findAll(model_->categoricalFields(), result->getDiscreteFields(), categoricalIndex);
  if (code >= 0) {
    code =
        findAll(model_->discreteNumericFields(), result->getDiscreteFields(), discreteNumericIndex);
  }
  if (code >= 0) {
    code = findAll(model_->continuousFields(), result->getContinuousFields(), continuousIndex);
  }
  if (code < 0) return code;

  // takeRegions empties the result, so it comes after the matching: a missing field leaves the
  // regions where they were, while a second build from the same result would find none.
  regionModel_ = std::make_unique<ZORRegionModel>(
      code, discreteNumericIndex, categoricalIndex, continuousIndex, result->getDiscreteUsage(),
      result->getContinuousUsage(), result->takeRegions(), model_);
  // A positive code is a warning: the work goes on and the code is returned at the end.
  if (code < 0) return code;
  model_->setGlobalVariances(regionModel_->getGlobalVariances());
  regionModel_->prepareForScoring();
  return code;
}

}  // namespace zor
