/*
 * Loads small regression documents through the XML device and checks the model, the quality
 * figures and the messages that come out. Most tests build a Load, whose constructor does the
 * whole load under a message service of its own, and then only inspect the result. Accepted
 * documents are judged by the device's getters, refused ones by the return code, the number of the
 * last message and its tokens. The last test goes around Load: it parses a data dictionary itself
 * and calls the static significance lookup directly.
 */
#include "engines/regression/regression_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anacore/messages/message_service.h"
#include "anacore/xml/dom_document.h"
#include "engines/regression/regression_documents.h"

namespace zor::test {
namespace {

// A load with its messages.
struct Load {
  // The callback captures this, so a Load has to stay where it was built; a copy's callback would
  // still write to the first object's messages. The text and the scope last only as long as the
  // constructor, so whatever the tests read afterwards comes from the device.
  explicit Load(std::string_view document) {
    // Has to be set before the load, or messages raised while reading would not reach the vector.
    service.onMessage = [this](const Message& m) { messages.push_back(m); };
    ZORMsg::Scope scope(service);
    ImageText text(document);
    code = device.loadXML(&text.data, &text.context);
  }
  // Keeps the order in which the messages were raised and drops severity and tokens, so a warning
  // and an error with one number look alike here.
  std::vector<long> numbers() const {
    std::vector<long> found;
    for (const Message& m : messages) found.push_back(m.number);
    return found;
  }

  ZORMsg service;
  std::vector<Message> messages;
  ZORStatXMLDevice device;
  ReturnCode code = kDone;
};

// Two sibling blocks, so that a test can cut the text before the second and keep a whole first
// one. The figures agree with each other: 2 + 10 = 12 degrees of freedom, 10 + 12.5 = 22.5 for the
// sums of squares, 12.5 / 10 = 1.25, and 5 / 1.25 = 4 for the F value.
constexpr std::string_view kVisualizer = R"(<X-additionalVisualizerInformation
      x-standardError="1.25" x-confidenceLevel="0.95" x-durbinWatsonProbability="0.5"
      x-durbinWatsonLag="2">
    <X-anovaTable>
      <X-regression x-degreeOfFreedom="2" x-sumOfSquares="10" x-meanSquares="5" x-fValue="4"
                    x-fProbability="0.01"/>
      <X-residual x-degreeOfFreedom="10" x-sumOfSquares="12.5" x-meanSquares="1.25"/>
      <X-total x-degreeOfFreedom="12" x-sumOfSquares="22.5"/>
    </X-anovaTable>
  </X-additionalVisualizerInformation>
  <X-fittingTable><X-StatTable x-numberOfRows="1" x-numberOfColumns="2">
    <X-TH><X-THD>observed</X-THD><X-THD>predicted</X-THD></X-TH>
    <X-TR><X-TRD>3</X-TRD><X-TRD>2.5</X-TRD></X-TR>
  </X-StatTable></X-fittingTable>)";

TEST(RegressionDocument, ReadsModelAndQuality) {
  const Load load(
      regressionDocument(R"(<DataField name="A" x-significance="0.8"/><DataField name="C"/>)",
                         R"(<CategoricalPredictor name="C" value="x" coefficient="1"/>
         <NumericPredictor name="A" exponent="1" coefficient="2"/>
         <NumericPredictor name="B" exponent="200" coefficient="5"/>)",
                         "1.5",
                         R"(<Extension><X-modelQuality x-rSquared="0.5"/>)" +
                             std::string(kVisualizer) + "</Extension>"));
  // An ASSERT, because the lines below dereference pointers from the device without testing them
  // for null.
  ASSERT_EQ(load.code, kDone);
  // The exponent beyond what a predictor holds is dropped, coefficient and mean each with a
  // message, and reading goes on.
  EXPECT_EQ(load.numbers(), (std::vector<long>{7505, 7505}));
  const ZORStatRegressionModel& model = *load.device.getLinRegTable();
  EXPECT_EQ(load.device.getModelName(), "worked");
  EXPECT_EQ(model.getTargetVariableName(), "Y");
  EXPECT_EQ(model.getIntercept(), 1.5);
  // Numeric names first, as they first appear, then the categorical ones.
  EXPECT_EQ(model.getPredName(0), "A");
  EXPECT_EQ(model.getPredName(1), "B");
  EXPECT_EQ(model.getPredName(2), "C");
  // B lost its only term to the exponent 200, yet it keeps its place between A and C, and the
  // degree below still counts that exponent.
  EXPECT_EQ(model.getNumberOfPredictorTerms(1), 0);
  EXPECT_EQ(model.getPolynomDegree(), 200);
  EXPECT_DOUBLE_EQ(model.getPredSignificance(0), 0.8);
  EXPECT_EQ(model.getPredSignificance(2), 1.0);  // A DataField without x-significance.

  EXPECT_EQ(load.device.getRSquared(), 0.5);
  // X-modelQuality carries x-rSquared alone; the absent figure stays empty and does not fail the
  // load.
  EXPECT_EQ(load.device.getAdjustedRSquared(), std::nullopt);
  EXPECT_EQ(load.device.getStandardError(), 1.25);
  EXPECT_EQ(load.device.getConfidenceLevel(), 0.95);
  EXPECT_EQ(load.device.getDurbinWatsonProbability(), 0.5);
  EXPECT_EQ(load.device.getDurbinWatsonLag(), 2);
  double cells[5] = {};
  // The second value is the residual's sum of squares, 12.5 in the document.
  load.device.getLinRegANOVA()->getResidual(cells[0], cells[1], cells[2]);
  EXPECT_EQ(cells[1], 12.5);
  const ZORStatTable& fitting = *load.device.getModelFittingTable();
  EXPECT_EQ(fitting.getColumnHeading(1), "predicted");
  EXPECT_EQ(fitting.getString(0, 1), "2.5");
}

TEST(RegressionDocument, RefusesDocumentsThatLackWhatItNeeds) {
  const std::string predictor = R"(<NumericPredictor name="A" exponent="1" coefficient="2"/>)";
  // Handed over without an Extension around it, and still read. It lacks the ANOVA table as well,
  // but the message expected last is the one about the lag.
  const std::string visualizerWithoutLag = R"(<X-additionalVisualizerInformation
      x-standardError="1" x-confidenceLevel="1" x-durbinWatsonProbability="1"/>)";
  const struct {
    const char* what;
    std::string document;
    // The token of the last message: the element or attribute that was not found, or, for the two
    // tables, the element that has to be unique.
    const char* missing;
  } cases[] = {
      {"two tables", regressionDocument("", predictor, "1", R"(<RegressionTable intercept="2"/>)"),
       "RegressionTable"},
      {"no data dictionary",
       R"(<PMML><RegressionModel targetVariableName="Y"><RegressionTable intercept="1"/>
          </RegressionModel></PMML>)",
       "DataDictionary"},
      {"no intercept",
       R"(<PMML><DataDictionary/><RegressionModel targetVariableName="Y"><RegressionTable/>
          </RegressionModel></PMML>)",
       "intercept"},
      {"no exponent", regressionDocument("", R"(<NumericPredictor name="A" coefficient="2"/>)"),
       "exponent"},
      {"no category", regressionDocument("", R"(<CategoricalPredictor name="A" coefficient="2"/>)"),
       "value"},
      {"no lag", regressionDocument("", predictor, "1", visualizerWithoutLag), "x-durbinWatsonLag"},
      {"no fitting table",
       regressionDocument("", predictor, "1",
                          std::string(kVisualizer.substr(0, kVisualizer.find("<X-fittingTable")))),
       "X-fittingTable"},
  };
  for (const auto& c : cases) {
    const Load load(c.document);
    EXPECT_EQ(load.code, kError) << c.what;
    // Guards the calls of back() below, which are undefined on an empty vector.
    ASSERT_FALSE(load.messages.empty()) << c.what;
    // The last message is compared, not the first, because warnings may come before the error. A
    // warning can carry 7500 too, so the return code and the token are needed to tell that the
    // right thing was refused.
    EXPECT_EQ(load.messages.back().number, 7500) << c.what;
    EXPECT_EQ(load.messages.back().tokens, Tokens{c.missing}) << c.what;
  }
}

// A record without the predictor scores its mean, which would then be no number.
TEST(RegressionDocument, RefusesAMeanThatIsNoFiniteNumber) {
  for (const char* mean : {"nan", "inf", "-inf"}) {
    const Load load(regressionDocument(
        "", std::string(R"(<NumericPredictor name="A" exponent="1" coefficient="2" mean=")") +
                mean + "\"/>"));
    EXPECT_EQ(load.code, kError) << mean;
    ASSERT_FALSE(load.messages.empty()) << mean;
    EXPECT_EQ(load.messages.back().number, 7520) << mean;
    EXPECT_EQ(load.messages.back().tokens, (Tokens{"A", mean}));
  }
  // Size alone is no reason to refuse: 1e300 is finite, and so is its product with the
  // coefficient, 2e300.
  EXPECT_EQ(
      Load(regressionDocument(
               "", R"(<NumericPredictor name="A" exponent="1" coefficient="2" mean="1e300"/>)"))
          .code,
      kDone);
}

// So are a coefficient and an intercept, which every record's score depends on.
TEST(RegressionDocument, RefusesCoefficientsAndInterceptsThatAreNoFiniteNumbers) {
  const struct {
    std::string predictors;
    const char* intercept;
    // The owner of the value, the attribute and its text as written. The intercept belongs to no
    // predictor, so a fixed phrase takes the name's place.
    Tokens tokens;
  } cases[] = {
      {R"(<NumericPredictor name="A" exponent="1" coefficient="nan" mean="1"/>)",
       "1.5",
       {"A", "coefficient", "nan"}},
      {R"(<CategoricalPredictor name="B" value="x" coefficient="-inf"/>)",
       "1.5",
       {"B", "coefficient", "-inf"}},
      {"", "inf", {"the regression table", "intercept", "inf"}},
  };
  for (const auto& c : cases) {
    const Load load(regressionDocument("", c.predictors, c.intercept));
    EXPECT_EQ(load.code, kError) << c.predictors << c.intercept;
    ASSERT_FALSE(load.messages.empty()) << c.predictors << c.intercept;
    EXPECT_EQ(load.messages.back().number, 7521);
    EXPECT_EQ(load.messages.back().tokens, c.tokens);
  }
}

// With two blocks of a kind neither counts: R squared is empty, not 0.5 or 0.6. The empty
// visualizer blocks also show that repeated ones are not read, since a single block without its
// lag fails the load.
TEST(RegressionDocument, IgnoresRepeatedQualityBlocks) {
  const Load load(
      regressionDocument("", "", "1",
                         R"(<X-modelQuality x-rSquared="0.5"/><X-modelQuality x-rSquared="0.6"/>
         <X-additionalVisualizerInformation/><X-additionalVisualizerInformation/>)"));
  EXPECT_EQ(load.code, kDone);
  EXPECT_EQ(load.device.getRSquared(), std::nullopt);
  EXPECT_EQ(load.device.getLinRegANOVA(), nullptr);
}

TEST(RegressionDocument, LooksUpSignificanceInTheFirstDataFieldOfTheName) {
  ZORMsg service;
  ZORMsg::Scope scope(service);
  const std::string document = R"(<PMML><DataDictionary>
        <DataField name="A" x-significance="0.25"/><DataField name="A" x-significance="0.5"/>
        <DataField optype="continuous"/><DataField name="B" x-significance="0.75"/>
      </DataDictionary></PMML>)";
  ZORDOMDocument parsed;
  ASSERT_EQ(ZORDOMDocument::parseDocument({document.data(), document.size(), 0}, nullptr, parsed),
            kDone);
  const DOM_Node dictionary = parsed.getUniqueElementByTagName("DataDictionary");
  EXPECT_EQ(ZORStatXMLDevice::getPredictorSignificanceFromXMLFile("A", dictionary), 0.25);
  // A hit raises nothing, so the 7500 checked below must come from the search for B.
  EXPECT_EQ(service.pending().number, 0);
  // The DataField without a name stops the search before B.
  EXPECT_EQ(ZORStatXMLDevice::getPredictorSignificanceFromXMLFile("B", dictionary), 1.0);
  EXPECT_EQ(service.pending().number, 7500);
  EXPECT_EQ(service.pending().severity, kWarning);
  EXPECT_EQ(service.pending().tokens, Tokens{"name"});
  // PMML holds the DataFields only as grandchildren. The lookup does not find A there and gives
  // 1.0, not 0.25, so it has to be handed the dictionary node itself.
  const DOM_Node empty = parsed.getUniqueElementByTagName("PMML");
  EXPECT_EQ(ZORStatXMLDevice::getPredictorSignificanceFromXMLFile("A", empty), 1.0);
  EXPECT_EQ(service.pending().tokens, Tokens{"DataField"});
}

}  // namespace
}  // namespace zor::test
