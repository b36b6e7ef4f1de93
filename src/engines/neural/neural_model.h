// What a neural engine knows of its model besides the network: which fields feed the network and
// in which order, the target, whether and how values are normalised, the result with the fields'
// statistics (owned), and the import object and network restored in the agent (borrowed). The
// models also write themselves as PMML documents.
//
// ZORRPredModel serves value prediction, ZORRClfModel classification (both back-propagation
// networks), ZORRCluModel Kohonen-map clustering. One thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "anacore/results/normalized_field.h"
#include "engines/neural/neural_results.h"
#include "neurokit/backprop_network.h"
#include "neurokit/kohonen_map.h"

namespace zor {

class ZORRAgent;
class ZORRImport;

class ZORRModel {
 public:
  ZORRModel() = default;
  ZORRModel(const ZORRModel&) = delete;
  ZORRModel& operator=(const ZORRModel&) = delete;
  virtual ~ZORRModel() = default;

  // The base writes nothing and fails.
  virtual ReturnCode saveToXML(ZORUXMLostream& xml) const;
  // The network's input buffer and the number of input values it takes.
  virtual PYXFloatBuffer& networkInput() const = 0;
  virtual long networkInputCount() const = 0;
  virtual const std::string& networkName() const = 0;

  void setInputOutputFields(const FieldList& fields, int normalize, ZORField* outField,
                            int normalizeOut);
  void setInputFields(const FieldList& fields, int normalize) {
    setInputOutputFields(fields, normalize, nullptr, 0);
  }
  // The continuous and the discrete fields of a result whose usage indicator is not negative, in
  // the result's order; the fields belong to the result.
  NumericFieldList getnewActiveContFields(const ZORDBasicDescrStatsResult& result) const;
  FieldList getnewActiveDiscrFields(const ZORDBasicDescrStatsResult& result) const;
  // The model's result's active continuous fields, then its active discrete fields.
  FieldList getnewAllActiveFieldsFromStats() const;

  // Gives the import object its fields and links the network's input to its output buffer in
  // place. Refuses, with a message, a network whose input count is not what the fields encode.
  ReturnCode setDefaultInputLinks(ZORField* target);

  // The normalised field of a numeric field, and those of a categorical one.
  ZORDNormalizedField makenewNumNormField(const ZORNumericField& field, bool isOutput) const;
  std::vector<ZORDNormalizedField> makenewCatNormFields(const ZORField& field, bool isInput) const;

  const ZORDBasicDescrStatsResult& result() const { return *result_; }

  FieldList inputFields;
  NumericFieldList activeContinuous;
  FieldList activeDiscrete;
  NumericFieldList numericInputs;
  FieldList categoricalInputs;
  ZORField* outputField = nullptr;
  int normalize = 1;
  int normalizeOut = 0;
  ZOR_OutlierTreatment outlierTreatment = ZOR_OutlierTreatment::kValidValues;
  std::vector<ZORDNormalizedField> normalizedInputs;
  std::vector<ZORDNormalizedField> outputNormalizedFields;
  std::optional<ZORDNormalizedField> outputNormalizedField;
  ZORRAgent* agent = nullptr;
  ZORRImport* import = nullptr;

 protected:
  explicit ZORRModel(std::unique_ptr<ZORDBasicDescrStatsResult> result)
      : result_(std::move(result)) {}
  void setNorm(ZORDNormalizedField& field, const ZORNumericField& numeric, double t0, double t1,
               double t2) const;
  void initImportNormalization(ZORField* outField);

  std::unique_ptr<ZORDBasicDescrStatsResult> result_;
};

class ZORRBkpModel : public ZORRModel {
 public:
  BackPropNetwork* network = nullptr;

  PYXFloatBuffer& networkInput() const override { return network->inputBuffer(); }
  long networkInputCount() const override { return network->numberOfInputs(); }
  const std::string& networkName() const override { return network->getName(); }
  // The document of both kinds of back-propagation model.
  ReturnCode saveToXML(ZORUXMLostream& xml) const override;

  ReturnCode writeNetworkArchitecture(ZORUXMLostream& xml) const;
  virtual ReturnCode writeOutputNormalization(ZORUXMLostream& xml) const = 0;

 protected:
  using ZORRModel::ZORRModel;

 private:
  ReturnCode writeInputNormalization(ZORUXMLostream& xml) const;
  void writeLayer(ZORUXMLostream& xml, long firstSource, long firstNeuron, long endNeuron,
                  std::span<const double> weights) const;
};

class ZORRPredModel final : public ZORRBkpModel {
 public:
  explicit ZORRPredModel(std::unique_ptr<ZORDNeuralPredictionResult> result);
  ReturnCode writeOutputNormalization(ZORUXMLostream& xml) const override;

  ZORDNeuralPredictionResult* predictionResult;
  ZORField* predictedField = nullptr;
};

class ZORRClfModel final : public ZORRBkpModel {
 public:
  explicit ZORRClfModel(std::unique_ptr<ZORDNeuralClassificationResult> result);
  ReturnCode writeOutputNormalization(ZORUXMLostream& xml) const override;

  ZORDNeuralClassificationResult* classificationResult;
  ZORField* classField = nullptr;
};

class ZORRCluModel final : public ZORRModel {
 public:
  explicit ZORRCluModel(std::unique_ptr<ZORDNeuralClusteringResult> result);
  // Stores the centres, then writes the clustering result's document.
  ReturnCode saveToXML(ZORUXMLostream& xml) const override;
  // Gives each cluster the weights of its own map unit; refuses a cluster whose unit the map
  // does not have.
  ReturnCode storeCentersInCluResult() const;

  PYXFloatBuffer& networkInput() const override { return map->inputBuffer(); }
  long networkInputCount() const override { return map->numberOfInputs(); }
  const std::string& networkName() const override { return map->getName(); }

  ZORDNeuralClusteringResult* clusteringResult;
  KohonenMapNetwork* map = nullptr;
};

}  // namespace zor
