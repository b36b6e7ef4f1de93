// The result of a classification run: the class labels, and how often each class was taken for
// which. The model itself, a tree or a network, follows it in the result file.
#pragma once

#include <string>
#include <vector>

#include "anacore/fields/zor_array.h"
#include "anacore/results/basic_result.h"

namespace zor {

class ZORDClassificationResult : public ZORDBasicDescrStatsResult {
 public:
  using ZORDBasicDescrStatsResult::ZORDBasicDescrStatsResult;

  const std::string& getClassFieldName() const { return classFieldName_; }
  void setClassFieldName(std::string name) { classFieldName_ = std::move(name); }

  // In the order of the class indexes. Setting them forgets the predictions.
  const std::vector<std::string>& getLabels() const { return labels_; }
  void setLabels(std::vector<std::string> labels);
  void addLabel(std::string label);

  // Counts one record. Indexes without a label are ignored.
  void updatePrediction(long actual, long predicted);
  long getPredictions(long actual, long predicted) const;

  // How strongly each named input bears on the class.
  void setSensitivity(std::vector<std::string> names, std::vector<double> values);

 protected:
  std::string_view modelElementName() const override { return "X-Classification"; }
  void writeModelAttributes(ZORUXMLostream& xml) const override;
  ReturnCode saveModelXML(ZORUXMLostream& xml) const override;
  ReturnCode loadModelXML(DOM_Element model) override;

 private:
  std::string classFieldName_;
  std::vector<std::string> labels_;
  std::vector<ZORArray<long>> predictions_;  // By actual class, then by predicted class.
  std::vector<std::string> sensitivityNames_;
  ZORArray<double> sensitivities_;
};

}  // namespace zor
