// The three model-deployment functions, as each scoring library exports them to a caller that
// loads it: each writes its notice into the file it is given and returns 1.
#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch_directory.h"

namespace {

using Deployment = int (*)(const char*, const char*);

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DeploymentNotice, EveryScoringLibraryWritesItThroughEachFunction) {
  // A folder of the test's own: a fixed name in the shared temporary folder is another run's too.
  const zor::test::ScratchDirectory directory;
  const std::string file = directory.path("deployment_notice.txt");
  for (const char* library : {ZOR_PREDIX, ZOR_CLASSIX, ZOR_CLUSTIX}) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name :
         {"zorGenerateBkpClassModel", "zorGenerateBkpPredModel", "zorGenerateMapClusModel"}) {
      SCOPED_TRACE(std::string(library) + " " + name);
      auto deploy = reinterpret_cast<Deployment>(dlsym(handle, name));
      ASSERT_NE(deploy, nullptr);
      std::ofstream(file) << "an older and longer text that the notice replaces\n";
      EXPECT_EQ(deploy("ignored", file.c_str()), 1);
      EXPECT_EQ(contents(file), "Model deployment not yet implemented on this server platform\n");
    }
    dlclose(handle);
  }
}

}  // namespace
