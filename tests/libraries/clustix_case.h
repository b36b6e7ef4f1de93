// The cases of libclustix: a demographic clustering and a Kohonen map, new and old.
#pragma once

#include <fstream>
#include <sstream>

#include "libraries/allocation_case.h"

extern "C" orx::ImportModelLocatorUdf udf_impClusterModel;
extern "C" orx::ImportFileLocatorUdf udf_impClusterFile;
extern "C" orx::ApplyLocatorUdf udf_applyClusterMdl;
extern "C" orx::ApplyValueUdf udf_applyClusterMdlF;
extern "C" orx::ModelInfoLocatorUdf udf_getClusterModelName;

namespace zor::test {

inline constexpr LibraryFunctions kFunctions{udf_impClusterModel, udf_impClusterFile,
                                             udf_applyClusterMdl, udf_applyClusterMdlF,
                                             udf_getClusterModelName};

// The old demographic file with a similarity matrix for the values of colour, in place of its
// empty similarity section: g and r are 0.25 alike.
inline std::string withSimilarities(const std::string& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  std::string text = bytes.str();
  constexpr std::string_view kNoSection = "</PMML>\n0\n";
  const std::size_t at = text.rfind(kNoSection);
  if (at != std::string::npos) {
    text.replace(at, kNoSection.size(), "</PMML>\n1\ncolour\n2\n1\n0.25 1\n");
  }
  const std::string changed = path + "-similarities";
  std::ofstream(changed, std::ios::binary) << text;
  return changed;
}

inline std::vector<AllocationCase> allocationCases() {
  AllocationCase oldDemographic = scoringSeed("OldDemographic", "trained-demographic");
  oldDemographic.document.clear();
  oldDemographic.file = oldFileSeed("trained-demographic");
  AllocationCase similarities = oldDemographic;
  similarities.name = "OldDemographicWithSimilarities";
  similarities.file = withSimilarities(oldDemographic.file);
  AllocationCase oldKohonen = scoringSeed("OldKohonen", "trained-kohonen");
  oldKohonen.document.clear();
  oldKohonen.file = oldFileSeed("trained-kohonen");
  return {
      scoringSeed("Demographic", "trained-demographic"),
      scoringSeed("Kohonen", "trained-kohonen"),
      oldDemographic,
      similarities,
      oldKohonen,
  };
}

}  // namespace zor::test
