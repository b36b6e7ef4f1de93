// Models trained by zormine with one number made unreadable: the import of the result file, the
// import of its document (each of which opens the model) and zormine's apply run all refuse it in
// the words that name the element and what it holds, not in a general "cannot be read" said over
// them.
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "sql/connection.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

constexpr const char* kRows =
    "CREATE TABLE t(x REAL, y REAL, c TEXT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
    "  INSERT INTO t SELECT (i * 37 % 101) / 10.0, 3 * (i * 37 % 101) / 10.0 + (i * 61 % 103) / "
    "20.0, char(97 + i % 3) FROM n;";

struct Kind {
  const char* family;  // of the SQL functions: Cluster or Regress
  const char* train;
  const char* apply;
};

const std::map<std::string, Kind> kKinds = {
    {"demographic",
     {"Cluster", "demographic train --fields x,c --set MaxNumberOfClusters=3",
      "demographic apply --fields x,c"}},
    {"kohonen",
     {"Cluster", "kohonen train --fields x,y --set Rows=2 --set Columns=2",
      "kohonen apply --fields x,y"}},
    {"rbf",
     {"Regress",
      "rbf train --target y --fields x,c --set MaxNumberOfPasses=3 --set InSample=2 --set "
      "OutOfSample=1",
      "rbf apply --fields x,c"}},
};

// A result file holds a line of its kind, the model's name, the length of the document, the
// document, and what the kind keeps after it.
struct ResultFile {
  std::string head;
  std::string document;
  std::string rest;

  static ResultFile split(const std::string& text) {
    const std::size_t name = text.find('\n') + 1;
    const std::size_t length = text.find('\n', name) + 1;
    const std::size_t start = text.find('\n', length) + 1;
    const std::size_t size = std::stoul(text.substr(length, start - length - 1));
    return {text.substr(0, length), text.substr(start, size), text.substr(start + size)};
  }
  std::string joined() const {
    return head + std::to_string(document.size()) + '\n' + document + rest;
  }
};

// The document with the value of the first `attribute` after `anchor` replaced.
std::string withValue(std::string document, const std::string& anchor, const std::string& attribute,
                      const std::string& value) {
  const std::size_t at = document.find(' ' + attribute + "=\"", document.find(anchor));
  if (document.find(anchor) == std::string::npos || at == std::string::npos) {
    ADD_FAILURE() << "no " << attribute << " after " << anchor;
    return document;
  }
  const std::size_t from = at + attribute.size() + 3;
  return document.replace(from, document.find('"', from) - from, value);
}

// The document that an image holds: the body's offset is at byte 12, the byte length of the text
// 8 bytes into the body, and the text, UTF-16BE, 22 bytes into it.
std::string documentOf(const std::string& hexImage) {
  std::string image;
  for (std::size_t i = 0; i + 1 < hexImage.size(); i += 2) {
    image += static_cast<char>(std::stoi(hexImage.substr(i, 2), nullptr, 16));
  }
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(image.at(at)); };
  const std::size_t body = byte(12) << 8 | byte(13);
  std::size_t length = 0;
  for (std::size_t i = body + 8; i < body + 12; ++i) length = length << 8 | byte(i);
  std::string text;
  for (std::size_t i = body + 22; i + 1 < body + 22 + length; i += 2) {
    EXPECT_EQ(byte(i), 0) << "not ASCII at " << i;
    text += static_cast<char>(byte(i + 1));
  }
  return text;
}

TEST(RefusedDocuments, NameWhatInThemIsWrong) {
  ScratchDirectory scratch;
  // The engines log their messages in the temporary folder.
  setenv("TMPDIR", scratch.path().c_str(), 1);
  ASSERT_EQ(scratch.run(std::string("sqlite3 data.db '") + kRows + "'").status, 0);
  Connection sql;
  ASSERT_EQ(sql.loadError(), "");
  std::map<std::string, ResultFile> results;
  std::map<std::string, std::string> documents;
  for (const auto& [name, kind] : kKinds) {
    const Outcome trained = scratch.run(std::string("zormine ") + kind.train +
                                        " --db data.db --table t --out " + name + ".res");
    ASSERT_EQ(trained.status, 0) << name << ": " << trained.errors;
    results[name] = ResultFile::split(scratch.read(name + ".res"));
    const std::string image = sql.run(std::string("SELECT hex(imp") + kind.family + "File(" +
                                      quoted(scratch.path(name + ".res")) + "));");
    ASSERT_EQ(image.find("error"), std::string::npos) << name << ": " << image;
    documents[name] = documentOf(image.substr(0, image.size() - 1));
  }

  const struct {
    const char* kind;
    const char* anchor;
    const char* attribute;
    const char* value;
    // The message's number; the element and what it holds, which the statement's message names
    // (its tokens may be cut to fit); and the words of zormine's message.
    const char* number;
    const char* element;
    const char* holds;
    const char* says;
  } cases[] = {
      {"demographic", "<MiningSchema", "x-outlierTreatment", "1e3", "E2250", "MiningSchema",
       "\"1e3\"", "The element MiningSchema has the x-outlierTreatment \"1e3\", which is no whole"},
      {"demographic", "<Partition", "totalValuesSum", "abc", "E2262", "ContStats@totalValuesSum",
       "holds \"abc\"",
       "The statistics of the field \"x\" cannot be read: ContStats@totalValuesSum holds \"abc\""},
      {"kohonen", "<Partition", "totalValuesSum", "abc", "E2262", "ContStats@totalValuesSum",
       "holds \"abc\"",
       "The statistics of the field \"x\" cannot be read: ContStats@totalValuesSum holds \"abc\""},
      {"rbf", "<ModelStats", "mean", "1e999", "E2262", "NumericInfo@mean", "holds \"1e999\"",
       "The statistics of the field \"x\" cannot be read: NumericInfo@mean holds \"1e999\""},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.kind) + " " + c.attribute + "=" + c.value;
    const Kind& kind = kKinds.at(c.kind);
    ResultFile broken = results[c.kind];
    broken.document = withValue(broken.document, c.anchor, c.attribute, c.value);
    scratch.write("broken.res", broken.joined());
    const std::string document = withValue(documents[c.kind], c.anchor, c.attribute, c.value);

    const std::string fromFile = sql.run(std::string("SELECT length(imp") + kind.family + "File(" +
                                         quoted(scratch.path("broken.res")) + "));");
    const std::string fromText = sql.run(std::string("SELECT length(imp") + kind.family + "Model(" +
                                         quoted(document) + "));");
    for (const std::string& refusal : {fromFile, fromText}) {
      EXPECT_NE(refusal.find(std::string("SQLSTATE 38900: ") + c.number + " "), std::string::npos)
          << what << ": " << refusal;
      EXPECT_NE(refusal.find(c.element), std::string::npos) << what << ": " << refusal;
      EXPECT_NE(refusal.find(c.holds), std::string::npos) << what << ": " << refusal;
    }
    const Outcome run = scratch.run(std::string("zormine ") + kind.apply +
                                    " --db data.db --table t --model broken.res --into scores");
    EXPECT_NE(run.status, 0) << what;
    EXPECT_EQ(run.errors.find("zormine: " + std::string(c.says)), 0U) << what << ": " << run.errors;
  }
}

}  // namespace
}  // namespace zor::test
