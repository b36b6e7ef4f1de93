// The neural layer's model-deployment functions, which every scoring library exports. Deployment is
// not offered here: each writes a notice saying so into `file` (the first argument is not used) and
// returns 1.
#pragma once

extern "C" {

int zorGenerateBkpClassModel(const char* unused, const char* file);
int zorGenerateBkpPredModel(const char* unused, const char* file);
int zorGenerateMapClusModel(const char* unused, const char* file);

}  // extern "C"
