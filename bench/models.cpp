/*
 * Produces models in two ways: PMML text assembled from strings, and result files written by an
 * external training tool. Tree documents come from a recursive writer that divides a node count
 * between subtrees. Training first writes a database file, then runs the tool four times on it,
 * and finally counts markers in the results to confirm the model sizes. The folder and the file
 * paths are kept in function statics, so the files stay available for later imports.
 */
#include "models.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "database.h"

namespace bench {
namespace {

constexpr int kTrainingRows = 20'000;

std::string dataDictionary(const std::string& target, const std::string& targetType) {
  std::string text = "<DataDictionary>";
  for (int i = 0; i < kColumns; ++i) {
    text += "<DataField name=\"" + column(i) + "\" optype=\"continuous\"/>";
  }
  return text + "<DataField name=\"" + target + "\" optype=\"" + targetType +
         "\"/></DataDictionary>";
}

// A node and, unless it is a leaf, two subtrees that share the other `nodes - 1` nodes as evenly
// as a full tree can. Each level splits a column in the middle of its range.
void treeNodes(std::string& text, long nodes, int depth, int maxDepth,
               const std::string& predicate) {
  text += "<Node score=\"" + std::string(depth % 2 == 0 ? "a" : "b") + "\">" + predicate;
  // The counts vary with depth: for a maximum of 12 the root has 1 and 12, and a node at the
  // lowest level has 13 and 0.
  text += "<ScoreDistribution value=\"a\" recordCount=\"" + std::to_string(1 + depth) +
          "\"/><ScoreDistribution value=\"b\" recordCount=\"" + std::to_string(maxDepth - depth) +
          "\"/>";
  if (nodes > 1) {
    // The count must be odd, and so must both shares. 127 gives 63 and 63; for 10,001 the half is
    // 5,000, so the left takes 4,999 and the right 5,001. An even count would pass an even share
    // down the right side without ever reaching a leaf.
    long left = (nodes - 1) / 2;
    if (left % 2 == 0) --left;
    // Below depth 9 the columns repeat, so depth 10 tests c0 against 50 again.
    const std::string split = column(depth % kColumns);
    treeNodes(text, left, depth + 1, maxDepth,
              "<Predicate field=\"" + split + "\" operator=\"lessThan\" value=\"50\"/>");
    // This child accepts any row, so it has to follow the one with the real test.
    treeNodes(text, nodes - 1 - left, depth + 1, maxDepth, "<True/>");
  }
  text += "</Node>";
}

std::string treeDocument(const std::string& application, long nodes) {
  // Finds the smallest depth whose full tree, 2^(depth + 1) - 1 nodes, holds the count: 127 gives
  // 6, and 10,001 gives 13, since depth 12 ends at 8,191.
  int maxDepth = 0;
  while ((2L << maxDepth) - 1 < nodes) ++maxDepth;
  std::string text = "<PMML version=\"1.1\"><Header copyright=\"bench\"><Application name=\"" +
                     application + "\"/></Header>" + dataDictionary("class", "categorical") +
                     "<TreeModel modelName=\"deep\"><MiningSchema>";
  for (int i = 0; i < kColumns; ++i) text += "<MiningField name=\"" + column(i) + "\"/>";
  text += "<MiningField name=\"class\" usageType=\"predicted\"/></MiningSchema>";
  treeNodes(text, nodes, 0, maxDepth, "<True/>");
  return text + "</TreeModel></PMML>";
}

// A file that cannot be opened reads as empty text, so the size checks then count 0 and throw.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long occurrences(const std::string& text, const std::string& what) {
  long count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// A folder in the temporary directory, removed with everything in it at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends with
    // them.
    std::string pattern = (std::filesystem::temp_directory_path() / "orx-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, as a destructor must not
    // throw.
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs the mining-run tool with `arguments` on the training table, into the result file `out`.
void mine(const TemporaryFolder& folder, const std::string& arguments, const std::string& out) {
  // Each run overwrites the same log, and a failing run puts its text into the exception.
  const std::string log = folder.file("zormine.log");
  const std::string command =
      std::string("'") + ZOR_ZORMINE + "' " + arguments + " --db '" + folder.file("training.db") +
      "' --out '" + out + "' --set WorkingDirectory='" + folder.file("") + "' >'" + log + "' 2>&1";
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("zormine " + arguments + " failed: " + fileText(log));
  }
}

void requireSize(const std::string& path, const std::string& what, long count, long expected) {
  if (count != expected) {
    throw std::runtime_error(path + ": " + what + " " + std::to_string(count) + " instead of " +
                             std::to_string(expected));
  }
}

// The inner block closes the connection to training.db before the tool opens the file.
TrainedModels train(const TemporaryFolder& folder) {
  {
    // The same rows as the first rows of every bench table; a view adds a numeric target for the
    // RBF model and a class for the network.
    Database rows(folder.file("training.db"), kTrainingRows);
    // With c0 = 50, c1 = 40 and c2 = 10, y is 20 + 10 = 30 and class is 'b', as 90 is not above
    // 100.
    rows.execute(
        "CREATE VIEW v AS SELECT *, c0 * c1 / 100 + c2 AS y, "
        "CASE WHEN c0 + c1 > 100 THEN 'a' ELSE 'b' END AS class FROM t");
  }
  // The inputs are listed because the view also holds y and class, and one target should not serve
  // as an input for the other.
  const std::string inputs = " --fields c0,c1,c2,c3,c4,c5,c6,c7,c8,c9";
  // Filled by position, so the order must follow the fields of TrainedModels.
  TrainedModels models{folder.file("network.res"), folder.file("map.res"), folder.file("rbf.res"),
                       folder.file("demographic.res")};
  mine(folder,
       "neural train --table v --target class" + inputs +
           " --set HiddenUnits1=10 --set HiddenUnits2=0 --set HiddenUnits3=0",
       models.network);
  mine(folder, "kohonen train --table t --set Rows=4 --set Columns=4", models.map);
  mine(folder, "rbf train --table v --target y" + inputs + " --set MaxNumberOfCenters=16",
       models.rbf);
  mine(folder, "demographic train --table t --set MaxNumberOfClusters=9", models.demographic);

  // The network's layers, the map's units, the leaf regions and the clusters as written.
  const std::string network = fileText(models.network);
  requireSize(models.network, "networks of 10 inputs and 10 hidden units",
              occurrences(network, " Inputs 10 Hidden1 10 Hidden2 0 Hidden3 0 "), 1);
  requireSize(models.map, "units", occurrences(fileText(models.map), "<Cluster name="), 16);
  requireSize(models.rbf, "leaf regions", occurrences(fileText(models.rbf), "type=\"3\""), 16);
  requireSize(models.demographic, "clusters",
              occurrences(fileText(models.demographic), "<Cluster name="), 9);
  return models;
}

}  // namespace

double coefficient(int i) { return 0.1 * (i + 1); }

// The padding counts just the spaces between the comment's delimiters; 0 leaves the comment out.
std::string linearModel(long padding) {
  std::string text = "<PMML version=\"1.1\">";
  if (padding > 0) text += "<!--" + std::string(padding, ' ') + "-->";
  text += "<Header copyright=\"bench\"/>" + dataDictionary("y", "continuous") +
          "<RegressionModel modelName=\"linear\" modelType=\"linearRegression\" "
          "targetVariableName=\"y\">"
          "<RegressionTable intercept=\"1.5\">";
  for (int i = 0; i < kColumns; ++i) {
    text += "<NumericPredictor name=\"" + column(i) + "\" exponent=\"1\" coefficient=\"" +
            std::to_string(coefficient(i)) + "\" mean=\"50\"/>";
  }
  return text + "</RegressionTable></RegressionModel></PMML>";
}

std::string treeModel(const std::string& application) {
  // (2 << 12) - 1 = 8,191 nodes.
  return treeDocument(application, (2L << kTreeDepth) - 1);
}

std::string treeModel(long nodes, const std::string& application) {
  return treeDocument(application, nodes);
}

const TrainedModels& trainedModels() {
  // Must precede the models, whose training writes into it. If training throws, the folder stays
  // and the next call trains again.
  static const TemporaryFolder folder;
  static const TrainedModels models = train(folder);
  return models;
}

}  // namespace bench
