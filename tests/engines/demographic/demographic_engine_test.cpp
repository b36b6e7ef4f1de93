#include "engines/demographic/demographic_engine.h"

#include <gtest/gtest.h>

#include "support/scratch_directory.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "anacore/data/record_text.h"
#include "anacore/results/clustering_result.h"

namespace zor {
namespace {

// A model of two clusters of four members each, over a categorical field C (A, B), a discrete
// numeric field D (1, 2) and a continuous field X with one bucket [-1000, 1000]:
//   cluster 0: C A=3 B=1, D 1=3 2=1, X four values 0
//   cluster 1: C A=1 B=3, D 1=1 2=3, X four values 0
// Distance units are 1, so the similarity of D's values 1 and 2 is exp(-0.8325546112²) = 0.5.
struct ModelOptions {
  double weightOfC = 0.0;   // 0: no field weights.
  double similarityAB = 0;  // 0: no value similarity matrix for C.
};

class Fields {
 public:
  Fields() {
    c_.setValueRange({"A", "B"});
    d_.setValueRange({1.0, 2.0});
    c_.discreteStatistics() = ZORDiscreteStatistics({4, 4});
    d_.discreteStatistics() = ZORDiscreteStatistics({4, 4});
    x_.continuousStatistics() = xStats();
    for (int i = 0; i < 4; ++i) x_.continuousStatistics().update(0.0);
  }

  static ZORContinuousStatistics xStats() {
    ZORContinuousStatistics stats(1, -1000.0, 1000.0);
    for (int i = 0; i < 4; ++i) stats.update(0.0);
    return stats;
  }

  std::unique_ptr<ZORDClusteringResult> makeResult(const ModelOptions& options) {
    auto owned =
        std::make_unique<ZORDClusteringResult>(ZORV6ResultKind::kDemographicClustering, "demo", "");
    ZORDClusteringResult& result = *owned;
    result.initialize({&x_}, {&d_, &c_}, {0}, {0, 0});
    result.clusters().emplace_back(
        "0", 4, std::vector{xStats()},
        std::vector{ZORDiscreteStatistics({3, 1}), ZORDiscreteStatistics({3, 1})});
    result.clusters().emplace_back(
        "1", 4, std::vector{xStats()},
        std::vector{ZORDiscreteStatistics({1, 3}), ZORDiscreteStatistics({1, 3})});
    result.clusteringField("X").distanceUnit = 1.0;
    result.clusteringField("D").distanceUnit = 1.0;
    if (options.weightOfC != 0.0) {
      result.clusteringField("C").fieldWeight = options.weightOfC;
      result.clusteringField("D").fieldWeight = 1.0;
    }
    if (options.similarityAB != 0.0) {
      auto matrix = std::make_unique<ZORDSymmMatrix<double>>(2);
      matrix->setElement(1, 0, options.similarityAB);
      result.clusteringField("C").comparisons = std::move(matrix);
    }
    return owned;
  }

  std::string document(const ModelOptions& options) {
    std::ostringstream out;
    ZORUXMLostream xml(out);
    EXPECT_GE(makeResult(options)->saveResultsXML(xml), 0);
    xml.flushPendingStuff();
    return out.str();
  }

 private:
  ZORCategoricalField c_{"C"};
  ZORNumericField d_{"D", ZOR_FieldType::kDiscreteNumeric};
  ZORNumericField x_{"X", ZOR_FieldType::kContinuous};
};

std::string utf16be(const std::string& text) {
  std::string image;
  for (char c : text) image.append({'\0', c});
  return image;
}

struct Scored {
  ReturnCode code;
  ZORModelAssignedCluster result;
};

Scored scoreOnce(const std::string& document, bool imageText, const std::string& record) {
  const std::string text = imageText ? utf16be(document) : document;
  const ZORDMemData data{text.data(), text.size(), 0};
  ZORLangContext context;
  context.isImageText = imageText;
  void* handle = nullptr;
  const ReturnCode opened = zorDemogrClusterApply_openL(&data, "", &context, &handle);
  if (opened < 0) return {opened, {}};
  ZORModelAssignedCluster* result = nullptr;
  const ReturnCode code = zorDemogrClusterApply_fetch(handle, record.c_str(), &result);
  Scored scored{code, result != nullptr ? *result : ZORModelAssignedCluster()};
  EXPECT_EQ(zorDemogrClusterApply_close(handle), 0);
  return scored;
}

std::string recordACX() {
  std::string record;
  zorRecordDataStr(record, "C", "A");
  zorRecordDataNum(record, "D", 1.0);
  zorRecordDataNum(record, "X", 0.0);
  return record;
}

// The record C=A, D=1, X=0. X lies deep inside its bucket, so its similar members are the whole
// integral √(π/ln 2)·u = 2.12893403886 times the density 4/2000: sX = 0.00425786807772 and
// dX = 4 − sX in both clusters. D, through the matrix: cluster 0 s = 3 + 0.5·1 = 3.5, d = 0.5;
// cluster 1 s = 1 + 0.5·3 = 2.5, d = 1.5.
//
// Unweighted, no matrix for C (cluster 0 s = 3, d = 1; cluster 1 s = 1, d = 3):
//   S0 = 6.50425786807772 of 12, score 0.54202148900648; S1 = 3.50425786807772, score
//   0.29202148900648; conf = 0.5 + 0.25 = 0.75.
// C weighted 2: S0 = 9.50425786807772 of 16, score 0.59401611675486; S1 = 4.50425786807772,
//   score 0.28151611675486; conf = 0.8125.
// Matrix for C with sim(A, B) = 0.5 (cluster 0 s = 3.5, d = 0.5; cluster 1 s = 2.5, d = 1.5):
//   S0 = 7.00425786807772 of 12, score 0.58368815567314; S1 = 5.00425786807772, score
//   0.41702148900648; conf = 0.5 + 1/6 = 0.66666666666667.
TEST(DemographicEngine, ScoresAsCalculatedByHand) {
  const struct {
    const char* what;
    ModelOptions options;
    double score1, score2, conf;
  } cases[] = {
      {"plain", {}, 0.54202148900648, 0.29202148900648, 0.75},
      {"weighted", {.weightOfC = 2.0}, 0.59401611675486, 0.28151611675486, 0.8125},
      {"matrix", {.similarityAB = 0.5}, 0.58368815567314, 0.41702148900648, 0.66666666666667},
  };
  for (const auto& c : cases) {
    Fields fields;
    const Scored scored = scoreOnce(fields.document(c.options), true, recordACX());
    ASSERT_EQ(scored.code, 0) << c.what;
    EXPECT_EQ(scored.result.clusId1, 0) << c.what;
    EXPECT_EQ(scored.result.clusId2, 1) << c.what;
    EXPECT_NEAR(scored.result.score1.value_or(-1), c.score1, 1e-9) << c.what;
    EXPECT_NEAR(scored.result.score2.value_or(-1), c.score2, 1e-9) << c.what;
    EXPECT_NEAR(scored.result.conf.value_or(-1), c.conf, 1e-9) << c.what;
  }
}

TEST(DemographicEngine, RecordWithoutUsableFieldHasNoValues) {
  Fields fields;
  std::string record;
  zorRecordDataStr(record, "OTHER", "A");
  const Scored scored = scoreOnce(fields.document({}), true, record);
  EXPECT_EQ(scored.code, 0);
  EXPECT_FALSE(scored.result.clusId1 || scored.result.score1 || scored.result.clusId2 ||
               scored.result.conf);
}

TEST(DemographicEngine, NullHandlesAndUnreadableModelsAreErrors) {
  ZORModelAssignedCluster* result = nullptr;
  EXPECT_LT(zorDemogrClusterApply_fetch(nullptr, "", &result), 0);
  EXPECT_LT(zorDemogrClusterApply_close(nullptr), 0);
  EXPECT_LT(scoreOnce("<PMML", false, "").code, 0);
}

// An old result file: the result's section, then the value similarity section. The entry of a
// field that the model does not have is passed over; the matrix for C reaches the new document,
// which then scores as the "matrix" case above.
class V6Conversion : public testing::Test {
 protected:
  std::string convert(const std::string& section, ReturnCode& code) {
    {
      std::ofstream out(v6_, std::ios::binary);
      Fields fields;
      EXPECT_GE(fields.makeResult({})->save(out), 0);
      out << section;
    }
    code = zorDemogrClusterConvertV6XML(v6_.c_str(), xml_.c_str());
    std::ifstream in(xml_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // A folder of the test's own: tests run side by side.
  ::zor::test::ScratchDirectory directory_;
  std::string v6_ = directory_.path("demographic.v6");
  std::string xml_ = directory_.path("demographic.xml");
};

TEST_F(V6Conversion, ValueSimilaritiesReachTheImportedModel) {
  ReturnCode code = 0;
  const std::string document = convert("2\nZ\n2\n1\n0.9 1\nC\n2\n1\n0.5 1\n", code);
  ASSERT_GE(code, 0);
  const Scored scored = scoreOnce(document, false, recordACX());
  ASSERT_EQ(scored.code, 0);
  EXPECT_EQ(scored.result.clusId1, 0);
  EXPECT_NEAR(scored.result.score1.value_or(-1), 0.58368815567314, 1e-9);
  EXPECT_NEAR(scored.result.conf.value_or(-1), 0.66666666666667, 1e-9);
  EXPECT_NE(document.find("X-ClusterSimilarities"), std::string::npos);
}

TEST_F(V6Conversion, RefusesAMatrixOfAnotherSize) {
  ReturnCode code = 0;
  convert("1\nC\n3\n1\n0.5 1\n0 0 1\n", code);
  EXPECT_LT(code, 0);
}

}  // namespace
}  // namespace zor
