// The filter of the record pipeline that puts each numeric field's normalised value in the place
// of its raw one, keeping the raw value to put back once the network has run, and that maps a
// network output back to the scale of the output field.
//
// The map is piecewise linear through three points: low, mid and high of the field go to 0.0, 0.5
// and 1.0 for an input and to 0.1, 0.5 and 0.9 for the output. Values below low or above high go
// to the end points, or with the outlier treatment "missing values" become missing. A value that
// is missing stays missing. The filter borrows the input below it and the fields.
#pragma once

#include <vector>

#include "anacore/data/data_input.h"

namespace zor {

struct ZORRNormalizedFieldParams {
  ZORNumericField* field = nullptr;
  double low = 0.0;
  double mid = 0.0;
  double high = 0.0;
  double raw = 0.0;
  bool valid = false;
};

class ZORRNormalizeDataFilter final : public ZORInputFilter {
 public:
  struct Targets {
    double t0, t1, t2;
  };
  static constexpr Targets kInputTargets{0.0, 0.5, 1.0};
  static constexpr Targets kOutputTargets{0.1, 0.5, 0.9};

  explicit ZORRNormalizeDataFilter(ZORDataInput& lower) : ZORInputFilter(lower) {}

  ReturnCode open() override;
  bool getNextRecord() override;

  void setOutlierTreatment(ZOR_OutlierTreatment treatment) { treatment_ = treatment; }
  int setInputOutputFields(const FieldList& fields, int normalize, ZORField* outField,
                           int normalizeOut);
  bool hasOutputParams() const { return hasOutput_; }
  const ZORRNormalizedFieldParams& outputParams() const { return output_; }

  static void computeStatistics(const ZORNumericField& field, double& low, double& mid,
                                double& high);
  static void computeLimits(ZOR_OutlierTreatment treatment, ZORRNormalizedFieldParams& params);
  // The normalised value of `v` in the field's map.
  static double mapValue(const ZORRNormalizedFieldParams& params, Targets targets, double v);
  // How the map of a field's limits stands: it gives every value a finite number, or a side that
  // it divides by (low to mid, mid to high) is too short (below the smallest normal double, so
  // that its slope overflows), or the middle or a side lies beyond the largest double. A side
  // that runs backwards, as when the mean of equal values rounds below them, is never taken.
  enum class Fit { kFinite, kTooClose, kTooFarApart };
  static Fit fitOf(const ZORRNormalizedFieldParams& params);
  const std::vector<ZORRNormalizedFieldParams>& inputParams() const { return inputs_; }

  void revertAllFieldValues();
  double invertOutNorm(double y) const;

 private:
  void normalize(ZORRNormalizedFieldParams& params, Targets targets) const;

  int normalize_ = 1;
  std::vector<ZORRNormalizedFieldParams> inputs_;
  ZORRNormalizedFieldParams output_;
  bool hasOutput_ = false;
  ZOR_OutlierTreatment treatment_ = ZOR_OutlierTreatment::kValidValues;
};

}  // namespace zor
