/*
 * Calls the exported import functions as a database would and checks the SQLSTATE, the message and
 * the stored image. Documents go in as text through importDocument or as a file through the
 * fixture, and the image that comes back is read with ModelImage or handed on to the model
 * information functions. A scripted engine counts opens, closes and conversions in counters shared
 * between tests, so a test that checks them has them reset first. Result indicators start at 99,
 * which means that a function that leaves its indicator alone counts as having given no result.
 */
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "anacore/text/converter.h"
#include "anacore/text/zor_string.h"
#include "framework/documents.h"
#include "framework/host.h"
#include "framework/model_image.h"
#include "framework/pmml_checks.h"
#include "framework/scripted_engine.h"
#include "support/scratch_directory.h"

// Each name is declared through the function type of its signature, so a call with a wrong
// argument list does not compile. The forms differ in how the text or path comes in, whether an
// encoding follows it, and whether the image returns through a locator or in a buffer of the
// caller.
extern "C" orx::ImportModelLocatorUdf udf_impClassifModel, udf_impRegressModel, udf_impClusterModel;
extern "C" orx::ImportModelValueUdf udf_impClusterModelF, udf_impClassifModelF;
extern "C" orx::ImportFileLocatorUdf udf_impClassifFile, udf_impRegressFile;
extern "C" orx::ImportFileEncodingLocatorUdf udf_impClassifFileE;
extern "C" orx::ImportFileValueUdf udf_impClusterFileF, udf_impClassifFileF;
extern "C" orx::ModelInfoLocatorUdf udf_getClassifModelName, udf_getClusterModelType;

namespace zor::test {
namespace {

// The outcome of an import of a document from a CLOB, with the image's algorithm and name.
struct Imported {
  std::string sqlstate;
  std::string message;
  std::optional<std::string> image;

  // Call this only with an image present, since it goes straight through the optional; a test
  // asserts the image first.
  int algorithm() const {
    return ModelImage::check(std::as_bytes(std::span(image->data(), image->size())))->algorithm();
  }
};

Imported importDocument(orx::ImportModelLocatorUdf* import, std::string_view document,
                        std::int32_t codePage = 1208) {
  HostCallBuffers buffers(codePage);
  orx::LocatorPtr input = viewOf(document, SQLUDF_CLOB_LOCATOR);
  sqludf_locator* result = nullptr;
  orx::Indicator inputNull = 0, resultNull = 99;
  import(input.get(), &result, &inputNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
         buffers.message, &buffers.dbinfo);
  std::optional<std::string> image;
  if (resultNull == 0) image = orx::takeResult(result);
  // Input and result are both given up before the count, so that a locator still alive here is one
  // that the import left behind.
  input.reset();
  EXPECT_EQ(orx::liveLocators(), 0);
  return {buffers.sqlstate, buffers.message, image};
}

CallOutcome modelInfo(orx::ModelInfoLocatorUdf* info, std::string_view image) {
  HostCallBuffers buffers;
  const orx::LocatorPtr input = viewOf(image);
  // Filled with zeros and one longer than the result, so the search for the end finds a zero even
  // after a result of full length.
  std::string result(SQLUDF_CHAR_RESULT_SIZE + 1, '\0');
  orx::Indicator inputNull = 0, resultNull = 99;
  info(input.get(), result.data(), &inputNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
       buffers.message, &buffers.dbinfo);
  return buffers.outcome(resultNull == 0 ? std::optional(untilZero(result)) : std::nullopt);
}

TEST(Import, RefusesDocumentsThatDoNotFit) {
  // The states sort the refusals: 38904 for text that does not parse, 38909 for a root, version,
  // model class or type that is missing or unknown, 38910 for a later version, and 38911 for a
  // model of another kind than the function imports.
  const struct {
    const char* what;
    orx::ImportModelLocatorUdf* import;
    std::string document;
    const char* sqlstate;
  } cases[] = {
      {"not XML", udf_impClassifModel, "<PMML", "38904"},
      {"no PMML root", udf_impClassifModel, "<Other version=\"1.1\"/>", "38909"},
      {"no version", udf_impClassifModel, pmmlDocument({.version = ""}), "38909"},
      {"later version", udf_impClassifModel, pmmlDocument({.version = "2.0"}), "38910"},
      {"a tree for regression", udf_impRegressModel, pmmlDocument(), "38911"},
      {"a numeric target", udf_impClassifModel,
       pmmlDocument({.targetType = R"(optype="continuous")"}), "38911"},
      {"a numeric category", udf_impClassifModel,
       pmmlDocument({.targetType = R"(optype="categorical" x-isNumeric="1")"}), "38911"},
      {"no model class", udf_impClusterModel, pmmlDocument({.element = "ClusteringModel"}),
       "38909"},
      {"unknown model type", udf_impRegressModel,
       pmmlDocument({.element = "RegressionModel", .attributes = R"(modelType="logistic")"}),
       "38909"},
      {"a categorical network for regression", udf_impRegressModel,
       pmmlDocument({.element = "NeuralNetwork"}), "38911"},
  };
  for (const auto& c : cases) {
    const Imported imported = importDocument(c.import, c.document);
    EXPECT_EQ(imported.sqlstate, c.sqlstate) << c.what;
    EXPECT_EQ(imported.image, std::nullopt) << c.what;
  }
  // The version 2.0 shows up in the message as its major number; the semicolon in the search keeps
  // a text such as "version 2.0;" from matching.
  EXPECT_NE(importDocument(udf_impClassifModel, pmmlDocument({.version = "2.0"}))
                .message.find("version 2;"),
            std::string::npos);
}

TEST(Import, TakesTheAlgorithmFromTheModelElement) {
  // Earlier tests import models too, and their opens would add to the count at the end.
  scriptedEngineCounts() = {};
  // The element alone does not settle the algorithm: a NeuralNetwork is 7 for classification and
  // 18 for regression, and a ClusteringModel is 10 or 13 by its modelClass. The versions 1.1 and
  // 1.10 both pass, unlike 2.0 above.
  const struct {
    orx::ImportModelLocatorUdf* import;
    DocumentShape shape;
    int algorithm;
  } cases[] = {
      {udf_impClassifModel, {}, 4},
      {udf_impClassifModel, {.version = "1.10", .element = "NeuralNetwork"}, 7},
      {udf_impClusterModel,
       {.element = "ClusteringModel", .attributes = R"(modelClass="distributionBased")"},
       10},
      {udf_impClusterModel,
       {.element = "ClusteringModel", .attributes = R"(modelClass="centerBased")"},
       13},
      {udf_impRegressModel, {.element = "RBFModel"}, 16},
      {udf_impRegressModel,
       {.element = "NeuralNetwork", .targetType = R"(optype="continuous")"},
       18},
      {udf_impRegressModel,
       {.element = "RegressionModel",
        .attributes = R"(modelType="linearRegression")",
        .beforeModel = "<Extension/><Extension/>"},
       24},
      {udf_impRegressModel,
       {.element = "RegressionModel", .attributes = R"(modelType="stepwisePolynomialRegression")"},
       30},
  };
  for (const auto& c : cases) {
    const Imported imported = importDocument(c.import, pmmlDocument(c.shape));
    ASSERT_TRUE(imported.image) << c.algorithm << ": " << imported.message;
    EXPECT_EQ(imported.algorithm(), c.algorithm);
  }
  // Only the tree has its engine in the library of the test; the others are stored unopened, for
  // the library that holds their engine to open.
  EXPECT_EQ(scriptedEngineCounts().opens, 1);
}

TEST(Import, KeepsTheDocumentTextAndNamesTheModel) {
  const std::string document = pmmlDocument({.attributes = R"(modelName="Bäume")"});
  const Imported imported = importDocument(udf_impClassifModel, document);
  ASSERT_TRUE(imported.image);
  const auto image = *ModelImage::check(std::as_bytes(std::span(*imported.image)));
  const std::string_view text(reinterpret_cast<const char*>(image.textBytes().data()),
                              image.textBytes().size());
  // The image keeps the text in big-endian UTF-16, so it goes back through UTF-16 units to UTF-8
  // before it is compared with the whole document, XML declaration included.
  EXPECT_EQ(ZORString::fromUTF16(ZORString::unitsOfUTF16BE(text)), document);
  EXPECT_EQ(modelInfo(udf_getClassifModelName, *imported.image).result, "Bäume");

  // A missing modelName gets the default name, while an empty one is kept as an empty name.
  const Imported unnamed = importDocument(udf_impClassifModel, pmmlDocument({.attributes = ""}));
  EXPECT_EQ(modelInfo(udf_getClassifModelName, *unnamed.image).result, "anonymous model");
  const Imported empty =
      importDocument(udf_impClassifModel, pmmlDocument({.attributes = R"(modelName="")"}));
  EXPECT_EQ(modelInfo(udf_getClassifModelName, *empty.image).result, "");
}

TEST(Import, ReadsAClobInTheDatabaseCodePage) {
  // Declared as UTF-8, but the database's code page is Latin-1.
  const std::string document = pmmlDocument({.attributes = "modelName=\"B\xe4ume\""});
  // The byte E4 followed by "u" is not valid UTF-8, so the name can come out right only if code
  // page 819 wins over the declaration.
  const Imported imported = importDocument(udf_impClassifModel, document, 819);
  ASSERT_TRUE(imported.image) << imported.message;
  const auto image = *ModelImage::check(std::as_bytes(std::span(*imported.image)));
  EXPECT_EQ(ZORString::fromUTF16(image.name()), "Bäume");
}

TEST(Import, RefusesANameThatDoesNotFit) {
  // The limit lies between the two lengths: 16366 characters are refused, and substr(1) drops one
  // to leave 16365, which fit.
  const std::string name(16366, 'n');
  const std::string attributes = "modelName=\"" + name + "\"";
  const Imported imported =
      importDocument(udf_impClassifModel, pmmlDocument({.attributes = attributes}));
  EXPECT_EQ(imported.sqlstate, "38922");
  const std::string fits = "modelName=\"" + name.substr(1) + "\"";
  EXPECT_TRUE(importDocument(udf_impClassifModel, pmmlDocument({.attributes = fits})).image);
}

TEST(ModelInformation, TellsTheKindOfAClusteringModel) {
  const auto image = [](std::string_view modelClass) {
    const std::string attributes = "modelClass=\"" + std::string(modelClass) + "\"";
    return *importDocument(udf_impClusterModel,
                           pmmlDocument({.element = "ClusteringModel", .attributes = attributes}))
                .image;
  };
  EXPECT_EQ(modelInfo(udf_getClusterModelType, image("centerBased")).result, "centerBased");
  EXPECT_EQ(modelInfo(udf_getClusterModelType, image("distributionBased")).result,
            "distributionBased");
  // An image of another kind gives 38901 and a null result, while bytes that are no image give
  // 38914.
  const CallOutcome tree = modelInfo(udf_getClusterModelType,
                                     *importDocument(udf_impClassifModel, pmmlDocument()).image);
  EXPECT_EQ(tree.sqlstate, "38901");
  EXPECT_EQ(tree.result, std::nullopt);
  EXPECT_EQ(modelInfo(udf_getClusterModelType, "not an image").sqlstate, "38914");
}

// Gives each test two scratch folders: one for the files to import and one that TMPDIR points to,
// so that files left by a conversion can be told from the test's own input. TMPDIR belongs to the
// whole process and is removed again after the test.
class FileImport : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMPDIR", temporary.path().c_str(), 1);
    scriptedEngineCounts() = {};
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  CallOutcome importFile(orx::ImportFileLocatorUdf* import, const std::string& path) {
    HostCallBuffers buffers;
    sqludf_locator* result = nullptr;
    orx::Indicator pathNull = 0, resultNull = 99;
    import(path.c_str(), &result, &pathNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
           buffers.message, &buffers.dbinfo);
    return buffers.outcome(resultNull == 0 ? orx::takeResult(result) : std::nullopt);
  }

  // Whether a conversion left a temporary file behind. The error log lies there too.
  bool leftTemporaryFiles() const {
    const std::vector<std::string> names = temporary.list();
    return std::ranges::any_of(names,
                               [](const std::string& name) { return name.starts_with("ZOR"); });
  }

  ScratchDirectory files;
  ScratchDirectory temporary;
};

TEST_F(FileImport, NamesAModelWithoutANameAfterItsFile) {
  const std::string path = files.write("tree.pmml", pmmlDocument({.attributes = ""}));
  const CallOutcome outcome = importFile(udf_impClassifFile, path);
  ASSERT_TRUE(outcome.result) << outcome.message;
  // The model gets the full path as its name, not the bare file name and not the "anonymous model"
  // of a text import.
  EXPECT_EQ(modelInfo(udf_getClassifModelName, *outcome.result).result, path);
  EXPECT_EQ(importFile(udf_impClassifFile, files.path("missing")).sqlstate, "38906");
}

TEST_F(FileImport, ConvertsAnOldResultFileOfItsOwnKind) {
  const std::string path = files.write("tree.v6", "ZOR-CLASSIFICATION-RESULTS,tree\n");
  HostCallBuffers buffers;
  sqludf_locator* result = nullptr;
  orx::Indicator pathNull = 0, encodingNull = 0, resultNull = 99;
  udf_impClassifFileE(path.c_str(), "ISO-8859-1", &result, &pathNull, &encodingNull, &resultNull,
                      buffers.sqlstate, nullptr, nullptr, buffers.message, &buffers.dbinfo);
  ASSERT_EQ(resultNull, 0) << buffers.message;
  // A warning state comes with a result that is not null; the encoding passed above causes it, as
  // an old result file has its own.
  EXPECT_STREQ(buffers.sqlstate, "01H00");
  EXPECT_EQ(scriptedEngineCounts().conversions, 1);
  const std::optional<std::string> image = orx::takeResult(result);
  EXPECT_EQ(modelInfo(udf_getClassifModelName, *image).result, "converted");
  EXPECT_FALSE(leftTemporaryFiles());
}

TEST_F(FileImport, RefusesAnOldResultFileOfAnotherKind) {
  // The library of the test converts old tree files only.
  const std::string path = files.write("statistics.v6", "STAT Statistic result,1\n");
  const CallOutcome outcome = importFile(udf_impRegressFile, path);
  EXPECT_EQ(outcome.sqlstate, "38902");
  EXPECT_EQ(scriptedEngineCounts().conversions, 0);
  EXPECT_FALSE(leftTemporaryFiles());
}

TEST_F(FileImport, AValueResultMustHoldTheImage) {
  const std::string document =
      pmmlDocument({.element = "ClusteringModel", .attributes = R"(modelClass="centerBased")"});
  const std::string path = files.write("clusters.pmml", document);
  const auto importInto = [&](std::size_t room) {
    HostCallBuffers buffers;
    LobValue result = LobValue::withRoom(room);
    orx::Indicator pathNull = 0, resultNull = 99;
    udf_impClusterFileF(path.c_str(), result.get(), &pathNull, &resultNull, buffers.sqlstate,
                        nullptr, nullptr, buffers.message, &buffers.dbinfo);
    return buffers.outcome(resultNull == 0 ? std::optional(result.bytes()) : std::nullopt);
  };
  // Name and text take two bytes a character in UTF-16, and the path serves as the name because
  // the document has none. With a path of 20 characters and a document of 300 this is 60 + 40 +
  // 600 = 700: room for 700 bytes holds the image, 699 gives 38919 and a message that names 700.
  // The sum needs ASCII, where bytes and characters are equal in number.
  const std::size_t size = 60 + 2 * path.size() + 2 * document.size();
  EXPECT_EQ(importInto(size).result->size(), size);
  const CallOutcome tooSmall = importInto(size - 1);
  EXPECT_EQ(tooSmall.sqlstate, "38919");
  EXPECT_NE(tooSmall.message.find(std::to_string(size)), std::string::npos) << tooSmall.message;
}

// The bytes of an ASCII text in UTF-16 or UTF-32 of either byte order.
std::string widened(std::string_view ascii, std::size_t width, bool littleEndian) {
  std::string bytes;
  for (const char c : ascii) {
    // Starts as zeros and gets the character at its low end: "A" in two bytes is 41 00 in
    // little-endian order and 00 41 otherwise, in four bytes 00 00 00 41 for big-endian.
    std::string unit(width, '\0');
    unit[littleEndian ? 0 : width - 1] = c;
    bytes += unit;
  }
  return bytes;
}

// A document in UTF-16 or UTF-32 without a byte-order mark may be written in either order, as
// the parser senses: the image holds its text as written, or the import refuses it.
TEST_F(FileImport, KeepsAWideDocumentInTheOrderItIsWritten) {
  const struct {
    const char* declared;
    std::size_t width;
    bool littleEndian;
    std::string_view mark;
    std::string_view tail;  // Bytes after the document.
    const char* given;      // The encoding given to the import, if any.
    const char* sqlstate;
  } cases[] = {
      {"UTF-16", 2, true, "", "", nullptr, "00000"},
      {"UTF-16", 2, false, "", "", nullptr, "00000"},
      {"UTF-16", 2, true, "\xff\xfe", "", nullptr, "00000"},
      {"UTF-16LE", 2, true, "", "", nullptr, "00000"},
      {"UTF-32", 4, true, "", "", nullptr, "00000"},
      {"UTF-32", 4, false, "", "", nullptr, "00000"},
      {"UTF-16", 2, false, "", "", "UTF-16", "00000"},
      {"UTF-16", 2, true, "", "", "UTF-16", "00000"},
      // A last odd byte, which the parser passes over and a converter reads as a character.
      {"UTF-16", 2, true, "", std::string_view("\0", 1), nullptr, "38927"},
  };
  for (const auto& c : cases) {
    std::string document = pmmlDocument();
    // The first "UTF-8" is the one in the XML declaration, and 5 is its length. The document
    // itself stays in plain ASCII here, to be compared with the stored text later.
    document.replace(document.find("UTF-8"), 5, c.declared);
    const std::string path =
        files.write("wide.pmml", std::string(c.mark) + widened(document, c.width, c.littleEndian) +
                                     std::string(c.tail));
    HostCallBuffers buffers;
    sqludf_locator* result = nullptr;
    // Without an encoding the argument is a null pointer and its indicator is -1, as for an SQL
    // null.
    orx::Indicator pathNull = 0, encodingNull = c.given != nullptr ? 0 : -1, resultNull = 99;
    udf_impClassifFileE(path.c_str(), c.given, &result, &pathNull, &encodingNull, &resultNull,
                        buffers.sqlstate, nullptr, nullptr, buffers.message, &buffers.dbinfo);
    const std::string what = std::string(c.declared) + (c.littleEndian ? " LE" : " BE") +
                             (c.given != nullptr ? " given" : "");
    EXPECT_STREQ(buffers.sqlstate, c.sqlstate) << what << ": " << buffers.message;
    if (resultNull != 0) continue;
    const std::string imageBytes = *orx::takeResult(result);
    const auto image = *ModelImage::check(std::as_bytes(std::span(imageBytes)));
    const std::string_view text(reinterpret_cast<const char*>(image.textBytes().data()),
                                image.textBytes().size());
    // The expected text has no byte-order mark and is not widened, so the case with the mark also
    // shows that the mark does not become part of the text.
    EXPECT_EQ(ZORString::fromUTF16(ZORString::unitsOfUTF16BE(text)), document) << what;
  }
}

enum class ImportForm { kClob, kClobValue, kFile, kFileValue };

// Every form of the import opens the model with the engine that is to apply it, and closes it
// again: a model that the engine cannot open is refused with the engine's own message, and one
// whose open warns is stored with that warning.
TEST_F(FileImport, StoresNoImageThatItsEngineCannotOpen) {
  // Hands the same document to one of the four forms and brings the outcome to one type. The two
  // locator forms return from their helpers, which have buffers of their own; the two value forms
  // break out of the switch and share the return at the end.
  const auto importIn = [&](ImportForm form, const std::string& document) {
    const std::string path = files.write("model.pmml", document);
    HostCallBuffers buffers;
    LobValue input(document);
    // Ample room: these documents have a few hundred characters, at two bytes each in the image,
    // so a refusal here is not for lack of space.
    LobValue value = LobValue::withRoom(4096);
    orx::Indicator inputNull = 0, resultNull = 99;
    switch (form) {
      case ImportForm::kClob: {
        Imported imported = importDocument(udf_impClassifModel, document);
        return CallOutcome{imported.sqlstate, imported.message, imported.image};
      }
      case ImportForm::kClobValue:
        udf_impClassifModelF(input.get(), value.get(), &inputNull, &resultNull, buffers.sqlstate,
                             nullptr, nullptr, buffers.message, &buffers.dbinfo);
        break;
      case ImportForm::kFile:
        return importFile(udf_impClassifFile, path);
      case ImportForm::kFileValue:
        udf_impClassifFileF(path.c_str(), value.get(), &inputNull, &resultNull, buffers.sqlstate,
                            nullptr, nullptr, buffers.message, &buffers.dbinfo);
        break;
    }
    return buffers.outcome(resultNull == 0 ? std::optional(value.bytes()) : std::nullopt);
  };
  for (const ImportForm form :
       {ImportForm::kClob, ImportForm::kClobValue, ImportForm::kFile, ImportForm::kFileValue}) {
    const int which = static_cast<int>(form);
    scriptedEngineCounts() = {};
    const CallOutcome refused =
        importIn(form, pmmlDocument({.content = "<Extension>open-fails</Extension>"}));
    EXPECT_EQ(refused.sqlstate, "38900") << which;
    EXPECT_TRUE(refused.message.starts_with("E9001 %1=open ")) << which << ": " << refused.message;
    EXPECT_EQ(refused.result, std::nullopt) << which;
    const CallOutcome warned =
        importIn(form, pmmlDocument({.content = "<Extension>open-warns</Extension>"}));
    EXPECT_EQ(warned.sqlstate, "01H00") << which;
    EXPECT_TRUE(warned.message.starts_with("W9002 %1=open ")) << which << ": " << warned.message;
    EXPECT_TRUE(warned.result) << which;
    const CallOutcome opened = importIn(form, pmmlDocument());
    EXPECT_EQ(opened.sqlstate, "00000") << which;
    EXPECT_EQ(opened.message, "") << which;
    EXPECT_TRUE(opened.result) << which;
    // Refused, warned and opened make three opens. Three closes mean that the failed open is
    // closed as well.
    EXPECT_EQ(scriptedEngineCounts().opens, 3) << which;
    EXPECT_EQ(scriptedEngineCounts().closes, 3) << which;
    EXPECT_EQ(orx::liveLocators(), 0) << which;
  }
}

// An old result file is converted first, and its model opened like any other; the warning that an
// encoding is ignored comes first and stays the import's.
TEST_F(FileImport, OpensTheModelOfAnOldResultFile) {
  // The second line of the old file has to reach the scripted engine through the conversion, where
  // it makes the open fail.
  const std::string fails =
      files.write("fails.v6", "ZOR-CLASSIFICATION-RESULTS,tree\nopen-fails\n");
  const CallOutcome refused = importFile(udf_impClassifFile, fails);
  EXPECT_EQ(refused.sqlstate, "38900");
  EXPECT_EQ(refused.result, std::nullopt);
  EXPECT_FALSE(leftTemporaryFiles());

  const std::string warns =
      files.write("warns.v6", "ZOR-CLASSIFICATION-RESULTS,tree\nopen-warns\n");
  HostCallBuffers buffers;
  sqludf_locator* result = nullptr;
  orx::Indicator pathNull = 0, encodingNull = 0, resultNull = 99;
  udf_impClassifFileE(warns.c_str(), "ISO-8859-1", &result, &pathNull, &encodingNull, &resultNull,
                      buffers.sqlstate, nullptr, nullptr, buffers.message, &buffers.dbinfo);
  ASSERT_EQ(resultNull, 0) << buffers.message;
  EXPECT_TRUE(orx::takeResult(result));
  EXPECT_STREQ(buffers.sqlstate, "01H00");
  EXPECT_STREQ(buffers.message,
               "The encoding given is ignored, since an old result file has its own.");
  EXPECT_EQ(scriptedEngineCounts().opens, 2);
  EXPECT_EQ(scriptedEngineCounts().closes, 2);
}

// Each refusal names what it refuses and why.
TEST_F(FileImport, SaysWhatIsWrongWithTheFileOrItsFolder) {
  const std::string empty = files.write("empty.pmml", "");
  CallOutcome outcome = importFile(udf_impClassifFile, empty);
  EXPECT_EQ(outcome.sqlstate, "38925");
  // The message buffer holds 70 characters. The fixed words take 29 of them, so up to 41
  // characters of the path remain, and substr leaves a shorter message whole.
  EXPECT_EQ(outcome.message, ("The model document is empty: " + empty).substr(0, 70));
  const Imported text = importDocument(udf_impClassifModel, "");
  EXPECT_EQ(text.sqlstate, "38925");
  EXPECT_EQ(text.message, "The model document is empty: the text given");

  // A FIFO is refused before it is opened, which would wait for a writer.
  const std::string fifo = files.path("fifo");
  // Asserted because a missing file gives 38906 too: without the FIFO the check below would pass
  // for another reason.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  outcome = importFile(udf_impClassifFile, fifo);
  EXPECT_EQ(outcome.sqlstate, "38906");

  // An old result file is converted in the temporary folder, which must exist.
  const std::string old = files.write("tree.v6", "ZOR-CLASSIFICATION-RESULTS,tree\n");
  setenv("TMPDIR", "/nonexistent", 1);
  outcome = importFile(udf_impClassifFile, old);
  EXPECT_EQ(outcome.sqlstate, "38907");
  // The fixed words and the folder, which gains a slash, take 48 of the 70 characters. That leaves
  // 22 for the system's text, so "directory" is cut to "direct".
  EXPECT_EQ(outcome.message,
            std::string("No temporary file can be made in /nonexistent/: No such file or directory")
                .substr(0, 70));
  EXPECT_EQ(scriptedEngineCounts().conversions, 0);
}

// A document longer than a conversion takes is refused before it is parsed. Its pages are never
// touched, so they take no memory.
TEST(Import, RefusesADocumentLongerThanAnImportConverts) {
  const std::size_t length = Converter::kLongestText + 1;
  void* pages =
      mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  HostCallBuffers buffers;
  // zorCreateHeader is called directly, so the test sets up what the call works with: the buffers
  // for state and message, and a ZORMsg whose scope stays in place until the test ends.
  const HostCall call{buffers.sqlstate, buffers.message, "DM_impClasFile"};
  ZORMsg service;
  const ZORMsg::Scope scope(service);
  const auto image = zorCreateHeader(
      {ZORModelType::kClassification, {static_cast<const char*>(pages), length}, "big", {}}, call);
  // Unmapped after the call, which gets a pointer to the pages, and before the checks, which do
  // not read them.
  munmap(pages, length);
  EXPECT_FALSE(image);
  EXPECT_STREQ(buffers.sqlstate, "38926");
  // These 70 characters fill the message buffer exactly; a longer wording or number would be cut.
  EXPECT_STREQ(buffers.message,
               "The model document is too long: 536870912 bytes, of at most 536870911.");
}

}  // namespace
}  // namespace zor::test
