#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "anacore/data/record_text.h"
#include "anacore/messages/message_service.h"
#include "anacore/text/zor_string.h"
#include "engines/neural/import_object.h"
#include "engines/neural/neural_engines.h"
#include "engines/neural/neural_results.h"
#include "neurokit/agent.h"
#include "neurokit/backprop_network.h"
#include "neurokit/kohonen_map.h"
#include "support/scratch_directory.h"

namespace zor {
namespace {

double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// The input X has seen 0, 2 and 10 (limits [0, 10], mean 4), so X = 2 enters the network as 0.25.
std::unique_ptr<ZORNumericField> inputX() {
  auto x = std::make_unique<ZORNumericField>("X", ZOR_FieldType::kContinuous);
  for (const double v : {0.0, 2.0, 10.0}) x->continuousStatistics().update(v);
  return x;
}

// The stream of an agent holding the import object and a network.
std::string agentStream(long agentType, std::unique_ptr<PYXObject> network) {
  PYXAgent agent("Agent", agentType);
  std::unique_ptr<PYXObject> import = std::make_unique<ZORRImport>("Import");
  agent.objects().append(import);
  agent.objects().append(network);
  std::ostringstream out;
  agent.save(out);
  return out.str();
}

std::unique_ptr<PYXObject> network(const char* name, long outputs, std::vector<double> w,
                                   std::vector<double> b) {
  auto net = std::make_unique<BackPropNetwork>(name);
  net->setNetArchitecture(1, 0, 0, 0, outputs);
  std::ranges::copy(w, net->weights(1).begin());
  std::ranges::copy(b, net->biases(1).begin());
  return net;
}

std::string oldFile(const ZORDBasicDescrStatsResult& result, const std::string& stream) {
  std::ostringstream out;
  result.save(out);
  return out.str() + stream;
}

struct Opened {
  ReturnCode code;
  void* handle;
};

template <typename Open>
Opened openDocument(Open open, const std::string& document) {
  const std::string text = ZORString::asUTF16BE(ZORString::asUTF16(document));
  const ZORDMemData data{text.data(), text.size(), 0};
  ZORLangContext context;
  context.isImageText = true;
  void* handle = nullptr;
  const ReturnCode code = open(&data, nullptr, &context, &handle);
  return {code, handle};
}

class NeuralEngines : public ::testing::Test {
 protected:
  std::string convert(ReturnCode (*converter)(const char*, const char*), const std::string& old) {
    const std::string from = scratch.write("old.res", old);
    EXPECT_EQ(converter(from.c_str(), scratch.path("model.xml").c_str()), 0);
    return scratch.read("model.xml");
  }

  test::ScratchDirectory scratch;
  ZORMsg messages;
  ZORMsg::Scope scope{messages};
};

// The old file of a network that classifies by C from X, with these output weights.
std::string classifierFile(const std::vector<double>& w = {0, 4, 0}) {
  auto x = inputX();
  ZORCategoricalField c("C");
  c.setValueRange({"A", "B", "C"});
  ZORDClassificationResult classes(ZORV6ResultKind::kNeuralClassification, "Classes", "");
  classes.initialize({x.get()}, {&c}, {0}, {usage::kClass});
  return oldFile(classes,
                 agentStream(1122, network("ClassificationNetwork", 3, w, {-2, -1.5, -2})));
}

std::string predictionFile(const std::vector<double>& w = {2.0},
                           const std::vector<double>& targets = {100, 100, 100, 100, 200}) {
  auto x = inputX();
  ZORNumericField y("Y", ZOR_FieldType::kContinuous);
  for (const double v : targets) y.continuousStatistics().update(v);
  ZORDBasicDescrStatsResult result(ZORV6ResultKind::kNeuralPrediction, "Income", "");
  result.initialize({x.get(), &y}, {}, {0, usage::kPredicted}, {});
  return oldFile(result, agentStream(1122, network("PredictionNetwork", 1, w, {-1.0})));
}

TEST_F(NeuralEngines, PredictionFileConvertsAndScoresAsCalculatedByHand) {
  const std::string document = convert(zorNeuralPredConvertV6XML, predictionFile());
  EXPECT_NE(document.find("<Con from=\"0\" weight=\"2\""), std::string::npos) << document;
  EXPECT_NE(document.find("X-ZORCheckSection"), std::string::npos);

  const Opened opened = openDocument(zorNeuralPredApply_openL, document);
  ASSERT_EQ(opened.code, 0) << messages.pending().text();
  std::string record;
  zorRecordDataNum(record, "X", 2.0);
  ZORModelPredictedValue* result = nullptr;
  ASSERT_EQ(zorNeuralPredApply_fetch(opened.handle, record.c_str(), &result), 0);
  // Output limits of Y: [100, 200] around the mean 120.
  const float output = static_cast<float>(logistic(2.0 * 0.25 - 1.0));
  const float expected = static_cast<float>(100.0 + (output - 0.1) / 0.4 * 20.0);
  EXPECT_EQ(result->predictedValue, static_cast<double>(expected));
  EXPECT_FALSE(result->regionId || result->lowerQuantileLabel || result->upperQuantileLabel);

  // A record without the input: X enters as 0.5.
  ASSERT_EQ(zorNeuralPredApply_fetch(opened.handle, "", &result), 0);
  const float missing = static_cast<float>(logistic(2.0 * 0.5 - 1.0));
  EXPECT_EQ(result->predictedValue,
            static_cast<double>(static_cast<float>(120.0 + (missing - 0.5) / 0.4 * 80.0)));
  EXPECT_EQ(zorNeuralPredApply_close(opened.handle), 1);
}

// A target seen from -1e308 to 1.7e308 scales the network's output beyond what a float holds, and
// near 1 beyond what a double holds. Three values at their mean keep its standard deviation a
// number, which a result must hold to be written.
TEST_F(NeuralEngines, PredictionBeyondTheRangeOfANumberIsMissing) {
  const std::string document =
      convert(zorNeuralPredConvertV6XML,
              predictionFile({20.0}, {-1e308, 3.5e307, 3.5e307, 3.5e307, 1.7e308}));
  const Opened opened = openDocument(zorNeuralPredApply_openL, document);
  ASSERT_EQ(opened.code, 0) << messages.pending().text();
  std::string record;
  ZORModelPredictedValue* result = nullptr;
  // X = 0 enters as 0, the output is logistic(-1) in single precision: -1e308 + (output - 0.1) /
  // 0.4 * 1.35e308, as numpy gives it.
  zorRecordDataNum(record, "X", 0.0);
  ASSERT_EQ(zorNeuralPredApply_fetch(opened.handle, record.c_str(), &result), 0);
  EXPECT_EQ(result->predictedValue, -4.2982266619801527e+307);
  // X = 10 enters as 1, the output rounds to 1.0: 3.5e307 + 1.25 * 1.35e308.
  record.clear();
  zorRecordDataNum(record, "X", 10.0);
  ASSERT_EQ(zorNeuralPredApply_fetch(opened.handle, record.c_str(), &result), kWarning);
  EXPECT_FALSE(result->predictedValue.has_value());
  EXPECT_EQ(messages.pending().number, 4017);
  EXPECT_EQ(messages.pending().tokens, (Tokens{"Y", "-1e+308", "1.7e+308"}));
  zorNeuralPredApply_close(opened.handle);
}

TEST_F(NeuralEngines, RefusesModelsItCannotScore) {
  const std::string document = convert(zorNeuralPredConvertV6XML, predictionFile());
  const std::string withoutSection = document.substr(0, document.find("<Extension")) + "</PMML>";
  Opened opened = openDocument(zorNeuralPredApply_openL, withoutSection);
  EXPECT_LT(opened.code, 0);
  EXPECT_EQ(opened.handle, nullptr);
  EXPECT_EQ(messages.pending().number, 4002);
  EXPECT_NE(messages.pending().text().find("X-ZORCheckSection"), std::string::npos);

  std::string renamed = document;
  renamed.replace(renamed.find("PredictionNetwork"), 17, "OtherNetwork12345");
  opened = openDocument(zorNeuralPredApply_openL, renamed);
  EXPECT_LT(opened.code, 0);
  EXPECT_EQ(messages.pending().number, 4003);

  ZORModelPredictedValue* result = nullptr;
  EXPECT_LT(zorNeuralPredApply_fetch(nullptr, "", &result), 0);
  EXPECT_EQ(zorNeuralPredApply_close(nullptr), 1);

  // A network of two inputs for a model of one: refused at conversion.
  auto wide = std::make_unique<BackPropNetwork>("PredictionNetwork");
  wide->setNetArchitecture(2, 0, 0, 0, 1);
  auto x = inputX();
  ZORNumericField y("Y", ZOR_FieldType::kContinuous);
  ZORDBasicDescrStatsResult result6(ZORV6ResultKind::kNeuralPrediction, "M", "");
  result6.initialize({x.get(), &y}, {}, {0, usage::kPredicted}, {});
  const std::string from =
      scratch.write("wide.res", oldFile(result6, agentStream(1122, std::move(wide))));
  EXPECT_LT(zorNeuralPredConvertV6XML(from.c_str(), scratch.path("wide.xml").c_str()), 0);
  EXPECT_EQ(messages.pending().number, 4004);
}

TEST_F(NeuralEngines, ClassifierNamesTheClassOfTheWinningUnit) {
  auto x = inputX();
  ZORCategoricalField c("C");
  c.setValueRange({"A", "B", "C"});
  ZORDClassificationResult result(ZORV6ResultKind::kNeuralClassification, "Classes", "");
  result.initialize({x.get()}, {&c}, {0}, {usage::kClass});
  // Unit 1 stands for class 3 - 1 - 1 = 1, "B".
  const std::string old = oldFile(
      result, agentStream(1122, network("ClassificationNetwork", 3, {0, 4, 0}, {-2, -1.5, -2})));
  const std::string document = convert(zorNeuralClassConvertV6XML, old);
  EXPECT_NE(document.find("<NeuralOutput outputNeuron=\"3\""), std::string::npos);

  const Opened opened = openDocument(zorNeuralClassApply_openL, document);
  ASSERT_EQ(opened.code, 0) << messages.pending().text();
  ZORModelPredictedClass* out = nullptr;
  std::string record;
  zorRecordDataNum(record, "X", 10.0);  // 1.0: unit 1 at logistic(2.5).
  ASSERT_EQ(zorNeuralClassApply_fetch(opened.handle, record.c_str(), &out), 0);
  EXPECT_EQ(out->classLabel, "B");
  EXPECT_EQ(out->confidence, static_cast<double>(static_cast<float>(logistic(2.5))));
  record.clear();
  zorRecordDataNum(record, "X", 2.0);  // 0.25: every unit below 0.5, no decision.
  ASSERT_EQ(zorNeuralClassApply_fetch(opened.handle, record.c_str(), &out), 0);
  EXPECT_FALSE(out->classLabel.has_value());
  EXPECT_EQ(out->confidence, static_cast<double>(static_cast<float>(logistic(-0.5))));
  zorNeuralClassApply_close(opened.handle);
}

// Old files whose target does not fit the kind of network: converted to nothing, with a message.
TEST_F(NeuralEngines, RefusesOldFilesWhoseTargetDoesNotFit) {
  auto x = inputX();
  ZORCategoricalField category("Y");
  category.setValueRange({"A", "B"});
  ZORDBasicDescrStatsResult prediction(ZORV6ResultKind::kNeuralPrediction, "Income", "");
  prediction.initialize({x.get()}, {&category}, {0}, {usage::kPredicted});
  const std::string byCategory = scratch.write(
      "category.res",
      oldFile(prediction, agentStream(1122, network("PredictionNetwork", 1, {2.0}, {-1.0}))));
  EXPECT_EQ(zorNeuralPredConvertV6XML(byCategory.c_str(), scratch.path("p.xml").c_str()), kError);
  EXPECT_EQ(messages.pending().number, 4007);

  ZORNumericField number("C", ZOR_FieldType::kDiscreteNumeric);
  number.setValueRange({1.0, 2.0});
  ZORDClassificationResult classes(ZORV6ResultKind::kNeuralClassification, "Classes", "");
  classes.initialize({x.get()}, {&number}, {0}, {usage::kClass});
  const std::string byNumber = scratch.write(
      "number.res",
      oldFile(classes, agentStream(1122, network("ClassificationNetwork", 2, {0, 4}, {-2, -1.5}))));
  EXPECT_EQ(zorNeuralClassConvertV6XML(byNumber.c_str(), scratch.path("c.xml").c_str()), kError);
  EXPECT_EQ(messages.pending().number, 4009);
}

std::string clusteringFile(std::vector<ZORDNeuralCluster> clusters,
                           std::pair<double, double> weights = {0.2, 0.9}) {
  auto x = inputX();
  ZORDNeuralClusteringResult result;
  result.initialize({x.get()}, {}, {0}, {});
  result.getClusters() = std::move(clusters);
  auto map = std::make_unique<KohonenMapNetwork>("KMapNetwork");
  map->setArchitecture(1, 1, 2);
  map->weights()[0] = weights.first;
  map->weights()[1] = weights.second;
  return oldFile(result, agentStream(1122, std::move(map)));
}

// The document of a map of two units over the input X, scored without normalisation.
std::string rawMapDocument(const std::string& document) {
  constexpr std::string_view kNormalised = "NormalizeData 1";
  std::string raw = document;
  const std::size_t normalize = raw.find(kNormalised);
  if (normalize == std::string::npos) {
    ADD_FAILURE() << "The map's document has no \"" << kNormalised << "\" to turn off.";
    return raw;
  }
  raw[normalize + kNormalised.size() - 1] = '0';
  return raw;
}

TEST_F(NeuralEngines, MapAssignsTheClosestUnitsWithTheirScores) {
  // The clusters name their units out of order, as after empty ones were removed.
  const std::string document =
      convert(zorNeuralClusterConvertV6XML, clusteringFile({{"second", 1, {}}, {"first", 0, {}}}));
  const auto second = document.find("<Cluster name=\"second\"");
  const auto first = document.find("<Cluster name=\"first\"");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(document.find("0.9", second), std::string::npos);
  EXPECT_LT(document.find("0.9", second), first);
  EXPECT_NE(document.find("modelClass=\"centerBased\""), std::string::npos);

  const Opened opened = openDocument(zorNeuralClusterApply_openL, document);
  ASSERT_EQ(opened.code, 0) << messages.pending().text();
  ZORModelAssignedCluster* out = nullptr;
  std::string record;
  zorRecordDataNum(record, "X", 2.0);  // 0.25
  ASSERT_EQ(zorNeuralClusterApply_fetch(opened.handle, record.c_str(), &out), 0);
  EXPECT_EQ(out->clusId1, 0);
  EXPECT_DOUBLE_EQ(*out->score1, 0.05 * 0.05);
  EXPECT_EQ(out->clusId2, 1);
  EXPECT_DOUBLE_EQ(*out->score2, 0.65 * 0.65);
  EXPECT_DOUBLE_EQ(*out->conf, 0.5 + 0.5 * (0.65 - 0.05));
  zorNeuralClusterApply_close(opened.handle);

  const std::string from = scratch.write("bad.res", clusteringFile({{"lost", 5, {}}}));
  EXPECT_LT(zorNeuralClusterConvertV6XML(from.c_str(), scratch.path("bad.xml").c_str()), 0);
  EXPECT_EQ(messages.pending().number, 4008);
}

// Statistics that no finite values give would score rows with no finite confidence or score.
TEST_F(NeuralEngines, RefusesModelsWhoseStatisticsAreNotFinite) {
  const std::string classifier = convert(zorNeuralClassConvertV6XML, classifierFile());
  const std::string map =
      convert(zorNeuralClusterConvertV6XML, clusteringFile({{"first", 0, {}}, {"second", 1, {}}}));
  const std::string prediction = convert(zorNeuralPredConvertV6XML, predictionFile());

  const struct {
    const char* engine;
    decltype(&zorNeuralClassApply_openL) open;
    const std::string& document;
  } engines[] = {{"classification", zorNeuralClassApply_openL, classifier},
                 {"Kohonen", zorNeuralClusterApply_openL, map},
                 {"prediction", zorNeuralPredApply_openL, prediction}};
  for (const auto& e : engines) {
    for (const auto& [attribute, value] :
         {std::pair{"minimum", "-inf"}, std::pair{"maximum", "inf"},
          std::pair{"totalValuesSum", "-inf"}, std::pair{"totalValuesSum", "nan"}}) {
      std::string document = e.document;
      const std::size_t at = document.find(std::string(" ") + attribute + "=\"");
      ASSERT_NE(at, std::string::npos) << e.engine << " " << attribute;
      const std::size_t from = at + std::strlen(attribute) + 3;
      document.replace(from, document.find('"', from) - from, value);
      const Opened opened = openDocument(e.open, document);
      EXPECT_LT(opened.code, 0) << e.engine << " " << attribute << "=" << value;
      EXPECT_EQ(opened.handle, nullptr);
      // The statement reports the last message: the reader's, which names the field, the place
      // and the value, where 4405 after it named none of them.
      EXPECT_EQ(messages.pending().number, 2262) << e.engine << " " << attribute;
      const std::string place =
          std::string(attribute) == "totalValuesSum" ? "ContStats@" : "NumericInfo@";
      EXPECT_EQ(messages.pending().tokens, (Tokens{"X", place + attribute, value}))
          << e.engine << " " << attribute;
    }
  }
}

// The line of the saved stream that begins with `word` (a buffer's name), set to `line`.
std::string withStreamLine(std::string document, const std::string& word, const std::string& line) {
  const std::size_t at = document.find("\n" + word + " ");
  EXPECT_NE(at, std::string::npos) << word;
  document.replace(at + 1, document.find('\n', at + 1) - at - 1, line);
  return document;
}

// A weight or bias that is no finite number gives every record NaN, or one class with confidence
// 1, so the network is refused with the layer and the unit, whichever road it comes by.
TEST_F(NeuralEngines, RefusesNetworksWhoseWeightsAreNotFinite) {
  const std::string classifier = convert(zorNeuralClassConvertV6XML, classifierFile());
  const std::string prediction = convert(zorNeuralPredConvertV6XML, predictionFile());

  const struct {
    decltype(&zorNeuralClassApply_openL) open;
    const std::string& document;
    const char* line;
    const char* what;
    const char* unit;
  } cases[] = {
      {zorNeuralClassApply_openL, classifier, "Wout 3 0 nan 0", "weight 0", "1"},
      {zorNeuralClassApply_openL, classifier, "Bout 3 -2 -1.5 inf", "bias", "2"},
      {zorNeuralClassApply_openL, classifier, "Wout 3 -inf 4 0", "weight 0", "0"},
      {zorNeuralPredApply_openL, prediction, "Bout 1 nan", "bias", "0"},
      {zorNeuralPredApply_openL, prediction, "Wout 1 inf", "weight 0", "0"},
  };
  for (const auto& e : cases) {
    const std::string word(e.line, std::strchr(e.line, ' '));
    const Opened opened = openDocument(e.open, withStreamLine(e.document, word, e.line));
    EXPECT_LT(opened.code, 0) << e.line;
    EXPECT_EQ(opened.handle, nullptr);
    const Message& message = messages.pending();
    ASSERT_EQ(message.number, 4016) << e.line << ": " << message.text();
    EXPECT_EQ(message.tokens[0], "1") << message.text();
    EXPECT_EQ(message.tokens[1], e.unit) << message.text();
    EXPECT_EQ(message.tokens[2], e.what) << message.text();
  }

  // An old file converts to nothing.
  const std::string from = scratch.write("nan.res", classifierFile({0, std::nan(""), 0}));
  EXPECT_LT(zorNeuralClassConvertV6XML(from.c_str(), scratch.path("nan.xml").c_str()), 0);
  EXPECT_EQ(messages.pending().number, 4016);
}

// Finite statistics whose mean lies too far from the lowest value, or too close above it, give
// the normalisation a side that overflows or a slope that does: some values of X would enter the
// network or the map as no finite number, so no engine opens such a model.
TEST_F(NeuralEngines, RefusesModelsThatNormaliseValuesToNoFiniteNumber) {
  const std::string classifier = convert(zorNeuralClassConvertV6XML, classifierFile());
  const std::string map =
      convert(zorNeuralClusterConvertV6XML, clusteringFile({{"first", 0, {}}, {"second", 1, {}}}));
  const std::string prediction = convert(zorNeuralPredConvertV6XML, predictionFile());
  const auto withX = [](std::string document, const char* minimum, const char* sum) {
    for (const auto& [attribute, value] :
         {std::pair{" minimum=\"", minimum}, std::pair{" totalValuesSum=\"", sum}}) {
      const std::size_t from = document.find(attribute) + std::strlen(attribute);
      document.replace(from, document.find('"', from) - from, value);
    }
    return document;
  };
  const struct {
    const char* engine;
    decltype(&zorNeuralClassApply_openL) open;
    const std::string& document;
  } engines[] = {{"classification", zorNeuralClassApply_openL, classifier},
                 {"Kohonen", zorNeuralClusterApply_openL, map},
                 {"prediction", zorNeuralPredApply_openL, prediction}};
  for (const auto& e : engines) {
    ASSERT_EQ(e.document.find(" minimum=\"0\""), e.document.find(" minimum=\"")) << e.engine;
    // Three values of X: a mean of 5.7e307 lies 2.3e308 above -1.7e308; one of 3.3e-311 lies
    // closer to 0 than the smallest normal double.
    for (const auto& [minimum, sum] :
         {std::pair{"-1.7e308", "1.7e308"}, std::pair{"0", "1e-310"}}) {
      const Opened opened = openDocument(e.open, withX(e.document, minimum, sum));
      EXPECT_LT(opened.code, 0) << e.engine << " " << minimum;
      EXPECT_EQ(opened.handle, nullptr);
      EXPECT_EQ(messages.pending().number, 4018) << e.engine << " " << messages.pending().text();
      EXPECT_EQ(messages.pending().tokens.at(0), "X");
    }
  }
}

// A normalised map holds each input to the range that its statistics give, so a value far beyond
// that range scores as the highest one does, with no warning.
TEST_F(NeuralEngines, NormalisedMapScoresValuesFarOutsideItAsItsHighest) {
  const std::string document =
      convert(zorNeuralClusterConvertV6XML, clusteringFile({{"first", 0, {}}, {"second", 1, {}}}));
  ASSERT_NE(document.find("NormalizeData 1"), std::string::npos);
  const Opened opened = openDocument(zorNeuralClusterApply_openL, document);
  ASSERT_EQ(opened.code, 0) << messages.pending().text();
  const auto clusterOf = [&](double x, ReturnCode code) {
    std::string record;
    zorRecordDataNum(record, "X", x);
    ZORModelAssignedCluster* out = nullptr;
    EXPECT_EQ(zorNeuralClusterApply_fetch(opened.handle, record.c_str(), &out), code) << x;
    return out->clusId1;
  };
  const auto highest = clusterOf(1e9, kDone);
  EXPECT_EQ(clusterOf(1e300, kDone), highest);
  EXPECT_EQ(clusterOf(-1e300, kDone), clusterOf(-1e9, kDone));
  zorNeuralClusterApply_close(opened.handle);
}

// Without normalisation the inputs are the raw values. Far out, the squared distances first round
// to one value for every unit and then overflow; a value beyond 2^26 times the map's extent (1
// here, with weights 0.2 and 0.9) is scored as missing, 0.5 to the map, with a warning.
TEST_F(NeuralEngines, MapWithoutNormalisationScoresValuesFarOutsideIt) {
  const std::string document = rawMapDocument(
      convert(zorNeuralClusterConvertV6XML, clusteringFile({{"first", 0, {}}, {"second", 1, {}}})));
  ASSERT_NE(document.find("NormalizeData 0"), std::string::npos);
  const Opened opened = openDocument(zorNeuralClusterApply_openL, document);
  ASSERT_EQ(opened.code, 0) << messages.pending().text();
  const double reach = std::ldexp(1.0, 26);
  const struct {
    double x;
    ReturnCode code;
    std::int32_t winner;
    double score1, score2, conf;
    int warning = 4015;
  } cases[] = {
      // Both beyond N = 1: the confidence would be 1 - 1.1 without its floor of 0.
      {2.0, kDone, 1, 1.1 * 1.1, 1.8 * 1.8, 0.0},
      {-reach, kDone, 0, (reach + 0.2) * (reach + 0.2), (reach + 0.9) * (reach + 0.9), 0.0},
      {reach, kDone, 1, (reach - 0.9) * (reach - 0.9), (reach - 0.2) * (reach - 0.2), 0.0},
      {1e100, kWarning, 0, 0.3 * 0.3, 0.4 * 0.4, 0.5 + 0.5 * (0.4 - 0.3)},
      {-1e300, kWarning, 0, 0.3 * 0.3, 0.4 * 0.4, 0.5 + 0.5 * (0.4 - 0.3)},
      // No finite number at all: the record itself holds it as missing.
      {std::numeric_limits<double>::infinity(), kWarning, 0, 0.3 * 0.3, 0.4 * 0.4,
       0.5 + 0.5 * (0.4 - 0.3), 2112},
  };
  for (const auto& c : cases) {
    std::string record;
    zorRecordDataNum(record, "X", c.x);
    ZORModelAssignedCluster* out = nullptr;
    ASSERT_EQ(zorNeuralClusterApply_fetch(opened.handle, record.c_str(), &out), c.code) << c.x;
    EXPECT_EQ(out->clusId1, c.winner) << c.x;
    EXPECT_EQ(out->clusId2, 1 - c.winner) << c.x;
    EXPECT_DOUBLE_EQ(*out->score1, c.score1) << c.x;
    EXPECT_DOUBLE_EQ(*out->score2, c.score2) << c.x;
    EXPECT_NEAR(*out->conf, c.conf, 1e-12) << c.x;
    if (c.code == kWarning) {
      EXPECT_EQ(messages.pending().number, c.warning) << c.x;
      EXPECT_EQ(messages.pending().tokens.front(), "X");
    }
  }
  zorNeuralClusterApply_close(opened.handle);
}

// The squared distances of a map over one input stay finite for weights and inputs within
// sqrt(DBL_MAX / 8) = 4.74e153 of 0. A weight that is no number, or lies farther out, is refused
// when the old file is converted, and when a document that holds it is opened.
TEST_F(NeuralEngines, RefusesMapsWhoseWeightsLeaveTheRoomOfFiniteDistances) {
  const std::string good =
      convert(zorNeuralClusterConvertV6XML, clusteringFile({{"first", 0, {}}, {"second", 1, {}}}));
  const std::size_t weights = good.find("Weights 2 ");
  ASSERT_NE(weights, std::string::npos);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double weight : {nan, inf, -inf, 1e308, -4.75e153}) {
    const std::string from = scratch.write(
        "weight.res", clusteringFile({{"first", 0, {}}, {"second", 1, {}}}, {0.2, weight}));
    EXPECT_EQ(zorNeuralClusterConvertV6XML(from.c_str(), scratch.path("weight.xml").c_str()),
              kError)
        << weight;
    EXPECT_EQ(messages.pending().number, 4019) << weight;
    EXPECT_EQ(messages.pending().tokens.at(0), "1") << weight;  // the unit
    EXPECT_EQ(messages.pending().tokens.at(1), "0") << weight;  // its input

    std::string document = good;
    const std::size_t second = document.find(' ', weights + 10) + 1;
    document.replace(second, document.find_first_of(" \n", second) - second,
                     ZORString::fromRealC(weight));
    for (const std::string& d : {document, rawMapDocument(document)}) {
      const Opened opened = openDocument(zorNeuralClusterApply_openL, d);
      EXPECT_EQ(opened.code, kError) << weight;
      EXPECT_EQ(opened.handle, nullptr);
      EXPECT_EQ(messages.pending().number, 4019) << weight;
    }
  }
}

// A map without normalisation whose weight lies at the edge of its room scores every finite input
// with finite figures: within the reach (here the room, 4.74e153) by its own distances, beyond it
// as missing (0.5 to the map).
TEST_F(NeuralEngines, MapAtTheEdgeOfItsRoomScoresEveryInputWithFiniteFigures) {
  const double far = 4.7e153;
  const std::string document =
      rawMapDocument(convert(zorNeuralClusterConvertV6XML,
                             clusteringFile({{"first", 0, {}}, {"second", 1, {}}}, {0.2, far})));
  const Opened opened = openDocument(zorNeuralClusterApply_openL, document);
  ASSERT_EQ(opened.code, 0) << messages.pending().text();
  const struct {
    double x;
    ReturnCode code;
    std::int32_t winner;
    double score1, score2;
  } cases[] = {
      {far, kDone, 1, 0.0, (far - 0.2) * (far - 0.2)},
      {-far, kDone, 0, (far + 0.2) * (far + 0.2), 4.0 * far * far},
      // Once within the reach of 2^26 times the largest weight, whose squares overflowed.
      {1e160, kWarning, 0, 0.3 * 0.3, (far - 0.5) * (far - 0.5)},
      {1e308, kWarning, 0, 0.3 * 0.3, (far - 0.5) * (far - 0.5)},
      {-1e308, kWarning, 0, 0.3 * 0.3, (far - 0.5) * (far - 0.5)},
  };
  for (const auto& c : cases) {
    std::string record;
    zorRecordDataNum(record, "X", c.x);
    ZORModelAssignedCluster* out = nullptr;
    ASSERT_EQ(zorNeuralClusterApply_fetch(opened.handle, record.c_str(), &out), c.code) << c.x;
    EXPECT_EQ(out->clusId1, c.winner) << c.x;
    EXPECT_DOUBLE_EQ(*out->score1, c.score1) << c.x;
    EXPECT_DOUBLE_EQ(*out->score2, c.score2) << c.x;
    EXPECT_TRUE(std::isfinite(*out->score2) && std::isfinite(*out->conf)) << c.x;
  }
  zorNeuralClusterApply_close(opened.handle);
}

}  // namespace
}  // namespace zor
