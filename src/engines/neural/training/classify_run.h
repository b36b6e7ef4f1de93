// A mining run of neural classification: trains a back-propagation network on the records of a
// data source and writes a version-6 result file (the classification result, then the agent's
// saved stream), which the import converts into a NeuralNetwork document.
//
// The run encodes each record through the import object: the inputs, then one target unit per
// class. A sample filter deals the records by turns into training and test records (4 and 1 by
// default). Without hidden-layer sizes (0, 0 and 1) five candidate architectures learn side by
// side for a few epochs and the one of the lowest RMS error on the training records is kept; then
// fine training runs cycles of five training passes and one test pass until the test accuracy
// reaches its target within the error limit, the epochs run out, or the accuracy keeps falling,
// when the best network so far is taken back. The final pass scores every record, counts the
// predictions and writes the optional output table and the result file.
//
// Networks start from fixed seeds, so the same input gives the same model. The run borrows the
// parameters and everything they point to; it owns its agent, which owns the model and the
// network objects. One thread.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engines/neural/classify_agent.h"
#include "engines/neural/training/neural_parameters.h"

namespace zor {

class ZORRClassifyRun {
 public:
  explicit ZORRClassifyRun(const ZORNeuralClassifParameters& parameters) : p_(parameters) {}

  // 0, or the error raised.
  ReturnCode initParameters();
  // 0; 1 when the pipeline cannot be opened, 2 when the statistics pass fails; negative on error.
  ReturnCode train();
  // 0; 1 when the result cannot be set up, 2 when the output table cannot be opened; negative on
  // error.
  ReturnCode finalPass();
  // A stored model is not applied in a mining run: reports so and returns 1.
  ReturnCode application();
  ReturnCode test() { return application(); }

  ZORRClassifyAgent& agent() { return agent_; }

  // The steps of train, and the settings that initParameters derives, for the tests.
  int trainSingleNetwork();
  int trainNetworks();
  // 1 when the network converged, 0 when not, kError when a pass or the best network's file fails.
  int fineTraining();
  // One pass of the pipeline top through the import object and the networks: 0, or -1.
  int processPass(std::span<BackPropNetwork* const> networks);

  struct Derived {
    bool automaticArchitecture = false;
    bool automaticLearning = true;
    long hidden[3] = {0, 0, 0};
    double learningRate = 0.0;
    double momentum = 0.0;
    double targetAccuracy = 0.0;
    double errorLimit = 0.0;
    long inFraction = 0;
    long outFraction = 0;
    long maxPasses = 0;
    bool terminationDetection = true;
    bool sortSensitivity = false;
    bool sensitivityAnalysis = false;
    std::string errorWeightLabel;  // Empty when none.
    double errorWeight = 1.0;
    long architectureEpochs = 0;
    long trainingEpochs = 0;
    long trainingRecords = 0;
    long testRecords = 0;
  };
  const Derived& settings() const { return s_; }

 private:
  ReturnCode readOptions();
  std::unique_ptr<BackPropNetwork> newNetwork(std::string name) const;
  // The settings that both builders give a network after its architecture.
  void setUpNetwork(BackPropNetwork& network) const;
  void selectRecords(bool testRecords) const;
  bool saveNetwork(const std::string& path) const;
  bool restoreNetwork(const std::string& path) const;
  // The classification result of a training run, or null when it cannot be set up.
  std::unique_ptr<ZORDClassificationResult> makeResult(
      const std::vector<std::string>& labels) const;
  ReturnCode writeResultFile(ZORDClassificationResult& result, ZOROutputCursor* cursor);
  ReturnCode scoreRecords(ZORDClassificationResult* result, ZORField& classOutput,
                          ZORNumericField* strength, ZOROutputCursor* cursor) const;

  const ZORNeuralClassifParameters& p_;
  ZORRClassifyAgent agent_;
  Derived s_;
  ZORField* classField_ = nullptr;
  ZORRImport* import_ = nullptr;
  std::unique_ptr<BackPropNetwork> network_;  // Until train hands it to the agent.
  BackPropNetwork* net_ = nullptr;
  long inputSize_ = 0;
  long outputSize_ = 0;
  float lastProgress_ = 0.0F;
};

}  // namespace zor
