// The classifier of a tree training run: it reads the training records into attribute lists, grows
// the tree in the manner of SPRINT, prunes it, reads trees from and writes them to the tree text
// file, and classifies the records of a data source.
//
// Growth. Each input attribute has a list of (value, record id, class value); the lists of numeric
// attributes are sorted once. Level by level (or depth first), every open node's core scans each
// list once and scores every candidate split as its records stream past; each node keeps its best
// test. The records are then routed to the children: the test attribute's list by the test, the
// other lists through a probe of the smaller child's record ids. Lists live in memory, one set per
// node, or on disk, where the nodes of one depth and side share one list per attribute.
//
// The classifier owns its features, cost matrix, tree, lists and scratch files; it borrows the
// run's options and parameters. One thread at a time.
#pragma once

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "anacore/fields/field.h"
#include "anacore/results/classification_result.h"
#include "anacore/results/data_sample.h"
#include "anacore/text/files.h"
#include "engines/tree/training/attribute_list.h"
#include "engines/tree/training/grow_node.h"
#include "engines/tree/training/node_core.h"
#include "engines/tree/training/tree_options.h"
#include "engines/tree/tree_classifier.h"

namespace zor::tree {

// A leaf with its weight, the sum of its records over the classes.
struct TreeNodeWeighted {
  GrowNode* node = nullptr;
  Count weight = 0;
  void init(GrowNode* leaf);
};

class SPRINTClassifier final : public TreeClassifier {
 public:
  // The command line is handed to the tree file's header.
  SPRINTClassifier(TreeOptions& options, const ZORTreeClassifParameters& parameters,
                   std::vector<std::string> commandLine, std::ostream& output);
  ~SPRINTClassifier() override;

  // The batch set-up; -2 after the message.
  int parseParamFile();
  void initialize();
  int build();
  int pruneTree();
  // The pruning and output step of a build or prune run.
  int prune(std::istream& in);
  // Releases what growth still holds, the nodes' cores and the attribute lists; a node that was
  // to be split and has no children yet becomes a leaf.
  void cleanup();
  // Writes the tree in the state the run reached to the result stream, for a run that ends
  // early: while growing, the tree grown so far as the unpruned tree; once grown, the unpruned
  // tree unless it was written already; while pruning, the tree as pruned so far. Nothing in
  // any other state.
  void ReportCurrentState();
  float classifyData(int mode);
  int readTree(const std::string& label, std::istream& in, bool resetCounts);

  // Outputs.
  int printClassificationTree(const std::string& label, std::ostream& os);
  int printApplyResults();
  void printRules(std::ostream& os);
  // The command line, the program and file versions, and an empty line.
  void printHeader(std::ostream& os) const;
  void genDistr();
  void printDistr(const std::string& label, std::ostream& os);
  void checkDistributionSize(int& genDistr, int threshold);
  int correctClassificationSum() const;
  // The gain charts appended to the file: 0, -3 for a regression tree, or -2 after a warning.
  int printGainCharts(const std::string& fileName);
  void adjustCostMatrix();
  void normalizeCostMatrix();

  GrowNode* tree() const { return tree_.get(); }
  Matrix& costs() { return *costMatrix_; }
  TreeContext& context() { return context_; }
  const ZORDClassificationResult* testResult() const { return testResult_.get(); }
  std::ostream* output() const { return output_; }
  // Where the tree read for a test or apply run comes from.
  std::istream& inFile() { return inFile_; }

  // For tests: grows from records given directly, one row per record, class value last.
  void growFromRows(const std::vector<std::vector<float>>& rows);

 private:
  using ListSet = std::vector<std::unique_ptr<AttArray>>;

  void setRunMode();
  int readTreeHeader(std::istream& in, int& mode, int& classes);
  void readAttributeBlock(std::istream& in);
  void useClassField();
  void openInFile();
  void getFieldInfo();
  int readRecord(std::span<float> values, std::span<unsigned char> valid, bool forTraining);
  static std::string categoryTextOf(const ZORField& field);
  void enterClassOfRecord();
  // False after the message of a value that a float cannot hold.
  bool fitsFloat(const Feature& f, double x, bool forTraining);
  void readData(float fraction);
  void appendToLists(std::span<const float> values);
  void afterReading();
  void warnOfMissingAsZero();
  void prepareData();
  void growDecisionTree();
  void growLevels();
  void growDepthFirst();
  void setGrowthModes();
  void growLevel(std::vector<GrowNode*>& level);
  void initializeCore(GrowNode& node);
  void processAtt(int att, const std::vector<GrowNode*>& level);
  void updateLabels(int level, std::vector<GrowNode*>& nodes);
  int initializeChildren(GrowNode& node);
  void childStatistics(GrowNode& node);
  void startChildEvaluation(GrowNode& node, const Feature& f);
  void endChildEvaluation(GrowNode& node, const Feature& f);
  int splitTestAttrib(GrowNode& node, std::unique_ptr<Probe>& probe);
  void splitRemainAttribs(GrowNode& node, Probe* probe);
  void prepareChildLists(GrowNode& node, int att);
  void deleteRecords(GrowNode& node);
  void cleanupNodes(GrowNode& start);
  void releaseNodeList(GrowNode& node, int att);
  AttArray* listOf(const SPRINTCore& core, int att) const;
  ListReader& readerFor(GrowNode& node, int att, std::unique_ptr<ListReader>& own);
  void resetLevelReaders(int parity);
  int PruneTreeForAcc();
  float classify(std::span<const float> record, std::span<const unsigned char> valid,
                 bool countRecords);
  void initializeOutputCursor();
  void createTestResult();
  // Gives the test result a row for a class that the tree does not know, in the order of the class
  // dictionary, so that the records of that class are counted.
  void AddNewClassLabel(const std::string& label);
  void resultFromLeaves();
  int buildGainChart(ZORDDataSample& sample, ZORNumericField& x, ZORNumericField& y,
                     const std::string& title, int classIndex, Count classTotal, Count total,
                     std::span<const TreeNodeWeighted* const> sorted);
  void makeRoot();
  double prob();

  TreeOptions& options_;
  const ZORTreeClassifParameters& parameters_;
  std::vector<std::string> commandLine_;
  std::ostream* output_;
  std::vector<FeatureStats> stats_;
  TreeContext context_;
  ListContext lists_;
  std::unique_ptr<GrowNode> tree_;

  ZORDataInput* dataCursor_ = nullptr;
  FieldList inputFields_;
  ZORField* classField_ = nullptr;
  std::vector<std::unique_ptr<ZORField>> outputColumns_;
  FieldList outputCursorFields_;
  ZORField* outputClassField_ = nullptr;
  ZORField* confValueField_ = nullptr;
  std::unique_ptr<ZORDClassificationResult> testResult_;
  std::ifstream inFile_;
  std::optional<TemporaryFile> tmpOutFile_;
  std::unique_ptr<std::fstream> tmpOutput_;

  std::vector<std::unique_ptr<AttArray>> attLists_;
  bool perNodeLists_ = true;
  bool depthFirst_ = false;
  // The unified pass evaluates the children's splits while it distributes the parent's records;
  // only the first level is evaluated on its own. It goes off for good at the depth limit.
  bool unifiedPass_ = false;
  bool firstLevel_ = true;
  std::array<std::array<ListSet, 2>, 2> levelLists_;
  std::array<std::vector<std::unique_ptr<ListReader>>, 2> sideReaders_;
  // The records that the last classification of the data source classified.
  Count classified_ = 0;
  std::vector<float> classOnly_;  // The class values of a run without input attributes.
  std::uint32_t randx_ = 1;
  // Per feature, whether a value too near 0 for a float was named in a warning.
  std::vector<char> tinyWarned_;
  // Per input feature, the records read for growth that count a missing number of it as 0, and
  // the features of the record being read that do.
  std::vector<Count> missingAsZero_;
  std::vector<int> missingNow_;
};

}  // namespace zor::tree
