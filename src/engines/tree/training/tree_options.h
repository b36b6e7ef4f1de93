// The settings, modes and counters of one training run of the tree code, the parameters that a
// mining run hands it, and the option language that sets them.
//
// One object per run, owned by the run's driver and borrowed by its classifier; nothing here is
// process-wide, so two runs never see each other's settings. The members keep the names of the
// options that set them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <string>
#include <vector>

#include "anacore/data/mining_parameters.h"
#include "anacore/messages/return_code.h"

namespace zor {

class ZORDClassificationResult;

// What a tree mining run is given beyond the classification settings.
struct ZORTreeClassifParameters : ZORClassificationParameters {
  long cvTreeType = 0;  // 0 the pruned tree, 1 the unpruned one is written or read.
  bool cvProdDistributions = true;
  bool cvProdUnprunedTree = true;
  long cvMaxTreeDepth = 0;                 // 0: no limit.
  double cvPurity = 0.0;                   // Percent; 0: no limit.
  long cvMinNbRecordsPerNode = 0;          // 0: the default.
  std::vector<double> cvAttributeWeights;  // In the order of the input fields.
  // A table of three fields: a class label, a class label and a weight. Null for none.
  ZORDataInput* pcvErrorWeights = nullptr;
};

}  // namespace zor

namespace zor::tree {

// The most that the settings of a run take: a memory size whose count of bytes fits 64 bits, and
// depths and record counts that the tree keeps as ints. Attribute weights lie within the floats.
inline constexpr long kMostMemoryMiB = std::numeric_limits<std::int64_t>::max() / 1048576;
inline constexpr long kMostTreeCount = std::numeric_limits<int>::max();
inline constexpr double kMostAttributeWeight = std::numeric_limits<float>::max();
inline constexpr double kMostPurity = 100.0;  // Percent.

inline constexpr const char* kPrunedLabel = "ZORSLIQLABEL___  pruned.tree";
inline constexpr const char* kUnprunedLabel = "ZORSLIQLABEL___ unpruned.tree";
inline constexpr const char* kPrunedDistrLabel = "ZORSLIQLABEL___ pruned.tree.distr";
inline constexpr const char* kUnprunedDistrLabel = "ZORSLIQLABEL___ unpruned.tree.distr";

struct TreeOptions {
  std::int64_t BufSize = 67108864;
  float MemCheckRelaxation = 1.2F;
  std::string WorkSpace = "/tmp";
  int GrowthMinNodeSize = 5;
  int PruneMinNodeSize = 5;
  int GrowthMaxDepth = 2147483647;
  int PruneMaxDepth = 2147483647;
  float GrowthMinPurity = 1.0F;
  float MaxNodeAccuracy = 1.0F;
  float SampleFrac = 0.2F;
  double PruneFactor = 1.0;
  double PruningWeighting = 1.0;
  int MinListSize = 50000;
  int Scaling = 0;
  int TreePruning = 1;
  int FeatureSelection = 0;
  int DiskBased = 0;
  int MultipleFiles = 0;
  int UnifiedPass = 0;
  int DepthFirst = 0;
  int MaxNumGainCharts = 0;
  int DistrSizeThreshold = 500000;
  std::string ConfidenceOnlyforClass;
  int ConfidenceOnlyforClassSpecified = 0;
  int ConfidenceOnlyforClassNumber = 0;
  char pruningAlgName = 'B';
  char splitIndexName = 'g';
  char subsettingAlgName = 'g';
  int PruningAlg = 2;
  int SplitIndex = 0;
  int SubsetStrat = 1;
  // Attribute name → weight, in the order the names were first given.
  std::vector<std::pair<std::string, float>> FeatureWeights;
  std::string InFileName;
  std::string OutFileName;
  std::string RulesFileName;
  std::string OptionsFileName;
  std::string TreeName = "pruned.tree";
  std::string DistrName = "pruned.tree.distr";
  std::string ParamFileName;

  int GenerateTree = 1;
  int PruneTree = 0;
  int ApplyTree = 0;
  int UnprunedTree = 1;
  int GenDistr = 1;
  int UseMode = 0;
  int TreeType = 0;
  int LabelPresent = 0;
  int Classification = 1;
  int Regression = 0;
  int WriteConfValue = 0;
  int CurrentState = 0;
  int MemOverflow = 0;  // The warning that the budget is passed was given.

  int NumClasses = 0;
  int NumFields = 0;
  std::int64_t NumPoints = -1;
  int RootLeaves = 0;
  int RootNodes = 0;
  int MaxCategSize = 15;
  float ParCost = 1.0F;
  double DIFF = 0.0;
  double DIFFSQ = 0.0;
  std::string DefaultClassLabel = "Class Label";

  // The weight of an attribute, 1.0 when none was given.
  float weightOf(const std::string& name) const;
  void setWeight(const std::string& name, float weight);
};

// The option language of the training tool. A failure raises its message; the run then ends with
// the status given.

// The argument after the first "-par", or empty.
std::string getParameterFileName(int argc, const char* const* argv);
// The arguments joined into one option text; one that is not a single word is quoted.
std::string getCmdLineOptions(int argc, const char* const* argv);
// Token n (from 1) of an option text, or empty with more = 0 when there are fewer.
std::string getToken(const std::string& text, int n, int& more);

// Outcome of applying an option text: go on, or end the tool with `status` (after "-help", 0).
struct OptionOutcome {
  bool stop = false;
  int status = 0;
};
OptionOutcome setPowerAndCmdLineOptions(const std::string& text, TreeOptions& options,
                                        std::ostream& console);
// Reads the words of an options file into `text`: their number, or -1 when it cannot be read.
int readOptionsFile(const std::string& name, std::string& text);
void printHelp(std::ostream& out);
// Decodes the three letters: 0, or -2 after the message of the first bad one.
int SetFlags(TreeOptions& options);
// -2 after the message of a setting outside its range, before any option is set.
int setOrdinaryOptions(const ZORTreeClassifParameters& parameters, TreeOptions& options);

}  // namespace zor::tree
