// Each scoring library, loaded as the host loads it, has its engine open a model before the import
// hands the image back. A trained model of each engine, with one value changed so that the engine
// cannot open it, is refused by the import with the message that applying it gives, and is never
// stored; the model as trained is stored and applies.
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "anacore/text/zor_string.h"
#include "framework/host.h"
#include "framework/model_image.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

// A library and the family of functions that imports and applies its models.
struct Library {
  const char* path;
  const char* family;  // "Classif", "Regress" or "Cluster".
};

constexpr Library kClassix{ZOR_CLASSIX, "Classif"};
constexpr Library kPredix{ZOR_PREDIX, "Regress"};
constexpr Library kClustix{ZOR_CLUSTIX, "Cluster"};

// A model that the engine cannot open: `from` in the trained document of a seed of the scoring fuzz
// target becomes `to`, at its last place.
struct Broken {
  const char* what;
  Library library;
  const char* seed;
  const char* from;
  const char* to;
  const char* message;  // The number of the engine's message that names what is wrong.
};

// The record and the document of a seed: a byte that chooses the engine, the record, a zero byte
// and the document.
std::pair<std::string, std::string> seedOf(std::string_view seed) {
  std::ostringstream bytes;
  bytes << std::ifstream(ZOR_SOURCE_DIR "/fuzz/seeds/open_and_score/" + std::string(seed),
                         std::ios::binary)
               .rdbuf();
  const std::string text = bytes.str().substr(1);
  const std::size_t end = text.find('\0');
  return {text.substr(0, end), text.substr(end + 1)};
}

// The image that the import made of a document before it had the engine open it.
std::string unopenedImage(std::int16_t algorithm, std::string_view document) {
  const std::vector<std::byte> image = writeModelImage(
      static_cast<ZORAlgorithmCode>(algorithm), u"unopened", ZORString::asUTF16(document), 1);
  return {reinterpret_cast<const char*>(image.data()), image.size()};
}

class ImportOpen : public testing::Test {
 protected:
  void SetUp() override { setenv("TMPDIR", temporary.path().c_str(), 1); }
  void TearDown() override {
    for (void* library : loaded) dlclose(library);
    unsetenv("TMPDIR");
  }

  // A library leaves its error handler with the neural runtime, which keeps it until the process
  // ends: the libraries stay loaded, as the host, which never unloads them, keeps them.
  template <typename Function>
  Function* function(const Library& library, const std::string& name) {
    void* handle = dlopen(library.path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(handle, nullptr) << dlerror();
    loaded.push_back(handle);
    return reinterpret_cast<Function*>(dlsym(handle, name.c_str()));
  }

  CallOutcome importDocument(const Library& library, const std::string& document) {
    auto* import = function<orx::ImportModelLocatorUdf>(
        library, std::string("udf_imp") + library.family + "Model");
    HostCallBuffers buffers;
    const orx::LocatorPtr input = viewOf(document, SQLUDF_CLOB_LOCATOR);
    sqludf_locator* result = nullptr;
    orx::Indicator inputNull = 0, resultNull = 99;
    import(input.get(), &result, &inputNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
           buffers.message, &buffers.dbinfo);
    return buffers.outcome(resultNull == 0 ? orx::takeResult(result) : std::nullopt);
  }

  CallOutcome importFile(const Library& library, const std::string& document) {
    auto* import = function<orx::ImportFileLocatorUdf>(
        library, std::string("udf_imp") + library.family + "File");
    const std::string path = files.write("model.pmml", document);
    HostCallBuffers buffers;
    sqludf_locator* result = nullptr;
    orx::Indicator pathNull = 0, resultNull = 99;
    import(path.c_str(), &result, &pathNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
           buffers.message, &buffers.dbinfo);
    return buffers.outcome(resultNull == 0 ? orx::takeResult(result) : std::nullopt);
  }

  CallOutcome apply(const Library& library, const std::string& image, const std::string& record) {
    ApplyStatement statement(
        function<orx::ApplyLocatorUdf>(library, std::string("udf_apply") + library.family + "Mdl"));
    return statement.row(image, record);
  }

  ScratchDirectory temporary;
  ScratchDirectory files;
  std::vector<void*> loaded;
};

TEST_F(ImportOpen, StoresNoModelThatItsEngineCannotOpen) {
  const Broken cases[] = {
      {"a negative count of a tree", kClassix, "trained-tree", R"(recordCount="14")",
       R"(recordCount="-1")", "E8669"},
      {"a bias of a classification network that is no number", kClassix,
       "trained-neural-classification", "B2 1 0.4615955326806638", "B2 1 nan", "E4016"},
      {"a regression coefficient that is no number", kPredix, "trained-regression",
       R"(coefficient="1.9999999999999998")", R"(coefficient="nan")", "E7521"},
      {"a negative variance of the root region", kPredix, "trained-rbf",
       R"(<Array n="1" type="real">8.31948717948718</Array>)",
       R"(<Array n="1" type="real">-1</Array>)", "E3231"},
      {"a weight of a prediction network that is no number", kPredix, "trained-neural-prediction",
       "Wout 1 2", "Wout 1 nan", "E4016"},
      {"a negative count of a cluster", kClustix, "trained-demographic",
       R"(<Array n="2" type="int">0 20</Array>)", R"(<Array n="2" type="int">-1 20</Array>)",
       "E2262"},
      {"a map with a weight too few", kClustix, "trained-kohonen", "Weights 4 ", "Weights 3 ",
       "E4458"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [record, trained] = seedOf(c.seed);
    const CallOutcome stored = importDocument(c.library, trained);
    ASSERT_EQ(stored.sqlstate, "00000") << stored.message;
    ASSERT_TRUE(stored.result);
    EXPECT_EQ(apply(c.library, *stored.result, record).sqlstate, "00000");

    std::string broken = trained;
    const std::size_t at = broken.rfind(c.from);
    ASSERT_NE(at, std::string::npos);
    broken.replace(at, std::string_view(c.from).size(), c.to);
    const std::int16_t algorithm =
        ModelImage::check(std::as_bytes(std::span(*stored.result)))->algorithm();
    const CallOutcome applied = apply(c.library, unopenedImage(algorithm, broken), record);
    EXPECT_EQ(applied.sqlstate, "38900") << applied.message;
    EXPECT_TRUE(applied.message.starts_with(std::string(c.message) + " ")) << applied.message;
    for (const CallOutcome& refused :
         {importDocument(c.library, broken), importFile(c.library, broken)}) {
      EXPECT_EQ(refused.sqlstate, "38900");
      EXPECT_EQ(refused.message, applied.message);
      EXPECT_FALSE(refused.result.has_value());
    }
    EXPECT_EQ(orx::liveLocators(), 0);
  }
}

}  // namespace
}  // namespace zor::test
