// The cases of libclustix: a demographic clustering and a Kohonen map, new and old.
#pragma once

#include "libraries/allocation_case.h"

extern "C" orx::ImportModelLocatorUdf udf_impClusterModel;
extern "C" orx::ImportFileLocatorUdf udf_impClusterFile;
extern "C" orx::ApplyLocatorUdf udf_applyClusterMdl;
extern "C" orx::ModelInfoLocatorUdf udf_getClusterModelName;

namespace zor::test {

inline constexpr LibraryFunctions kFunctions{udf_impClusterModel, udf_impClusterFile,
                                             udf_applyClusterMdl, udf_getClusterModelName};

inline std::vector<AllocationCase> allocationCases() {
  AllocationCase oldDemographic = scoringSeed("OldDemographic", "trained-demographic");
  oldDemographic.document.clear();
  oldDemographic.file = oldFileSeed("trained-demographic");
  AllocationCase oldKohonen = scoringSeed("OldKohonen", "trained-kohonen");
  oldKohonen.document.clear();
  oldKohonen.file = oldFileSeed("trained-kohonen");
  return {
      scoringSeed("Demographic", "trained-demographic"),
      scoringSeed("Kohonen", "trained-kohonen"),
      oldDemographic,
      oldKohonen,
  };
}

}  // namespace zor::test
