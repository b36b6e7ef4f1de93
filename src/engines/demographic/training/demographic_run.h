// The settings of a demographic clustering mining run, and what the run keeps besides the model's
// scoring tables: its inputs and filters, the output fields, the look-aside bookkeeping and the
// best records of each segment.
//
// A run reads the data for its statistics when the model is constructed. The caller then drives
// the passes: buildFirstSegment, then processOneRecord for every record of each pass, with
// calculateCondorcetOfModel and isAccurateEnough after it; at the end the empty segments go, and
// the model fills its result. The look-aside buffer (a working directory) lets a record leave the
// segment it joined in an earlier pass; without it, each later pass fills its segments anew.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anabase/value_mapping.h"
#include "anacore/data/lookaside_buffer.h"
#include "anacore/data/mining_parameters.h"
#include "anacore/data/statistics_filter.h"
#include "engines/demographic/segmentation_model.h"
#include "engines/demographic/training/best_records.h"

namespace zor {

enum class ZOR_WidthUnit { kAbsolute = 0, kStandardDeviations = 1, kRanges = 2 };

struct ZORDemoClusteringParameters : ZORClusteringParameters {
  double cvAccuracy = 0.0;  // In percent of the model's Condorcet value; 0 means 1.
  double cvSimilarityThreshold = 0.5;
  // By active field; a missing entry is 0, 1 (standard deviations) and -1 (not given).
  std::vector<long> pcvWeightingFlags;
  std::vector<long> pcvWidthUnits;
  std::vector<double> pcvDistanceUnits;
  // By active field, null for none. Borrowed.
  std::vector<ZORDValueMapping*> pcvSimMatrixVmps;
};

struct MiningState {
  static void release(MiningState* state) { delete state; }

  NameList activeNames, suppNames, allNames, outputNames;
  std::vector<double> fieldWeights;
  std::vector<ZOR_WeightingType> weightingTypes;
  std::vector<double> distanceUnits;
  std::vector<ZOR_WidthUnit> widthUnits;
  std::vector<ZORDValueMapping*> mappings;
  std::string options;
  std::string workingDirectory;
  std::string settingsName;
  std::string miningSettings;

  ZORDataInput* dataSource = nullptr;
  ZORDataInput* dataInput = nullptr;
  std::unique_ptr<ZORLookasideBuffer> buffer;
  std::unique_ptr<ZORInStatisticsFilter> statisticsFilter;
  std::unique_ptr<ZORNumericField> bufferField;
  std::vector<long> assigned, removed;
  // Without a working directory a record cannot leave the segment it joined, so from the second
  // pass on every pass fills its segments anew: the records are compared with the segments of the
  // pass before, kept here, and counted once in the model's.
  std::vector<std::unique_ptr<ZORSSegment>> lastPass;
  long lastPassSize = 0;  // The segments that the pass before made; the others are new.
  // The result that an input result file gave the run; its clusters become the segments of an
  // application run.
  std::unique_ptr<ZORDClusteringResult> inputResult;

  ZOROutputCursor* outputCursor = nullptr;
  bool outputOpen = false;
  std::vector<std::unique_ptr<ZORField>> ownOutputFields;
  FieldList outputFields;
  ZORCategoricalField* clusterField = nullptr;
  ZORCategoricalField* secondClusterField = nullptr;
  ZORNumericField* scoreField = nullptr;
  ZORNumericField* secondScoreField = nullptr;
  ZORNumericField* confidenceField = nullptr;

  double previousModelCondorcet = 0.0;
  double newSegmentStart = -1.0;  // Computed by the model's first record.
  long unusableRecords = 0;
  std::vector<ZORSBestRecords> bestRecords;  // By segment.
  std::vector<bool> discNumMapped;
};

}  // namespace zor
