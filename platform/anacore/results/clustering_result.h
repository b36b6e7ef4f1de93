// The result of a clustering run: its clusters, each with the statistics of every field among its
// members (distribution-based models) or a centre (centre-based ones), and how the fields are
// compared.
//
// The PMML form is PMML 1.1's ClusteringModel: a ClusteringField for each active field (its weight
// and, for a discrete field, its value similarities as Comparisons), CenterFields, and a Cluster
// for each cluster with its centre as an Array and its members' statistics as a Partition of
// PartitionFieldStats. What PMML 1.1 has no element for is written as X- elements and x-
// attributes: distance units, weighting types, Condorcet values, cluster similarities, passes.
//
// The result owns its clusters and their statistics; like every result, one that was read owns its
// fields. One thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anacore/results/basic_result.h"
#include "anacore/results/normalized_field.h"
#include "anacore/results/storage_matrix.h"

namespace zor {

// What the members of a cluster hold, field by field: statistics indexed like a result's continuous
// and discrete field lists. Its PMML form is a Partition with a PartitionFieldStats for each field,
// whichever kind of clustering model the cluster belongs to.
struct ZORDPartition {
  std::vector<ZORContinuousStatistics> continuous;
  std::vector<ZORDiscreteStatistics> discrete;

  // No member yet: each histogram has the buckets of its field's statistics.
  static ZORDPartition emptyFor(const ZORDBasicDescrStatsResult& result);
  // Counts the record that the result's fields hold as one member more. A value that a discrete
  // field's range lacks counts as missing.
  void addRecord(const ZORDBasicDescrStatsResult& result);
  // The members counted by the first field, continuous ones before discrete ones; 0 without fields.
  long numberOfRecords() const;

  // Refuses statistics whose figures no number can hold, naming the field and the cluster.
  ReturnCode checkStatistics(const ZORDBasicDescrStatsResult& result, std::string_view name) const;
  // A negative size is not written.
  void saveXML(ZORUXMLostream& xml, const ZORDBasicDescrStatsResult& result, std::string_view name,
               long size) const;
  // A field without PartitionFieldStats gets statistics without members.
  ReturnCode loadXML(DOM_Element partition, const ZORDBasicDescrStatsResult& result);
};

class ZORDCluster {
 public:
  // The statistics are indexed like the result's continuous and discrete field lists. A negative
  // frequency is unknown.
  ZORDCluster(std::string name, long frequency, std::vector<ZORContinuousStatistics> continuous,
              std::vector<ZORDiscreteStatistics> discrete)
      : name_(std::move(name)),
        frequency_(frequency),
        partition_{std::move(continuous), std::move(discrete)} {}

  const std::string& getName() const { return name_; }
  long getFrequency() const { return frequency_; }
  const ZORDPartition& partition() const { return partition_; }
  const std::vector<ZORContinuousStatistics>& getContinuousStatistics() const {
    return partition_.continuous;
  }
  const std::vector<ZORDiscreteStatistics>& getDiscreteStatistics() const {
    return partition_.discrete;
  }

  std::optional<double> getCondorcet() const { return condorcet_; }
  void setCondorcet(double value) { condorcet_ = value; }
  // By active continuous field, and by active discrete field (discrete numeric ones first).
  const std::vector<double>& getContFieldCondorcetValues() const { return contCondorcets_; }
  const std::vector<double>& getDiscrFieldCondorcetValues() const { return discCondorcets_; }
  void setFieldCondorcetValues(std::vector<double> continuous, std::vector<double> discrete) {
    contCondorcets_ = std::move(continuous);
    discCondorcets_ = std::move(discrete);
  }
  const std::vector<double>& getCenterVector() const { return center_; }
  void setCenterVector(std::vector<double> center) { center_ = std::move(center); }

 private:
  std::string name_;
  long frequency_;
  ZORDPartition partition_;
  std::optional<double> condorcet_;
  std::vector<double> contCondorcets_;
  std::vector<double> discCondorcets_;
  std::vector<double> center_;
};

// How one active field is compared. Absent values were not stored.
struct ZORDClusteringField {
  std::optional<double> distanceUnit;
  std::optional<double> fieldWeight;
  std::optional<int> weightingType;
  // The similarity of each pair of the field's values, by value index.
  std::unique_ptr<ZORDSymmMatrix<double>> comparisons;
};

class ZORDClusteringResult : public ZORDBasicDescrStatsResult {
 public:
  using ZORDBasicDescrStatsResult::ZORDBasicDescrStatsResult;

  // Every cluster belongs to each use mode; the argument is kept for the callers that name one.
  const std::vector<ZORDCluster>& getClusters(long /*useMode*/ = 2) const { return clusters_; }
  std::vector<ZORDCluster>& clusters() { return clusters_; }

  // Null for a field that has nothing stored.
  const ZORDClusteringField* findClusteringField(const std::string& name) const;
  ZORDClusteringField& clusteringField(const std::string& name);
  // The names that ClusteringField elements give, in their order, those of fields that the result
  // does not have included: a model may not pass over what it cannot place.
  const std::vector<std::string>& clusteringFieldNames() const { return clusteringFieldNames_; }
  // Whether any field has that value stored.
  bool hasDistanceUnits() const;
  bool hasFieldWeights() const;
  bool hasWeightingTypes() const;

  long getNbOfPasses() const { return passes_; }
  void setNbOfPasses(long passes) { passes_ = passes; }
  double getAccuracy() const { return accuracy_; }
  void setAccuracy(double accuracy) { accuracy_ = accuracy; }
  void setModelCondorcet(double value) { condorcet_ = value; }
  // The Condorcet value of each field over the whole population, as for a cluster.
  void setFieldCondorcetValues(std::vector<double> continuous, std::vector<double> discrete) {
    contCondorcets_ = std::move(continuous);
    discCondorcets_ = std::move(discrete);
  }
  // Row by row, the similarity of cluster i to cluster j; empty when unknown.
  void setClusterSimilarities(std::vector<double> similarities) {
    similarities_ = std::move(similarities);
  }
  const std::vector<double>& getClusterSimilarities() const { return similarities_; }
  void setAndManageCenterFields(std::vector<ZORDNormalizedField> fields) {
    centerFields_ = std::move(fields);
  }

 protected:
  std::string_view modelElementName() const override { return "ClusteringModel"; }
  void writeModelAttributes(ZORUXMLostream& xml) const override;
  ReturnCode saveModelXML(ZORUXMLostream& xml) const override;
  ReturnCode loadModelXML(DOM_Element model) override;
  ReturnCode checkModelStatistics() const override;

 private:
  ReturnCode loadClusteringField(DOM_Element element);
  ReturnCode loadCluster(DOM_Element element);
  void writeCluster(ZORUXMLostream& xml, const ZORDCluster& cluster) const;

  std::vector<ZORDCluster> clusters_;
  TextMap<ZORDClusteringField> fieldsByName_;
  std::vector<std::string> clusteringFieldNames_;
  long passes_ = 0;
  double accuracy_ = 0.0;
  std::optional<double> condorcet_;
  std::vector<double> contCondorcets_;
  std::vector<double> discCondorcets_;
  std::vector<double> similarities_;
  std::vector<ZORDNormalizedField> centerFields_;
};

}  // namespace zor
