#include "engines/demographic/demographic_engine.h"

#include <gtest/gtest.h>

#include "support/scratch_directory.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "anacore/data/record_text.h"
#include "anacore/messages/message_service.h"
#include "anacore/results/clustering_result.h"
#include "engines/demographic/segmentation_model.h"

namespace zor {
namespace {

// The PMML document of a result.
std::string documentOf(const ZORDClusteringResult& result) {
  std::ostringstream out;
  ZORUXMLostream xml(out);
  EXPECT_GE(result.saveResultsXML(xml), 0);
  xml.flushPendingStuff();
  return out.str();
}

// A model of two clusters of four members each, over a categorical field C (A, B), a discrete
// numeric field D (1, 2) and a continuous field X with one bucket [-1000, 1000]:
//   cluster 0: C A=3 B=1, D 1=3 2=1, X four values 0
//   cluster 1: C A=1 B=3, D 1=1 2=3, X four values 0
// Distance units are 1, so the similarity of D's values 1 and 2 is exp(-0.8325546112²) = 0.5.
struct ModelOptions {
  double weightOfC = 0.0;   // 0: no field weights.
  double similarityAB = 0;  // 0: no value similarity matrix for C.
  int typeOfC = -1;         // Weighting types; -1: none stored.
  int typeOfD = -1;
  // The population's frequencies, from which value weights are made.
  std::vector<long> populationC{4, 4};
  std::vector<long> populationD{4, 4};
  bool emptyMiddleCluster = false;  // A cluster without members between the two.
  double secondXLimit = 1000.0;     // Cluster 1's bucket of X is [-limit, limit].
  double recordX = 0.0;             // The value of X in the record scored.
};

class Fields {
 public:
  Fields() {
    c_.setValueRange({"A", "B"});
    d_.setValueRange({1.0, 2.0});
    x_.continuousStatistics() = xStats();
    for (int i = 0; i < 4; ++i) x_.continuousStatistics().update(0.0);
  }

  static ZORContinuousStatistics xStats(double limit = 1000.0) {
    ZORContinuousStatistics stats(1, -limit, limit);
    for (int i = 0; i < 4; ++i) stats.update(0.0);
    return stats;
  }

  std::unique_ptr<ZORDClusteringResult> makeResult(const ModelOptions& options) {
    auto owned =
        std::make_unique<ZORDClusteringResult>(ZORV6ResultKind::kDemographicClustering, "demo", "");
    ZORDClusteringResult& result = *owned;
    c_.discreteStatistics() = ZORDiscreteStatistics(options.populationC);
    d_.discreteStatistics() = ZORDiscreteStatistics(options.populationD);
    result.initialize({&x_}, {&d_, &c_}, {0}, {0, 0});
    result.clusters().emplace_back(
        "0", 4, std::vector{xStats()},
        std::vector{ZORDiscreteStatistics({3, 1}), ZORDiscreteStatistics({3, 1})});
    if (options.emptyMiddleCluster) {
      result.clusters().emplace_back(
          "1", 0, std::vector{ZORContinuousStatistics(1, -1000.0, 1000.0)},
          std::vector{ZORDiscreteStatistics({0, 0}), ZORDiscreteStatistics({0, 0})});
    }
    result.clusters().emplace_back(
        "1", 4, std::vector{xStats(options.secondXLimit)},
        std::vector{ZORDiscreteStatistics({1, 3}), ZORDiscreteStatistics({1, 3})});
    result.clusteringField("X").distanceUnit = 1.0;
    result.clusteringField("D").distanceUnit = 1.0;
    if (options.weightOfC != 0.0) {
      result.clusteringField("C").fieldWeight = options.weightOfC;
      result.clusteringField("D").fieldWeight = 1.0;
    }
    if (options.typeOfC >= 0) result.clusteringField("C").weightingType = options.typeOfC;
    if (options.typeOfD >= 0) result.clusteringField("D").weightingType = options.typeOfD;
    if (options.similarityAB != 0.0) {
      auto matrix = std::make_unique<ZORDSymmMatrix<double>>(2);
      matrix->setElement(1, 0, options.similarityAB);
      result.clusteringField("C").comparisons = std::move(matrix);
    }
    return owned;
  }

  std::string document(const ModelOptions& options) { return documentOf(*makeResult(options)); }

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
  ReturnCode opened = 0;
  long message = 0;  // The number of the fetch's message.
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
  ZORMsg::getInstance().clearPending();
  const ReturnCode code = zorDemogrClusterApply_fetch(handle, record.c_str(), &result);
  Scored scored{code, result != nullptr ? *result : ZORModelAssignedCluster(), opened,
                ZORMsg::getInstance().pending().number};
  EXPECT_EQ(zorDemogrClusterApply_close(handle), 0);
  return scored;
}

std::string recordACX(double x = 0.0) {
  std::string record;
  zorRecordDataStr(record, "C", "A");
  zorRecordDataNum(record, "D", 1.0);
  zorRecordDataNum(record, "X", x);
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
// X = 250 with cluster 1's bucket of X [-250, 250], unlike cluster 0's: X lies on its edge, so
//   half the integral, sX = 1.06446701943 · 4/500 = 0.00851573615544, S1 = 3.50851573615544,
//   score 0.29237631134629, conf 0.74964517766019. Cluster 0's figures stay as they are.
TEST(DemographicEngine, ScoresAsCalculatedByHand) {
  const struct {
    const char* what;
    ModelOptions options;
    double score1, score2, conf;
  } cases[] = {
      {"plain", {}, 0.54202148900648, 0.29202148900648, 0.75},
      {"weighted", {.weightOfC = 2.0}, 0.59401611675486, 0.28151611675486, 0.8125},
      {"matrix", {.similarityAB = 0.5}, 0.58368815567314, 0.41702148900648, 0.66666666666667},
      {"buckets of their own",
       {.secondXLimit = 250.0, .recordX = 250.0},
       0.54202148900648,
       0.29237631134629,
       0.74964517766019},
  };
  for (const auto& c : cases) {
    Fields fields;
    const Scored scored = scoreOnce(fields.document(c.options), true, recordACX(c.options.recordX));
    ASSERT_EQ(scored.code, 0) << c.what;
    EXPECT_EQ(scored.result.clusId1, 0) << c.what;
    EXPECT_EQ(scored.result.clusId2, 1) << c.what;
    EXPECT_NEAR(scored.result.score1.value_or(-1), c.score1, 1e-9) << c.what;
    EXPECT_NEAR(scored.result.score2.value_or(-1), c.score2, 1e-9) << c.what;
    EXPECT_NEAR(scored.result.conf.value_or(-1), c.conf, 1e-9) << c.what;
  }
}

// The document as a result of an older version would have written it.
std::string withVersion(std::string document, const std::string& version) {
  const std::string attribute = "x-resultVersion=\"";
  const auto at = document.find(attribute);
  EXPECT_NE(at, std::string::npos);
  const auto begin = at + attribute.size();
  document.replace(begin, document.find('"', begin) - begin, version);
  return document;
}

// Value weights come from the population's frequencies, the record again C=A, D=1, X=0, and the
// votes of D and X as above unless D is weighted (C: s = 3, d = 1 and s = 1, d = 3 then).
//
// Type 2 on C, population A=6, B=2 of N=8: wA = 8/6, wB = 8/2. Cluster 0: W1 = 3·8/6 + 4 = 8,
//   s = 3·8/6 = 4, d = 4; S0 = 7.50425786807772 of 16, score 0.46901611675486. Cluster 1:
//   W1 = 8/6 + 12, s = 8/6, d = 12; S1 = 3.83759120141105 of 21.3333333333333, score
//   0.17988708756614; C0 = 2·S0 − 16 > C1, conf = 0.5 + score0 − score1 = 0.78912902918871.
// Type 1 on C, same population: p(A) = 0.75, p(B) = 0.25; similarity weights −ln p, dissimilarity
//   weights −ln(1 − p). Cluster 0: W2 = 3·ln 4 + ln(4/3), s = 3·ln(4/3) = 0.86304622, d = W2 −
//   3·ln 4 = ln(4/3); cluster 1: W2 = ln 4 + 3·ln(4/3), s = ln(4/3), d = W2 − ln 4 = 3·ln(4/3).
//   Scores 0.47726300542633 and 0.30510576340021, conf 0.67215724202612; with the field weight 2
//   on C: 0.50772919949387, 0.29895015226057, conf 0.70877904723331.
// Type 2 on D, population 1: 6, 2: 2, sim(1, 2) = 0.5: s(1) = 6 + 0.5·2 = 7, d = 1, w1 = 8/7;
//   s(2) = 2 + 0.5·6 = 5, d = 3, w2 = 8/5. Cluster 0: W1 = 3·8/7 + 8/5, s = 3·8/7 + 0.5·8/5,
//   d = 0.8; cluster 1: W1 = 8/7 + 3·8/5, s = 8/7 + 0.5·3·8/5, d = 2.4. Scores 0.55515137145333
//   and 0.32612505201377, conf 0.72902631943956.
//
// A result of version 6.0 is read without weights, whatever it stores: the plain figures. One of
// version 6.1 keeps its weights, and its stored field weight is not divided by the number of
// values.
TEST(DemographicEngine, ValueWeightsAndVersionsScoreAsCalculatedByHand) {
  const struct {
    const char* what;
    ModelOptions options;
    const char* version;
    double score1, score2, conf;
  } cases[] = {
      {"type 2 on C",
       {.typeOfC = 2, .populationC = {6, 2}},
       nullptr,
       0.46901611675486,
       0.17988708756614,
       0.78912902918871},
      {"type 1 on C",
       {.typeOfC = 1, .populationC = {6, 2}},
       nullptr,
       0.47726300542633,
       0.30510576340021,
       0.67215724202612},
      {"type 1 on C, weight 2",
       {.weightOfC = 2.0, .typeOfC = 1, .populationC = {6, 2}},
       nullptr,
       0.50772919949387,
       0.29895015226057,
       0.70877904723331},
      {"type 2 on D",
       {.typeOfD = 2, .populationD = {6, 2}},
       nullptr,
       0.55515137145333,
       0.32612505201377,
       0.72902631943956},
      {"version 6.0 unweighted",
       {.weightOfC = 2.0, .typeOfC = 1, .populationC = {6, 2}},
       "6.0",
       0.54202148900648,
       0.29202148900648,
       0.75},
      {"version 6.1 weighted",
       {.weightOfC = 2.0, .typeOfC = 3, .populationC = {6, 2}},
       "6.1",
       0.50772919949387,
       0.29895015226057,
       0.70877904723331},
  };
  for (const auto& c : cases) {
    Fields fields;
    std::string document = fields.document(c.options);
    if (c.version != nullptr) document = withVersion(document, c.version);
    const Scored scored = scoreOnce(document, false, recordACX());
    EXPECT_EQ(scored.opened, 0) << c.what;  // The old version's warning is only logged.
    ASSERT_EQ(scored.code, 0) << c.what;
    EXPECT_EQ(scored.result.clusId1, 0) << c.what;
    EXPECT_EQ(scored.result.clusId2, 1) << c.what;
    EXPECT_NEAR(scored.result.score1.value_or(-1), c.score1, 1e-9) << c.what;
    EXPECT_NEAR(scored.result.score2.value_or(-1), c.score2, 1e-9) << c.what;
    EXPECT_NEAR(scored.result.conf.value_or(-1), c.conf, 1e-9) << c.what;
  }
}

// A model over the categorical field C alone, one cluster for each list of frequencies (A, B).
std::string categoricalModel(const std::vector<std::vector<long>>& clusters) {
  ZORCategoricalField c("C");
  c.setValueRange({"A", "B"});
  std::vector<long> population{0, 0};
  for (const auto& f : clusters) {
    population[0] += f[0];
    population[1] += f[1];
  }
  c.discreteStatistics() = ZORDiscreteStatistics(population);
  ZORDClusteringResult result(ZORV6ResultKind::kDemographicClustering, "ties", "");
  result.initialize({}, {&c}, {}, {0});
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    result.clusters().emplace_back(std::to_string(k), clusters[k][0] + clusters[k][1],
                                   std::vector<ZORContinuousStatistics>{},
                                   std::vector{ZORDiscreteStatistics(clusters[k])});
  }
  return documentOf(result);
}

// For the record C=A a cluster's votes are s = n_A, d = n_B, so C = n_A − n_B and the score
// n_A / N. Equal Condorcet values: the later cluster is the best, an equal one after the second
// does not replace it.
TEST(DemographicEngine, TiesGoToTheLaterBestAndKeepTheEarlierSecond) {
  std::string record;
  zorRecordDataStr(record, "C", "A");
  const struct {
    const char* what;
    std::vector<std::vector<long>> clusters;
    int best, second;
    double score1, score2, conf;
  } cases[] = {
      // C = 2 and 2: scores 0.75 and 0.75.
      {"two equal", {{3, 1}, {3, 1}}, 1, 0, 0.75, 0.75, 0.5},
      // C = 5, 3, 3: scores 1, 1 and 0.8; the second is cluster 1, conf 0.5 + 1 − 1.
      {"5, 3, 3", {{5, 0}, {3, 0}, {4, 1}}, 0, 1, 1.0, 1.0, 0.5},
  };
  for (const auto& c : cases) {
    const Scored scored = scoreOnce(categoricalModel(c.clusters), false, record);
    ASSERT_EQ(scored.code, 0) << c.what;
    EXPECT_EQ(scored.result.clusId1, c.best) << c.what;
    EXPECT_EQ(scored.result.clusId2, c.second) << c.what;
    EXPECT_NEAR(scored.result.score1.value_or(-1), c.score1, 1e-12) << c.what;
    EXPECT_NEAR(scored.result.score2.value_or(-1), c.score2, 1e-12) << c.what;
    EXPECT_NEAR(scored.result.conf.value_or(-1), c.conf, 1e-12) << c.what;
  }
}

// One cluster over the continuous field X (unit 1) with the inner buckets [0, 10) and [10, 20]
// and the members 5, 15, -50 and 70: the outer buckets are [-50, 0] and [20, 70], each of density
// 1/50; the inner ones have density 1/10. K = 2.12893403886 is the whole integral of a value's
// similarity; a bucket whose ends lie more than 3.5/1.1774100225 from x adds K or nothing.
std::string outlierModel(ZOR_OutlierTreatment treatment) {
  ZORNumericField x("X", ZOR_FieldType::kContinuous);
  ZORContinuousStatistics stats(2, 0.0, 20.0);
  for (double value : {5.0, 15.0, -50.0, 70.0}) stats.update(value);
  x.continuousStatistics() = stats;
  ZORDClusteringResult result(ZORV6ResultKind::kDemographicClustering, "outliers", "");
  result.initialize({&x}, {}, {0}, {});
  result.setOutlierTreatment(treatment);
  result.clusters().emplace_back("0", 4, std::vector{stats}, std::vector<ZORDiscreteStatistics>{});
  result.clusteringField("X").distanceUnit = 1.0;
  return documentOf(result);
}

// The score of the single cluster is s / 4, or s / 2 where outliers count as missing (the two
// outer members leave d). x = -25 lies deep in bucket 0: treatment 0 scores that bucket (s = K/50),
// treatment 1 does not (s = 0), treatment 2 drops the field (no value present), treatment 3 moves
// x to 0, the low end of bucket 1 (s = K/2 · 1/10). x = 5 lies deep in bucket 1: s = K/10.
// Versions up to 6.1 count outliers as missing whatever the result says.
TEST(DemographicEngine, OutlierTreatmentsScoreAsCalculatedByHand) {
  constexpr double K = 2.12893403886;
  const struct {
    const char* what;
    ZOR_OutlierTreatment treatment;
    const char* version;
    double x;
    std::optional<double> score;
  } cases[] = {
      {"0 below", ZOR_OutlierTreatment::kValidValues, nullptr, -25.0, K / 50 / 4},
      {"1 below", ZOR_OutlierTreatment::kIncreasingBuckets, nullptr, -25.0, 0.0},
      {"2 below", ZOR_OutlierTreatment::kMissingValues, nullptr, -25.0, std::nullopt},
      {"3 below", ZOR_OutlierTreatment::kMinMax, nullptr, -25.0, K / 2 / 10 / 4},
      {"1 inside", ZOR_OutlierTreatment::kIncreasingBuckets, nullptr, 5.0, K / 10 / 4},
      {"2 inside", ZOR_OutlierTreatment::kMissingValues, nullptr, 5.0, K / 10 / 2},
      {"0 of version 6.0 below", ZOR_OutlierTreatment::kValidValues, "6.0", -25.0, std::nullopt},
      {"0 of version 6.1 inside", ZOR_OutlierTreatment::kValidValues, "6.1", 5.0, K / 10 / 2},
  };
  for (const auto& c : cases) {
    std::string document = outlierModel(c.treatment);
    if (c.version != nullptr) document = withVersion(document, c.version);
    std::string record;
    zorRecordDataNum(record, "X", c.x);
    const Scored scored = scoreOnce(document, false, record);
    EXPECT_EQ(scored.opened, 0) << c.what;
    // Without a usable value the record joins no cluster, with a warning.
    ASSERT_EQ(scored.code, c.score ? kDone : kWarning) << c.what;
    // One cluster: never a second, nor a confidence.
    EXPECT_FALSE(scored.result.clusId2 || scored.result.score2 || scored.result.conf) << c.what;
    if (!c.score) {
      EXPECT_FALSE(scored.result.clusId1 || scored.result.score1) << c.what;
      continue;
    }
    EXPECT_EQ(scored.result.clusId1, 0) << c.what;
    EXPECT_NEAR(scored.result.score1.value_or(-1), *c.score, 1e-12) << c.what;
  }
}

// One cluster over X (unit 1) and C. X's single inner bucket is 0.0045 wide around 0 and holds
// three members at 0; -50 and 70 lie outside it. Treatment 2 counts those as missing, so X's votes
// are of N = 3: the table gives the bucket around x = 0 the integral 2·T[1] − T[701] =
// 2.12893403886·(2·Φ(0.005) − 1) = 0.0084931, times the density 3/0.0045, so s = 5.66 > 3. d comes
// out negative, and s is then all five members. C: the record's A is held by 1 of 5 (s = 1,
// d = 4). Score (5 + 1) / (5 + 1 + 4) = 0.6. A value of X that is no finite number is missing:
// C alone scores 1 / 5.
std::string narrowBucketModel() {
  ZORNumericField x("X", ZOR_FieldType::kContinuous);
  ZORContinuousStatistics stats(1, -0.00225, 0.00225);
  for (double value : {0.0, 0.0, 0.0, -50.0, 70.0}) stats.update(value);
  x.continuousStatistics() = stats;
  ZORCategoricalField c("C");
  c.setValueRange({"A", "B"});
  c.discreteStatistics() = ZORDiscreteStatistics({1, 4});
  ZORDClusteringResult result(ZORV6ResultKind::kDemographicClustering, "narrow", "");
  result.initialize({&x}, {&c}, {0}, {0});
  result.setOutlierTreatment(ZOR_OutlierTreatment::kMissingValues);
  result.clusters().emplace_back("0", 5, std::vector{stats},
                                 std::vector{ZORDiscreteStatistics({1, 4})});
  result.clusteringField("X").distanceUnit = 1.0;
  return documentOf(result);
}

TEST(DemographicEngine, ANegativeDissimilarityLeavesAllMembersSimilar) {
  const double inf = std::numeric_limits<double>::infinity();
  // An infinity is missing with a warning, as any text in a numeric field that is no number.
  const struct {
    double x;
    double score;
    int code;
  } cases[] = {{0.0, 0.6, 0}, {inf, 0.2, 1}, {-inf, 0.2, 1}};
  for (const auto& c : cases) {
    std::string record;
    zorRecordDataStr(record, "C", "A");
    zorRecordDataNum(record, "X", c.x);
    const Scored scored = scoreOnce(narrowBucketModel(), false, record);
    ASSERT_EQ(scored.code, c.code) << c.x;
    EXPECT_EQ(scored.result.clusId1, 0) << c.x;
    EXPECT_NEAR(scored.result.score1.value_or(-1), c.score, 1e-12) << c.x;
  }
}

// A document that the model cannot take as it stands: a unit whose similarity table would
// overflow or that is no finite number, a weight beyond what the votes carry (every vote NaN), a
// ClusteringField of a field that is no active field of the model, whose settings the model has no
// place for, weights that leave no field to count, and value similarities outside 0 to 1. Each is
// refused with its message; one weight of 0 and similarities of 0 and 1 are taken.
TEST(DemographicEngine, RefusesFiguresThatTheVotesCannotCarry) {
  Fields fields;
  const std::string document = fields.document({});
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = document;
    const auto at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return changed.replace(at, from.size(), to);
  };
  const std::string unitOfX = R"(field="X" x-distanceUnit="1")";
  const std::string comparison = R"(<ComparisonMeasure kind="similarity"/>)";
  // C weighted 2 and D 1 (X takes 1 where it has none), and sim(A, B) = 0.5.
  const std::string weighted = Fields().document({.weightOfC = 2.0, .similarityAB = 0.5});
  const auto changed = [&](const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = weighted;
    for (const auto& [from, to] : changes) {
      const auto at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
  };
  const auto similarity = [&](const std::string& value) {
    return changed({{">0.5 1</Array>", ">" + value + " 1</Array>"}});
  };
  const struct {
    const char* what;
    std::string document;
    long message;
  } cases[] = {
      {"unit 1e308", replaced(unitOfX, R"(field="X" x-distanceUnit="1e308")"), 3152},
      {"unit 1e-320", replaced(unitOfX, R"(field="X" x-distanceUnit="1e-320")"), 3152},
      {"unit inf of a discrete field",
       replaced(R"(field="D" x-distanceUnit="1")", R"(field="D" x-distanceUnit="inf")"), 3152},
      {"weight 1e308", replaced(unitOfX, R"(field="X" fieldWeight="1e308" x-distanceUnit="1")"),
       3155},
      {"weight -1", replaced(unitOfX, R"(field="X" fieldWeight="-1" x-distanceUnit="1")"), 3155},
      {"no such field",
       replaced(comparison, comparison + R"(<ClusteringField field="Y" fieldWeight="2"/>)"), 3136},
      // No field that counts: every record would have no vote for any cluster.
      {"every weight 0",
       changed({{R"(fieldWeight="2")", R"(fieldWeight="0")"},
                {R"(fieldWeight="1")", R"(fieldWeight="0")"},
                {unitOfX, R"(field="X" fieldWeight="0" x-distanceUnit="1")"}}),
       3157},
      // A similarity beyond 0 to 1 gave scores above 1, and one that is no number no cluster.
      {"similarity 2", similarity("2"), 3158},
      {"similarity -0.5", similarity("-0.5"), 3158},
      {"similarity 1e300", similarity("1e300"), 3158},
      {"similarity nan", similarity("nan"), 3158},
      {"diagonal inf", changed({{R"(type="real">1</Array>)", R"(type="real">inf</Array>)"}}), 3158},
  };
  for (const auto& c : cases) {
    ZORMsg service;
    ZORMsg::Scope scope(service);
    long raised = 0;
    service.onMessage = [&](const Message& message) { raised = message.number; };
    EXPECT_LT(scoreOnce(c.document, false, recordACX()).code, 0) << c.what;
    EXPECT_EQ(raised, c.message) << c.what;
  }
  for (const std::string& taken : {changed({{R"(fieldWeight="2")", R"(fieldWeight="0")"}}),
                                   similarity("0"), similarity("1")}) {
    EXPECT_EQ(scoreOnce(taken, false, recordACX()).code, kDone);
  }
}

// Cluster 0's statistics: C pairs agree on equal values, 3·3 + 1·1 = 10 of 4·4; D pairs through
// sim(1, 2) = 0.5, 9 + 2·3·0.5 + 1 = 13 of 16; the four X values share one bucket mean, 16 of 16.
// (10 + 13 + 16) / 48 = 0.8125. Within the segment, C votes s = 3, d = 1 for A and s = 1, d = 3
// for B: (3·3 + 1·1) / 16 = 0.625, which the trace writes for cluster 0.
TEST(DemographicEngine, CondorcetValuesFromStatisticsAndInTheTrace) {
  Fields fields;
  const std::string document = fields.document({});
  ZORSSegmentationModel model;
  std::unique_ptr<ZORDClusteringResult> result;
  ASSERT_GE(model.loadModelXML({document.data(), document.size(), 0}, nullptr, result), 0);
  const ZORDCluster& cluster = result->getClusters()[0];
  double numerator = 0.0, denominator = 0.0, condorcet = 0.0;
  model.calculateCondorcetOfSegment(
      {&cluster.getDiscreteStatistics()[1]}, {&cluster.getDiscreteStatistics()[0]},
      {&cluster.getContinuousStatistics()[0]}, numerator, denominator, condorcet);
  // sim(1, 2) is 0.5 to the ten decimals of the similarity constant.
  EXPECT_NEAR(numerator, 39.0, 1e-9);
  EXPECT_NEAR(denominator, 48.0, 1e-12);
  EXPECT_NEAR(condorcet, 0.8125, 1e-9);

  ::zor::test::ScratchDirectory directory;
  ZORMsg service;
  {
    ZORMsg::Scope scope(service);
    ASSERT_GE(service.init("", 1, directory.path("trace")), 0);
    double S = 0.0, T = 0.0;
    model.calculateCondorcetOfModel(S, T, condorcet);
    model.writeFieldCondorcetValues();
    service.exit();
  }
  EXPECT_NE(
      directory.read("trace").find("The field C has the Condorcet value 0.625000 in cluster 0."),
      std::string::npos);
}

TEST(DemographicEngine, RecordWithoutUsableFieldHasNoValues) {
  Fields fields;
  std::string record;
  zorRecordDataStr(record, "OTHER", "A");
  const Scored scored = scoreOnce(fields.document({}), true, record);
  EXPECT_EQ(scored.code, kWarning);
  EXPECT_EQ(scored.message, 3135);
  EXPECT_FALSE(scored.result.clusId1 || scored.result.score1 || scored.result.clusId2 ||
               scored.result.conf);
}

// A record whose only value is of a field of weight 0 is usable, but gives no cluster a vote: it
// joins no cluster and says why, as one without a usable value does.
TEST(DemographicEngine, RecordThatGivesNoClusterAVoteHasNoValues) {
  Fields fields;
  const std::unique_ptr<ZORDClusteringResult> result = fields.makeResult({.weightOfC = 2.0});
  result->clusteringField("C").fieldWeight = 0.0;
  std::string record;
  zorRecordDataStr(record, "C", "A");
  const Scored scored = scoreOnce(documentOf(*result), true, record);
  EXPECT_EQ(scored.code, kWarning);
  EXPECT_EQ(scored.message, 3161);
  EXPECT_FALSE(scored.result.clusId1 || scored.result.score1 || scored.result.clusId2 ||
               scored.result.conf);
  // With a value of a field that weighs, it joins a cluster without a word.
  zorRecordDataNum(record, "D", 1.0);
  EXPECT_EQ(scoreOnce(documentOf(*result), true, record).code, kDone);
}

// An image whose algorithm code was changed to this engine's brings the document of another kind
// of model: it has no clusters of members to score against.
TEST(DemographicEngine, RefusesDocumentsOfOtherModels) {
  Fields fields;
  const std::string document = fields.document({});
  const auto renamed = [&](const std::string& from, const std::string& to) {
    std::string changed = document;
    for (auto at = changed.find(from); at != std::string::npos; at = changed.find(from, at)) {
      changed.replace(at, from.size(), to);
    }
    EXPECT_NE(changed, document) << from;
    return changed;
  };
  ASSERT_GE(scoreOnce(document, false, recordACX()).code, 0);
  // The statement's message is the reader's, which names the element, not 3112 after it.
  const struct {
    std::string document;
    long number;
    Tokens tokens;
  } cases[] = {
      {renamed("ClusteringModel", "TreeModel"), 2102, {"ClusteringModel"}},
      {renamed("ClusteringModel", "NeuralNetwork"), 2102, {"ClusteringModel"}},
      {renamed("distributionBased", "centerBased"), 2103, {"ClusteringModel", "modelClass"}},
  };
  for (const auto& c : cases) {
    ZORMsg service;
    ZORMsg::Scope scope(service);
    const Scored scored = scoreOnce(c.document, false, recordACX());
    EXPECT_LT(scored.code, 0) << c.document;
    EXPECT_EQ(service.pending().number, c.number) << c.document;
    EXPECT_EQ(service.pending().tokens, c.tokens) << c.document;
  }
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
  void writeOldFile(const std::string& section, const ModelOptions& options = {}) {
    std::ofstream out(v6_, std::ios::binary);
    Fields fields;
    EXPECT_GE(fields.makeResult(options)->save(out), 0);
    out << section;
  }
  std::string convert(const std::string& section, ReturnCode& code) {
    writeOldFile(section);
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

// Centres: X's mean, D's mean over its values 1 and 2, then C's share of A and of B. Cluster 0
// (D 1=3 2=1, C A=3 B=1): 0, 1.25, 0.75, 0.25; cluster 2 (the middle one has no members and is
// left out, so the others keep their names, and the cluster similarities go):
// 0, 1.75, 0.25, 0.75.
TEST_F(V6Conversion, WritesCentresAndLeavesEmptyClustersOut) {
  writeOldFile("0\n", {.emptyMiddleCluster = true});
  ZORSSegmentationModel model;
  std::unique_ptr<ZORDClusteringResult> old;
  ASSERT_GE(model.loadModelV6(v6_, old, true), 0);
  ASSERT_GE(model.saveModelXML(xml_), 0);
  const ZORDClusteringResult& result = *model.outputResult();
  ASSERT_EQ(result.getClusters().size(), 2u);
  EXPECT_EQ(result.getClusters()[0].getName(), "0");
  EXPECT_EQ(result.getClusters()[1].getName(), "2");
  EXPECT_EQ(result.getClusters()[0].getCenterVector(), (std::vector{0.0, 1.25, 0.75, 0.25}));
  EXPECT_EQ(result.getClusters()[1].getCenterVector(), (std::vector{0.0, 1.75, 0.25, 0.75}));
  EXPECT_TRUE(result.getClusterSimilarities().empty());
}

TEST_F(V6Conversion, RefusesAMatrixOfAnotherSize) {
  ReturnCode code = 0;
  convert("1\nC\n3\n1\n0.5 1\n0 0 1\n", code);
  EXPECT_LT(code, 0);
}

}  // namespace
}  // namespace zor
