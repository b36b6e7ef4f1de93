// The agent of Kohonen-map clustering models. It loads a model from the PMML document of a model
// image or from a version-6 result file, and writes a loaded model as a PMML document. A loaded
// agent holds the objects "Import" and "KMapNetwork" and owns its model.
#pragma once

#include <istream>
#include <limits>
#include <memory>
#include <vector>

#include "engines/neural/agent.h"
#include "engines/neural/neural_model.h"

namespace zor {

// What the map makes of one record: the winning and the runner-up unit, their squared distances to
// the encoded record, and the confidence.
struct MapAssignment {
  long winner = -1;
  double winnerScore = 0.0;
  long runnerUp = -1;
  double runnerUpScore = 0.0;
  double confidence = 0.0;
};

class ZORRClusterAgent final : public ZORRAgent {
 public:
  static constexpr std::string_view kName = "SegmentationAgent";

  explicit ZORRClusterAgent(std::string name = std::string(kName)) : ZORRAgent(std::move(name)) {}
  ~ZORRClusterAgent() override { model_.reset(); }

  ZORRCluModel* myModel() const override { return model_.get(); }

  // How clearly the winner (score s1) beats the runner-up (s2), both squared distances over
  // `inputs` encoded values, from 0 to 1. Normalised inputs lie in [0, 1], so the square root of
  // the input count is the largest distance possible: the distances are scaled by it. The inputs
  // of a map trained without normalisation may lie farther out; a winner that far is given 0.
  static double confidence(double s1, double s2, double inputs);
  // Readies a model whose fields, import object and map are set to assign records. SQL and the
  // final pass of a run both assign through this agent, so that they answer alike.
  void startAssigning();
  // Assigns the record that the model's fields hold. An input of a map without normalisation that
  // lies beyond the map's reach is scored as missing, with warning 4015 the first time for each
  // field, and has its value back afterwards. Done, a warning when a value was left out, or an
  // error when the import object or the map fails.
  ReturnCode assign(MapAssignment& out);

  // A training run gives the agent the model that it builds.
  void setModel(std::unique_ptr<ZORRCluModel> model) { model_ = std::move(model); }

  ReturnCode loadResult(const ZORDMemData& text, const ZORLangContext* context) {
    return loadXMLResult(text, context);
  }
  ReturnCode loadXMLResult(const ZORDMemData& text, const ZORLangContext* context);
  ReturnCode loadV6ResultPYX(std::unique_ptr<ZORDNeuralClusteringResult> result,
                             std::istream& stream, std::string_view resultFile);

  // The old result files and the PMML writer, in legacy/.
  ReturnCode loadV6ResultFile(const char* path);
  ReturnCode loadV6ResultMem(std::string_view text, const char* name);
  ReturnCode loadV6Result(std::istream& stream, const char* name);
  ReturnCode saveResult(const char* xmlFile) const;

 private:
  // Makes the model around the result and binds the restored objects.
  ReturnCode buildModel(std::unique_ptr<ZORDNeuralClusteringResult> result);

  std::unique_ptr<ZORRCluModel> model_;
  // The farthest that an input may lie from 0 and still be assigned; see kohonen::reachOf.
  double reach_ = std::numeric_limits<double>::infinity();
  std::vector<bool> warned_;
  // The values left out of the record being assigned, to be put back.
  std::vector<std::pair<ZORNumericField*, double>> leftOut_;
};

}  // namespace zor
