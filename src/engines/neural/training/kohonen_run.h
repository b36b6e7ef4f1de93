// A mining run of Kohonen-map clustering: trains a map of rows × columns units on the records of a
// data source (or loads one from a version-6 result file), assigns every record to its winning
// unit, and writes the clustering result with the agent's saved stream after it: the version-6
// file that the import converts into a centre-based ClusteringModel.
//
// Each record is encoded through the import object (numbers normalised to [0, 1], categories one
// of N). Training is the given number of passes, in each of which every record pulls the units
// near its winner towards itself, less with each pass. The final pass gives each unit's cluster the
// statistics of the records it wins, field by field as a demographic cluster has them, and writes
// the optional output table; units that no record won are left out of the result.
// Each cluster keeps its unit's number, which names it, so its centre is always its own unit's.
//
// The map starts from a fixed seed, so the same input gives the same model. The run borrows the
// parameters and what they point to; its agent owns the model and the objects. One thread.
#pragma once

#include <memory>

#include "engines/neural/cluster_agent.h"
#include "engines/neural/training/neural_parameters.h"

namespace zor {

struct KohonenOutputFields;

class ZORRClusterRun {
 public:
  explicit ZORRClusterRun(const ZORNeuralClusteringParameters& parameters) : p_(parameters) {}

  ReturnCode initParameters();
  // 0; 1 when the input cannot be opened, 2 when the statistics fail; negative on error.
  ReturnCode train();
  // Loads the model of the input result file: 0; 1 when the input cannot be opened; negative.
  ReturnCode application();
  // 0; 1 when the result cannot be prepared, 2 when the output table cannot be opened, 4 when the
  // result cannot be saved; negative on error.
  ReturnCode finalPass();
  // The passes of training: 0, or nonzero.
  int cluster();
  ReturnCode readResultStatistics(const std::string& path, const FieldList& fields) const;

  ZORRClusterAgent& agent() { return agent_; }
  long rows() const { return rows_; }
  long columns() const { return columns_; }

 private:
  // Assigns every record of the pipeline top to its winning unit, whose cluster counts it.
  ReturnCode assignRecords(const KohonenOutputFields& out, ZOROutputCursor* cursor,
                           ZORDNeuralClusteringResult& result);

  const ZORNeuralClusteringParameters& p_;
  ZORRClusterAgent agent_;
  long maxClusters_ = 9;
  long maxPasses_ = 10;
  long rows_ = 0;
  long columns_ = 0;
  bool mapSizeFromClusters_ = true;
  double sigma_ = 0.0;
  double winner_ = 0.0;
  FieldList supplementary_;
  std::unique_ptr<PYXObject> import_;  // Until cluster() hands them to the agent.
  std::unique_ptr<PYXObject> map_;
};

}  // namespace zor
