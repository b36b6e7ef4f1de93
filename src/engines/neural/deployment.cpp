/*
 * Each of the three entry points replaces the contents of the named file with the same one-line
 * notice through a shared helper and answers 1; no model is read or generated.
 */
#include "engines/neural/deployment.h"

#include <fstream>

namespace {

int writeDeploymentNotice(const char* file) {
  std::ofstream out(file, std::ios::trunc);
  out << "Model deployment not yet implemented on this server platform\n";
  return 1;
}

}  // namespace

int zorGenerateBkpClassModel(const char* /*unused*/, const char* file) {
  return writeDeploymentNotice(file);
}
int zorGenerateBkpPredModel(const char* /*unused*/, const char* file) {
  return writeDeploymentNotice(file);
}
int zorGenerateMapClusModel(const char* /*unused*/, const char* file) {
  return writeDeploymentNotice(file);
}
