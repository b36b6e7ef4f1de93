// The agent of neural classification models. It loads a model from the PMML document of a model
// image or from a version-6 result file, and writes a loaded model as a PMML document. A loaded
// agent holds the objects "Import" and "ClassificationNetwork" and owns its model.
#pragma once

#include <istream>
#include <memory>

#include "engines/neural/agent.h"
#include "engines/neural/neural_model.h"

namespace zor {

// The confidence of a network's decision: its winning activation in single precision. The scoring
// gives it so, and a run's output table writes the same, so that both give one figure for a row.
inline float decisionConfidence(const BackPropNetwork& network) {
  return static_cast<float>(network.winningActivation());
}

class ZORRClassifyAgent final : public ZORRAgent {
 public:
  static constexpr std::string_view kName = "ClassificationAgent";

  explicit ZORRClassifyAgent(std::string name = std::string(kName)) : ZORRAgent(std::move(name)) {}
  ~ZORRClassifyAgent() override { model_.reset(); }

  ZORRClfModel* myModel() const override { return model_.get(); }
  // A training run gives the agent the model that it builds.
  void setModel(std::unique_ptr<ZORRClfModel> model) { model_ = std::move(model); }

  // Also makes the import object reserve one target slot per class.
  ReturnCode loadResult(const ZORDMemData& text, const ZORLangContext* context);
  ReturnCode loadXMLResult(const ZORDMemData& text, const ZORLangContext* context);
  ReturnCode loadV6ResultPYX(std::unique_ptr<ZORDNeuralClassificationResult> result,
                             std::istream& stream, std::string_view resultFile);

  // The old result files and the PMML writer, in legacy/.
  ReturnCode loadV6ResultFile(const char* path);
  ReturnCode loadV6ResultMem(std::string_view text, const char* name);
  ReturnCode loadV6Result(std::istream& stream, const char* name);
  ReturnCode saveResult(const char* xmlFile) const;

 private:
  // Makes the model around the result and binds the restored objects.
  ReturnCode buildModel(std::unique_ptr<ZORDNeuralClassificationResult> result);

  std::unique_ptr<ZORRClfModel> model_;
};

}  // namespace zor
