// The settings that mining runs share. The driver fills one object for each run and the engine
// reads it; the inputs and outputs that it points to are the driver's. An empty text or list means
// "not given". The settings of a single engine are in a class derived from these, beside its
// training code.
#pragma once

#include <string>
#include <vector>

#include "anacore/data/data_input.h"
#include "anacore/data/output_cursor.h"

namespace zor {

enum class ZOR_UseMode { kTraining = 0, kTest = 1, kApplication = 2 };

struct ZORMiningParameters {
  ZOR_UseMode cvUseMode = ZOR_UseMode::kTraining;
  std::string pcvSettingsName;    // Becomes the model's name.
  std::string pcvMiningSettings;  // How the run was asked for, kept in the result.
  std::string pcvOptions;
  long pcvTraceLevel = 0;

  ZORDataInput* pcvDataSourceInput = nullptr;
  NameList pcvStatisticsFields;

  ZOROutputCursor* pcvOutputCursor = nullptr;
  NameList pcvOutputFields;  // The data's fields that are copied into the output table.

  std::string pcvResultFile;
  std::string pcvInputResultFile;

  std::string pcvWorkingDirectory;  // When given, the records are buffered there between passes.
  std::string pcvTempDirectory;
  long cvMemorySize = 0;  // In MiB; 0 leaves it to the engine.
};

struct ZORClassificationParameters : ZORMiningParameters {
  NameList pcvInputFields;
  std::string pcvClassField;
  std::string pcvClassOutputField = "predicted";
  std::string pcvClassStrengthField = "confidence";
};

struct ZORClusPredParameters : ZORMiningParameters {
  NameList pcvActiveFields;
  NameList pcvSupplementaryFields;
};

struct ZORClusteringParameters : ZORClusPredParameters {
  long cvMaxNumberOfClusters = 9;
  long cvMaxNumberOfPasses = 0;  // 0 leaves it to the engine.
  ZOR_OutlierTreatment cvOutlierTreatment = ZOR_OutlierTreatment::kValidValues;
  std::vector<double> pcvFieldWeights;  // In the order of the active fields.

  std::string pcvClusterOutputField = "cluster";
  std::string pcvScoreField = "score";
  std::string pcvSecondClusterField = "cluster2";
  std::string pcvSecondScoreField = "score2";
  std::string pcvConfidenceField = "confidence";
};

}  // namespace zor
