// The results of the three neural model kinds: fields, usage and statistics as every result has
// them, the target's name, and the footer that stores the agent's saved stream in the PMML
// document (Extension / X-ZORCheckSection). Each keeps a back pointer to the model that writes
// it, set by the loader.
//
// A result is read either from a PMML document or from the first section of a version-6 result
// file, after which that file continues with the agent's stream.
#pragma once

#include <string>
#include <vector>

#include "anacore/results/basic_result.h"
#include "anacore/results/classification_result.h"
#include "anacore/results/clustering_result.h"
#include "anacore/results/normalized_field.h"

namespace zor {

class ZORRModel;
class ZORRPredModel;
class ZORRClfModel;
class ZORRCluModel;

// Writes the agent stream of `model` as the document's check section.
void writeCheckSection(ZORUXMLostream& xml, const ZORRModel* model);

class ZORDNeuralPredictionResult final : public ZORDBasicDescrStatsResult {
 public:
  ZORDNeuralPredictionResult()
      : ZORDBasicDescrStatsResult(ZORV6ResultKind::kNeuralPrediction, {}, {}) {}

  // Negative when the document lacks what scoring needs: NeuralNetwork with its modelName and a
  // predicted field.
  ReturnCode loadResults(const ZORDOMDocument& document);
  // Reads the first section of an old result file.
  ReturnCode loadOldResult(std::istream& in, std::string_view path);

  const std::string& getPredictedFieldName() const { return predictedFieldName_; }
  void writePMMLFooterExtensions(ZORUXMLostream& xml) const override;

  ZORRPredModel* model = nullptr;

 protected:
  std::string_view modelElementName() const override { return "NeuralNetwork"; }

 private:
  ReturnCode findTarget();
  std::string predictedFieldName_;
};

class ZORDNeuralClassificationResult final : public ZORDClassificationResult {
 public:
  ZORDNeuralClassificationResult()
      : ZORDClassificationResult(ZORV6ResultKind::kNeuralClassification, {}, {}) {}

  ReturnCode loadResults(const ZORDOMDocument& document);
  ReturnCode loadOldResult(std::istream& in, std::string_view path);
  // The class field: the field of usage -4, or else -2.
  ZORField* findClassField() const;
  void writePMMLFooterExtensions(ZORUXMLostream& xml) const override;

  ZORRClfModel* model = nullptr;

 protected:
  std::string_view modelElementName() const override { return "NeuralNetwork"; }

 private:
  ReturnCode findTarget();
};

// A cluster of a Kohonen map: the map unit it stands for and that unit's weights.
struct ZORDNeuralCluster {
  std::string name;
  long unit = 0;
  std::vector<double> centre;
  long size = -1;  // The records that the unit won in the training run; -1 when not known.
  // What those records hold, field by field; empty when not known.
  ZORDPartition partition{};
};

// The centre-based clustering model written for a Kohonen map: a ClusteringModel whose clusters
// carry their units' weight vectors over the normalised inputs (the centre fields).
class ZORDNeuralClusteringResult final : public ZORDBasicDescrStatsResult {
 public:
  ZORDNeuralClusteringResult()
      : ZORDBasicDescrStatsResult(ZORV6ResultKind::kNeuralClustering, {}, {}) {}
  // The result of a training run, written under `fileName`.
  ZORDNeuralClusteringResult(std::string name, std::string fileName)
      : ZORDBasicDescrStatsResult(ZORV6ResultKind::kNeuralClustering, std::move(name),
                                  std::move(fileName)) {}

  ReturnCode loadOldResult(std::istream& in, std::string_view path) { return load(in, path); }

  // A training run's clusters: one for each unit, then the records that each unit wins.
  void createClusters(long units);
  void updateStatistics(long unit);
  // Each cluster's size is then the number of its records; removeEmptyClusters drops those that
  // won none.
  void completeStatistics();
  void removeEmptyClusters();

  std::vector<ZORDNeuralCluster>& getClusters() { return clusters_; }
  const std::vector<ZORDNeuralCluster>& getClusters() const { return clusters_; }
  void setAndManageCenterFields(std::vector<ZORDNormalizedField> fields) {
    centerFields_ = std::move(fields);
  }
  void writePMMLFooterExtensions(ZORUXMLostream& xml) const override;

  // Of the training run: its passes and the map's quantisation error.
  long getNbOfPasses() const { return passes_; }
  void setNbOfPasses(long passes) { passes_ = passes; }
  double getAccuracy() const { return accuracy_; }
  void setAccuracy(double accuracy) { accuracy_ = accuracy; }

  ZORRCluModel* model = nullptr;

 protected:
  std::string_view modelElementName() const override { return "ClusteringModel"; }
  void writeModelAttributes(ZORUXMLostream& xml) const override;
  ReturnCode saveModelXML(ZORUXMLostream& xml) const override;
  ReturnCode loadModelXML(DOM_Element model) override;
  ReturnCode checkModelStatistics() const override;

 private:
  std::vector<ZORDNeuralCluster> clusters_;
  std::vector<ZORDNormalizedField> centerFields_;
  long passes_ = 0;
  double accuracy_ = 0.0;
};

}  // namespace zor
