// Drives an RBF model: owns its region model and, in a run, the output fields and chart data
// (added in training/). At scoring its one job is buildResultRegions, which matches the model's
// input fields to those of the loaded result by name and builds the region model from the result's
// regions. One thread at a time.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engines/rbf/prediction_result.h"
#include "engines/rbf/rbf_model.h"
#include "engines/rbf/region_model.h"

namespace zor {

class ZORRBFControl {
 public:
  explicit ZORRBFControl(ZORRBFModel* model) : model_(model) {}
  ZORRBFControl(const ZORRBFControl&) = delete;
  ZORRBFControl& operator=(const ZORRBFControl&) = delete;
  ~ZORRBFControl();

  // Builds the region model and gives the model its global variances. 0 or the region model's
  // warning on success; negative after a message. The region model is kept also when it failed.
  ReturnCode buildResultRegions(ZORDPredictionResult* result);

  // The place of the first field of that name; otherwise message 3226 naming it.
  static ReturnCode findContField(std::string_view name, const NumericFieldList& fields,
                                  long& index);
  static ReturnCode findDiscField(std::string_view name, const FieldList& fields, long& index);

  ZORRegionModel* regionModel() const { return regionModel_.get(); }

 private:
  ZORRBFModel* model_;  // Borrowed.
  std::unique_ptr<ZORRegionModel> regionModel_;
  [[maybe_unused]] bool outputWanted_ = false;  // For the training half.
};

}  // namespace zor
