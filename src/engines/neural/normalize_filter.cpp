/*
 * Normalises numeric field values in place as records pass, and undoes it on request.
 * setInputOutputFields fixes each field's limits, using the treatment set by then; getNextRecord
 * saves the raw values and overwrites them; revertAllFieldValues puts them back. The static limit
 * and mapping functions hold no state, so the model uses computeLimits for its own normalised
 * fields too.
 */
#include "engines/neural/normalize_filter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zor {

ReturnCode ZORRNormalizeDataFilter::open() {
  // An input that is already open is rewound instead, so the filter can be opened again for
  // another pass.
  const State state = getLowerLevelInput().getState();
  return state == State::kReady || state == State::kEndOfData ? getLowerLevelInput().rewind()
                                                              : getLowerLevelInput().open();
}

int ZORRNormalizeDataFilter::setInputOutputFields(const FieldList& fields, int normalize,
                                                  ZORField* outField, int normalizeOut) {
  normalize_ = normalize;
  inputs_.clear();
  for (ZORField* field : fields) {
    // Categorical fields are skipped, so positions in inputs_ need not match those in the field
    // list.
    if (field->isCategorical()) continue;
    ZORRNormalizedFieldParams& params = inputs_.emplace_back();
    params.field = field->asNumeric();
    computeLimits(treatment_, params);
  }
  hasOutput_ = normalizeOut != 0 && outField != nullptr && !outField->isCategorical();
  if (hasOutput_) {
    output_ = {};
    output_.field = outField->asNumeric();
    computeLimits(treatment_, output_);
  }
  return 1;
}

void ZORRNormalizeDataFilter::computeStatistics(const ZORNumericField& field, double& low,
                                                double& mid, double& high) {
  const std::vector<double>& range = field.getNumericRange();
  // An empty range gives 0 for all three limits. Otherwise the middle is halfway between the
  // extremes, not the mean: 2, 4, 12 give 2, 7, 12.
  low = high = range.empty() ? 0.0 : range.front();
  for (const double value : range) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  mid = (low + high) * 0.5;
}

void ZORRNormalizeDataFilter::computeLimits(ZOR_OutlierTreatment treatment,
                                            ZORRNormalizedFieldParams& params) {
  const ZORNumericField& field = *params.field;
  if (!field.isContinuous()) {
    computeStatistics(field, params.low, params.mid, params.high);
    return;
  }
  const ZORContinuousStatistics& statistics = field.continuousStatistics();
  // The mean is seldom halfway, so the two sides usually get different slopes.
  params.mid = statistics.getMean();
  if (treatment == ZOR_OutlierTreatment::kMissingValues ||
      treatment == ZOR_OutlierTreatment::kMinMax) {
    params.low = statistics.getLowerValidLimit();
    params.high = statistics.getUpperValidLimit();
  } else {
    params.low = statistics.getLowestValue();
    params.high = statistics.getHighestValue();
  }
}

double ZORRNormalizeDataFilter::mapValue(const ZORRNormalizedFieldParams& p, Targets targets,
                                         double v) {
  if (v < p.low) return targets.t0;
  if (v > p.high) return targets.t2;
  if (v <= p.mid) {
    // With low 0, mid 10, high 50 and input targets, 30 maps to 0.5 + 20 * 0.5 / 40 = 0.75. If mid
    // equals low, only v equal to low gets here and gives t0; the 1.0 just avoids a division by
    // zero.
    const double s = p.mid == p.low ? 1.0 : (targets.t1 - targets.t0) / (p.mid - p.low);
    return targets.t0 + (v - p.low) * s;
  }
  const double s = p.high == p.mid ? 1.0 : (targets.t2 - targets.t1) / (p.high - p.mid);
  return targets.t1 + (v - p.mid) * s;
}

ZORRNormalizeDataFilter::Fit ZORRNormalizeDataFilter::fitOf(const ZORRNormalizedFieldParams& p) {
  if (!std::isfinite(p.mid)) return Fit::kTooFarApart;
  Fit fit = Fit::kFinite;
  for (const double side : {p.mid - p.low, p.high - p.mid}) {
    if (side > DBL_MAX) return Fit::kTooFarApart;
    // A side of zero length is no problem, as mapValue does not divide by it. The loop goes on, so
    // a second side that is too long still takes precedence.
    if (side > 0.0 && side < DBL_MIN) fit = Fit::kTooClose;
  }
  return fit;
}

// A missing value is left as it is, so the import object encodes it as missing.
void ZORRNormalizeDataFilter::normalize(ZORRNormalizedFieldParams& params, Targets targets) const {
  ZORNumericField& field = *params.field;
  const std::optional<double> value = field.getNumericValue();
  // Saved before the return for missing values, so that reverting restores those as well.
  params.raw = field.getDoubleValue();
  params.valid = field.isValid();
  if (!value) return;
  const double v = *value;
  if ((v < params.low || v > params.high) && treatment_ == ZOR_OutlierTreatment::kMissingValues) {
    // The field is marked missing, so the 0.5 is only a placeholder.
    field.replaceValue(0.5, false);
    return;
  }
  field.replaceValue(mapValue(params, targets, v), true);
}

bool ZORRNormalizeDataFilter::getNextRecord() {
  if (!getLowerLevelInput().getNextRecord()) return false;
  if (normalize_ == 0) return true;
  for (ZORRNormalizedFieldParams& params : inputs_) normalize(params, kInputTargets);
  if (hasOutput_) normalize(output_, kOutputTargets);
  return true;
}

void ZORRNormalizeDataFilter::revertAllFieldValues() {
  // With normalisation off no raw values were saved, and reverting would overwrite the fields with
  // stale ones.
  if (normalize_ == 0) return;
  for (ZORRNormalizedFieldParams& params : inputs_)
    params.field->replaceValue(params.raw, params.valid);
  if (hasOutput_) output_.field->replaceValue(output_.raw, output_.valid);
}

double ZORRNormalizeDataFilter::invertOutNorm(double y) const {
  const ZORRNormalizedFieldParams& p = output_;
  // Inverts the output targets 0.1, 0.5, 0.9: with low 0, mid 10, high 50, 0.7 gives 10 + 0.2 /
  // 0.4 * 40 = 30. Nothing is clipped, so 1.0 gives 60, beyond high.
  if (y > 0.5) return p.mid + (y - 0.5) / 0.4 * (p.high - p.mid);
  return p.low + (y - 0.1) / 0.4 * (p.mid - p.low);
}

}  // namespace zor
