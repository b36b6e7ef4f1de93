/*
 * Gathers the run kinds into one table and registers the settings that several kinds have in
 * common. The kinds' own addSettings call the shared functions with their parameters, and the
 * settings then write straight into those parameters when a value is assigned.
 */
#include "zormine/run_kinds.h"
#include "zormine/mining_run.h"

namespace zor::tool {

// The table is built at the first call and lives until the program ends, so references into it
// stay valid. Its order is the one written here.
const std::vector<RunKind>& runKinds() {
  static const std::vector<RunKind> kKinds = {regressionKind(), rbfKind(),    demographicKind(),
                                              treeKind(),       neuralKind(), kohonenKind()};
  return kKinds;
}

// The parameters must outlive the settings, which keep references to them. A kind should not add
// one of these names again, since an assignment reaches the first setting of a name.
void addClusteringSettings(Settings& settings, ZORClusteringParameters& parameters) {
  settings.add("MaxNumberOfClusters", parameters.cvMaxNumberOfClusters,
               "the most clusters; 0 lets the run choose", kMostClusters);
  settings.add("MaxNumberOfPasses", parameters.cvMaxNumberOfPasses,
               "the most passes over the table; 0 lets the run choose", kMostPasses);
  settings.addChoice("OutlierTreatment", parameters.cvOutlierTreatment,
                     {{"ValidValues", ZOR_OutlierTreatment::kValidValues},
                      {"IncreasingBuckets", ZOR_OutlierTreatment::kIncreasingBuckets},
                      {"MissingValues", ZOR_OutlierTreatment::kMissingValues},
                      {"MinMax", ZOR_OutlierTreatment::kMinMax}},
                     "outliers");
  settings.add("SupplementaryFields", parameters.pcvSupplementaryFields,
               "columns that are described but not clustered by");
  settings.add("ClusterOutputField", parameters.pcvClusterOutputField, "column: best cluster");
  settings.add("ScoreField", parameters.pcvScoreField, "column: its score");
  settings.add("SecondClusterField", parameters.pcvSecondClusterField, "column: second cluster");
  settings.add("SecondScoreField", parameters.pcvSecondScoreField, "column: its score");
  settings.add("ConfidenceField", parameters.pcvConfidenceField, "column: confidence");
}

void addClassificationSettings(Settings& settings, ZORClassificationParameters& parameters) {
  settings.add("ClassOutputField", parameters.pcvClassOutputField, "column: predicted class");
  settings.add("ClassStrengthField", parameters.pcvClassStrengthField, "column: confidence");
}

}  // namespace zor::tool
