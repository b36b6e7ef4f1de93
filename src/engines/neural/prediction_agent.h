// The agent of neural value-prediction models. It loads a model from the PMML document of a model
// image or from a version-6 result file, and writes a loaded model as a PMML document. A loaded
// agent holds the objects "Import" and "PredictionNetwork" and owns its model.
#pragma once

#include <istream>
#include <memory>

#include "engines/neural/agent.h"
#include "engines/neural/neural_model.h"

namespace zor {

class ZORRPredictionAgent final : public ZORRAgent {
 public:
  static constexpr std::string_view kName = "ValuePredictionAgent";

  explicit ZORRPredictionAgent(std::string name = std::string(kName))
      : ZORRAgent(std::move(name)) {}
  ~ZORRPredictionAgent() override { model_.reset(); }

  ZORRPredModel* myModel() const override { return model_.get(); }

  ReturnCode loadResult(const ZORDMemData& text, const ZORLangContext* context) {
    return loadXMLResult(text, context);
  }
  ReturnCode loadXMLResult(const ZORDMemData& text, const ZORLangContext* context);
  ReturnCode loadV6ResultPYX(std::unique_ptr<ZORDNeuralPredictionResult> result,
                             std::istream& stream, std::string_view resultFile);

  // The old result files and the PMML writer, in legacy/.
  ReturnCode loadV6ResultFile(const char* path);
  ReturnCode loadV6ResultMem(std::string_view text, const char* name);
  ReturnCode loadV6Result(std::istream& stream, const char* name);
  ReturnCode saveResult(const char* xmlFile) const;

  // Training happens elsewhere; these do nothing.
  short initParameters(int, char**) { return 1; }
  short train() { return 1; }
  short test() { return 1; }
  short application() { return 1; }
  short finalPass() { return 1; }

 private:
  // Makes the model around the result and binds the restored objects.
  ReturnCode buildModel(std::unique_ptr<ZORDNeuralPredictionResult> result);

  std::unique_ptr<ZORRPredModel> model_;
};

}  // namespace zor
