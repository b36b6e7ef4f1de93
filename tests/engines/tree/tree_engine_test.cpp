// Own trees through the entry points: routing, missing values, class choice, and open failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "anacore/xml/dom_document.h"
#include "engines/tree/matrix.h"
#include "engines/tree/messages.h"
#include "engines/tree/split_test.h"
#include "engines/tree/tree_classifier.h"
#include "engines/tree/tree_test_support.h"
#include "support/small_stack.h"

namespace zor::tree::test {
namespace {

using ::testing::Contains;

// The schema goes in ahead of the TreeModel and the nodes inside it, and a test may put its
// MiningSchema in either argument: riskTree passes it with the nodes, the tie test with the
// schema. Nothing is escaped, so the arguments must already be valid XML text.
std::string pmml(std::string_view application, std::string_view schema, std::string_view nodes) {
  return std::string(R"(<?xml version="1.0"?><PMML version="1.1"><Header><Application name=")") +
         std::string(application) + R"(" version="7.1"/></Header>)" + std::string(schema) +
         R"(<TreeModel modelName="risk">)" + std::string(nodes) + "</TreeModel></PMML>";
}

constexpr std::string_view kRiskSchema = R"(<DataDictionary>
  <DataField name="AGE" optype="continuous"/><DataField name="REGION" optype="categorical"/>
  <DataField name="RISK" optype="categorical"/></DataDictionary>)";
// AGE's entry comes first, so replacing the first "active" changes AGE, while the only "predicted"
// is RISK's. The refusal cases depend on this order.
constexpr std::string_view kRiskMining = R"(<MiningSchema><MiningField name="AGE"
  usageType="active"/><MiningField name="REGION" usageType="active"/><MiningField name="RISK"
  usageType="predicted"/></MiningSchema>)";

// The counts of one node, low before high. The refusal tests also call it to find a node's counts
// in the finished document, so its text must stay the same as what riskTree puts there.
std::string sd(int low, int high) {
  return R"(<ScoreDistribution value="low" recordCount=")" + std::to_string(low) +
         R"("/><ScoreDistribution value="high" recordCount=")" + std::to_string(high) + R"("/>)";
}

// AGE < 30 → high (1, 3); otherwise REGION in {N, S} → low (4, 0), else (1, 1).
std::string riskTree(std::string_view application = "Tarn Quillon Scoring") {
  // A parent's counts are the sums of its children's: (6, 4) is (1, 3) + (5, 1), and (5, 1) is (4,
  // 0) + (1, 1). The True of a second child serves as the else branch. The last leaf is tied, so
  // its own score, high, decides there.
  return pmml(application, std::string(kRiskSchema),
              std::string(kRiskMining) + R"(<Node score="low"><True/>)" + sd(6, 4) +
                  R"(<Node score="high"><Predicate field="AGE" operator="lessThan" value="30"/>)" +
                  sd(1, 3) + R"(</Node><Node score="low"><True/>)" + sd(5, 1) +
                  R"(<Node score="low"><CompoundPredicate booleanOperator="or">
        <Predicate field="REGION" operator="equal" value="N"/>
        <Predicate field="REGION" operator="equal" value="S"/></CompoundPredicate>)" +
                  sd(4, 0) + R"(</Node><Node score="high"><True/>)" + sd(1, 1) +
                  "</Node></Node></Node>");
}

// age fills the numeric part of a Value and region the text part; kNoAge names the field but fills
// neither, which makes it a missing value rather than an absent name.
Value age(double v) { return {"AGE", v, {}}; }
Value region(std::string v) { return {"REGION", {}, std::move(v)}; }
const Value kNoAge{"AGE", {}, {}};

TEST(OwnTree, RoutesByTestsAndSendsMissingValuesDownBothChildren) {
  Messages messages;
  OpenTree tree(riskTree());
  ASSERT_EQ(tree.code(), kDone);
  // With the age missing and REGION N, low gets 1 + 4 of 8 records, 0.625. With nothing known all
  // three leaves add up to (6, 4), 0.6. An unseen region is not missing: it fails the set test and
  // goes to the else leaf alone.
  const struct {
    const char* what;
    std::vector<Value> values;
    const char* label;
    double confidence;
  } cases[] = {
      {"below the threshold", {age(20), region("N")}, "high", 0.75},
      {"in the set", {age(40), region("S")}, "low", 1.0},
      {"at the threshold, in the set", {age(30), region("N")}, "low", 1.0},
      {"outside the set: a tie goes to the leaf's score", {age(40), region("E")}, "high", 0.5},
      {"unseen category", {age(40), region("W")}, "high", 0.5},
      {"trailing blanks are cut", {age(40), region("N  ")}, "low", 1.0},
      // (1, 3) + (4, 0)
      {"missing age", {kNoAge, region("N")}, "low", 0.625},
      // (1, 3) + (4, 0) + (1, 1)
      {"nothing known", {}, "low", 0.6},
      {"only unknown names", {{"OTHER", 1.0, {}}}, "low", 0.6},
  };
  for (const auto& c : cases) {
    const Score score = tree.score(record(c.values));
    EXPECT_EQ(score.code, kDone) << c.what;
    EXPECT_EQ(score.label, c.label) << c.what;
    // The comparison is exact, so the expected number is rounded through float as well: 0.6 kept
    // as a double would not match, while 0.75 and 0.625 are the same in both types.
    EXPECT_EQ(score.confidence, static_cast<double>(static_cast<float>(c.confidence))) << c.what;
  }
  // Missing values, unseen categories and unknown field names are ordinary input and raise no
  // message.
  EXPECT_TRUE(messages.numbers.empty());
}

// The scores name the classes c, b, a; the distributions list them a, b, c, as a converted result
// file lists its classes at every node.
TEST(OwnTree, TiesGoToTheScoreWhereTheWalkEndsThenToTheFirstClassListed) {
  constexpr std::string_view kSchema = R"(<DataDictionary><DataField name="X" optype="continuous"/>
    <DataField name="Y" optype="categorical"/></DataDictionary><MiningSchema>
    <MiningField name="X" usageType="active"/><MiningField name="Y" usageType="predicted"/>
    </MiningSchema>)";
  // A class without records still gets its entry, with 0, so that the order a, b, c is the same at
  // every node whatever the scores are.
  const auto counts = [](int a, int b, int c) {
    std::string text;
    for (const auto& [label, n] : {std::pair{"a", a}, {"b", b}, {"c", c}}) {
      text += std::string(R"(<ScoreDistribution value=")") + label + R"(" recordCount=")" +
              std::to_string(n) + R"("/>)";
    }
    return text;
  };
  Messages messages;
  // X = 7 fails the test and reaches the second leaf, (2, 0, 1) with score b. No record there is
  // of class b, so a, with 2 of 3, is predicted.
  OpenTree tree(pmml("Tarn Quillon Scoring", kSchema,
                     R"(<Node score="c"><True/>)" + counts(2, 2, 1) +
                         R"(<Node score="b"><Predicate field="X" operator="lessThan" value="5"/>)" +
                         counts(0, 2, 0) + R"(</Node><Node score="b"><True/>)" + counts(2, 0, 1) +
                         "</Node></Node>"));
  ASSERT_EQ(tree.code(), kDone);
  // A leaf whose score is not among its most frequent classes still predicts one of them.
  EXPECT_EQ(tree.score(record({{"X", 7.0, {}}})).label, "a");
  // Both children: (2, 2, 1). The root's score c costs more than a and b, of which a is listed
  // first; the order of the scores would have given b.
  const Score missing = tree.score(record({}));
  EXPECT_EQ(missing.label, "a");
  // The added counts give a 2 of 5 records; the division is done in float because the exact
  // comparison needs the rounding of a float.
  EXPECT_EQ(missing.confidence, static_cast<double>(2.0F / 5.0F));
}

TEST(OwnTree, ReportsAnUnreadableRecord) {
  Messages messages;
  OpenTree tree(riskTree());
  // The field element is never closed, so the record is not well-formed XML. The caller gets an
  // error code and no label, and the reason comes as a message.
  const Score score = tree.score("<field name=\"AGE\">1");
  EXPECT_EQ(score.code, kError);
  EXPECT_FALSE(score.label);
  EXPECT_THAT(messages.numbers, Contains(msg::kBadRecord));
}

TEST(OwnTree, CountsWithoutDistributionsPredictTheScoreWithoutConfidence) {
  Messages messages;
  // Three children A | (B | C) without ScoreDistribution; the middle one's score wins below.
  OpenTree tree(pmml("Tarn Quillon Scoring", kRiskSchema, std::string(kRiskMining) + R"(
    <Node score="low"><True/>
      <Node score="high"><Predicate field="AGE" operator="lessThan" value="30"/></Node>
      <Node score="low"><Predicate field="AGE" operator="lessThan" value="50"/></Node>
      <Node score="high"><True/></Node></Node>)"));
  ASSERT_EQ(tree.code(), kDone);
  // 20 passes the first test, 40 fails it and passes the second, and 60 fails both and takes the
  // True child. The children are tried in document order; otherwise 20, which is also below 50,
  // could end at low.
  EXPECT_EQ(tree.score(record({age(20)})).label, "high");
  EXPECT_EQ(tree.score(record({age(40)})).label, "low");
  EXPECT_EQ(tree.score(record({age(60)})).label, "high");
  const Score missing = tree.score(record({}));
  // A label is still predicted here, so callers must be ready for a score that has one without the
  // other.
  EXPECT_EQ(missing.confidence, std::nullopt);
  // high 1 + low 1 + high 1
  EXPECT_EQ(missing.label, "high");
}

TEST(OwnTree, RefusesDocumentsThatItCannotRead) {
  const std::string good = riskTree();
  // Only the first occurrence is replaced, so the order of the document decides what a case
  // changes. The text must occur in it: otherwise find returns npos and replace throws
  // std::out_of_range.
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // A number of 0 means that only the error code is checked. Taking out the leaf (1, 1) leaves the
  // REGION test's node with one child. The text of a high node followed by True matches that same
  // last leaf, because the other high node starts with a Predicate.
  const struct {
    const char* what;
    std::string document;
    long number;
  } cases[] = {
      {"not XML", "<PMML", 0},
      {"two predicted fields", replaced("usageType=\"active\"", "usageType=\"predicted\""),
       msg::kSecondPredictedField},
      {"no predicted field", replaced("usageType=\"predicted\"", "usageType=\"active\""),
       msg::kNoPredictedField},
      {"mining field without data field",
       replaced("MiningField name=\"AGE\"", "MiningField name=\"X\""),
       msg::kMiningFieldWithoutDataField},
      {"another optype", replaced("optype=\"continuous\"", "optype=\"cyclic\""), msg::kBadOptype},
      {"node without score", replaced("<Node score=\"high\"><True/>", "<Node><True/>"),
       msg::kNodeWithoutScore},
      {"one child node", replaced(R"(<Node score="high"><True/>)" + sd(1, 1) + "</Node>", ""),
       msg::kSingleChildNode},
      {"compound of and", replaced("booleanOperator=\"or\"", "booleanOperator=\"and\""),
       msg::kCompoundNotOr},
      {"lessOrEqual", replaced("operator=\"lessThan\"", "operator=\"lessOrEqual\""),
       msg::kBadNumericOperator},
      {"threshold not a number", replaced("value=\"30\"", "value=\"thirty\""), msg::kBadThreshold},
      {"unknown split field", replaced("field=\"AGE\"", "field=\"SIZE\""), msg::kUnknownSplitField},
      {"split on the predicted field",
       replaced("field=\"AGE\" operator=\"lessThan\"", "field=\"RISK\" operator=\"equal\""),
       msg::kSplitOnPredictedField},
      {"negative count", replaced(sd(1, 3), sd(-3, 2)), msg::kBadRecordCount},
      {"no tree", pmml("Tarn Quillon Scoring", kRiskSchema, kRiskMining), msg::kTreeNotRead},
  };
  for (const auto& c : cases) {
    // Each document gets its own Messages, so a message from one case cannot be taken for the next
    // one's. It is declared before the tree because opening the tree is what raises the messages.
    Messages messages;
    OpenTree tree(c.document);
    EXPECT_EQ(tree.code(), kError) << c.what;
    // The statement reports the last message raised, which must say what was wrong.
    if (c.number != 0) {
      // Calling back() on an empty vector is undefined, so this has to stop the test before the
      // next line does so.
      ASSERT_FALSE(messages.numbers.empty()) << c.what;
      EXPECT_EQ(messages.numbers.back(), c.number) << c.what;
    }
  }
}

// Every number of a tree document is read whole, and one outside the range of what it counts or
// measures is refused by the message of that element.
TEST(OwnTree, ReadsItsNumbersWholeAndRefusesThoseOutOfRange) {
  const std::string good = riskTree();
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Puts other texts in place of the counts (1, 3), which belong to the leaf for AGE below 30.
  const auto withCounts = [&](std::string_view low, std::string_view high) {
    return replaced(sd(1, 3), std::string(R"(<ScoreDistribution value="low" recordCount=")") +
                                  std::string(low) +
                                  R"("/><ScoreDistribution value="high" recordCount=")" +
                                  std::string(high) + R"("/>)");
  };
  // These include texts that strtod would take, such as nan, inf and 0x10, and one that starts
  // with a number but goes on, "1 2". The limit lies between 9007199254740992, which is read
  // further down, and 1e16, which is refused here.
  for (const char* count : {"nan", "inf", "-inf", "abc", "", "0x10", "99999999999999999999",
                            "1e308", "-1", "-0.5", "1 2", "1e16"}) {
    Messages messages;
    OpenTree tree(withCounts(count, "3"));
    EXPECT_EQ(tree.code(), kError) << count;
    ASSERT_FALSE(messages.numbers.empty()) << count;
    EXPECT_EQ(messages.numbers.back(), msg::kBadRecordCount) << count;
  }
  // 1e39 fits a double but is above the largest float, about 3.4e38; 1e400 is too large even for a
  // double. 30x begins with a number but is not one as a whole.
  for (const char* threshold : {"nan", "inf", "-inf", "1e39", "1e400", "30x", ""}) {
    Messages messages;
    OpenTree tree(replaced("value=\"30\"", std::string("value=\"") + threshold + "\""));
    EXPECT_EQ(tree.code(), kError) << threshold;
    ASSERT_FALSE(messages.numbers.empty()) << threshold;
    EXPECT_EQ(messages.numbers.back(), msg::kBadThreshold) << threshold;
  }
  // AGE 20 reaches the leaf whose counts are given: low / (low + high) or high / (low + high).
  const struct {
    const char* low;
    const char* high;
    const char* label;
    float confidence;
  } read[] = {
      {"1e3", "1", "low", 1000.0F / 1001.0F},
      {"1.5", "0.5", "low", 0.75},
      {" 2 ", "6", "high", 0.75},
      {"0", "9007199254740992", "high", 1.0},
  };
  // Blanks around a number are allowed, unlike blanks within it: " 2 " and 6 give high 6 / 8 =
  // 0.75. Fractions count as they are, 1.5 / 2 = 0.75, and a 0 beside a positive count is
  // accepted.
  for (const auto& c : read) {
    Messages messages;
    OpenTree tree(withCounts(c.low, c.high));
    ASSERT_EQ(tree.code(), kDone) << c.low;
    const Score score = tree.score(record({age(20)}));
    EXPECT_EQ(score.label, c.label) << c.low;
    EXPECT_EQ(score.confidence, static_cast<double>(c.confidence)) << c.low;
  }
  // The largest threshold that a float holds, written as a float's nine digits, reads as that
  // float, which is not below itself: the record goes on to the REGION split, where it is missing.
  Messages messages;
  OpenTree largest(replaced("value=\"30\"", "value=\"3.40282347e+38\""));
  ASSERT_EQ(largest.code(), kDone);
  // With REGION missing, both leaves below that split are added, (4, 0) + (1, 1) = (5, 1), so low
  // shows that the record went past the first leaf.
  EXPECT_EQ(largest.score(record({age(std::numeric_limits<float>::max())})).label, "low");
  // 3e38 is below the threshold and reaches the leaf (1, 3), which shows that the test still
  // divides records at this size.
  EXPECT_EQ(largest.score(record({age(3e38)})).label, "high");

  // A regression tree's scores are its predicted values.
  const auto regression = [](std::string_view score) {
    // The continuous predicted field makes this a regression tree. AGE has no usageType and can
    // still be split on, so leaving it out means active.
    return pmml("Tarn Quillon Scoring", R"(<DataDictionary><DataField name="AGE"
      optype="continuous"/><DataField name="INCOME" optype="continuous"/></DataDictionary>)",
                R"(<MiningSchema><MiningField name="AGE"/><MiningField name="INCOME"
      usageType="predicted"/></MiningSchema><Node score="2.5"><True/><Node score=")" +
                    std::string(score) +
                    R"("><Predicate field="AGE" operator="lessThan" value="30"/></Node>
      <Node score="4"><True/></Node></Node>)");
  };
  EXPECT_EQ(OpenTree(regression("1e3")).code(), kDone);
  // Here the score has to be a number that a float can hold, whereas in the classification trees
  // above it is just a class name such as "low".
  for (const char* score : {"nan", "-inf", "1e39", "abc"}) {
    Messages refused;
    EXPECT_EQ(OpenTree(regression(score)).code(), kError) << score;
    ASSERT_FALSE(refused.numbers.empty()) << score;
    EXPECT_EQ(refused.numbers.back(), msg::kBadPredictedValue) << score;
  }
}

// Node elements nested `depth` deep, each with a True leaf beside the next.
std::string nestedTree(int depth) {
  std::string nodes;
  for (int i = 0; i < depth - 1; ++i) nodes += R"(<Node score="low"><True/>)";
  nodes += R"(<Node score="high"><True/>)";
  // Each round closes a node and puts a low leaf beside it. For depth 3 that closes the high leaf
  // and the second node; the root is closed after the loop, so three openings meet three closings,
  // not counting the added leaves.
  for (int i = 0; i < depth - 1; ++i) nodes += R"(</Node><Node score="low"><True/></Node>)";
  nodes += "</Node>";
  // Every inner node's first child is the next inner one, so its split is that child's True.
  return pmml("other", kRiskSchema, std::string(kRiskMining) + nodes);
}

// A root whose first child's predicate is a True inside `compounds` nested "and"s.
std::string nestedPredicate(int compounds) {
  std::string predicate;
  for (int i = 0; i < compounds; ++i) predicate += R"(<CompoundPredicate booleanOperator="and">)";
  predicate += "<True/>";
  for (int i = 0; i < compounds; ++i) predicate += "</CompoundPredicate>";
  // The application is not the one named in the OwnTree documents, where a compound with "and" is
  // refused; under this name it is read.
  return pmml("other", kRiskSchema,
              std::string(kRiskMining) + R"(<Node score="low"><True/><Node score="high">)" +
                  predicate + R"(</Node><Node score="low"><True/></Node></Node>)");
}

TEST(Trees, ReadNodesNestedAnyDepthAndPredicatesUpToTheirLimit) {
  // Reading, scoring and destroying the tree all happen on the small stack, so recursion of one
  // call per level in any of them would risk running out of it at 20000 levels. A failed ASSERT
  // leaves only the lambda, and the rest of the test goes on.
  zor::test::onSmallStack([] {
    Messages messages;
    OpenTree tree(nestedTree(20000));
    ASSERT_EQ(tree.code(), kDone);
    // Every first child's predicate is True, so even an empty record goes down all levels to the
    // innermost node, the only one with score high.
    EXPECT_EQ(tree.score(record({})).label, "high");
  });
  {
    Messages messages;
    OpenTree tree(nestedPredicate(kMaxPredicateNesting));
    ASSERT_EQ(tree.code(), kDone);
    EXPECT_EQ(tree.score(record({})).label, "high");
  }
  Messages messages;
  // The limit itself is still allowed, as the block above shows; a single level more is refused.
  OpenTree tree(nestedPredicate(kMaxPredicateNesting + 1));
  EXPECT_EQ(tree.code(), kError);
  ASSERT_FALSE(messages.numbers.empty());
  EXPECT_EQ(messages.numbers.back(), msg::kNestedTooDeeply);
}

TEST(Trees, CountTheirMemoryEachInTheirOwnBudget) {
  Messages messages;
  const std::string text = riskTree();
  ZORDOMDocument document;
  ASSERT_EQ(ZORDOMDocument::parseDocument({text.data(), text.size(), 0}, nullptr, document), kDone);
  TreeClassifier first;
  TreeClassifier second;
  bool confidence = true;
  ASSERT_EQ(first.readTreeXML(document, confidence), kDone);
  ASSERT_EQ(second.readTreeXML(document, confidence), kDone);
  // 3 feature slots of 4, 5 nodes of 8 × 2 + 96, 2 child-slot arrays of 8, 2 tests of 16.
  EXPECT_EQ(first.budget().used(), 12 + 5 * 112 + 16 + 32);
  // Both read the same document, so with a shared budget the later reading would have added to the
  // earlier one's 620 bytes.
  EXPECT_EQ(second.budget().used(), first.budget().used());

  MemoryBudget budget(100, 1.2F);
  // The limit is 100 × 1.2 = 120 bytes, and reaching it exactly is allowed; the next byte throws.
  budget.add(120);
  EXPECT_THROW(budget.add(1), TreeRunAborted);
  EXPECT_THAT(messages.numbers, Contains(msg::kMemoryBudget));
  // The budget, the bytes in use and the most that the budget allows, a fifth more.
  EXPECT_EQ(ZORMsg::getInstance().pending().tokens, (Tokens{"100", "121", "120"}));
}

TEST(Trees, OpenAtOnceKeepTheirOwnClasses) {
  const std::string threeClasses = pmml(
      "Tarn Quillon Scoring", R"(<DataDictionary><DataField name="AGE" optype="continuous"/>
      <DataField name="KIND" optype="categorical"/></DataDictionary>)",
      R"(<MiningSchema><MiningField name="AGE"/><MiningField name="KIND" usageType="predicted"/>
      </MiningSchema><Node score="a"><True/>
        <Node score="b"><Predicate field="AGE" operator="lessThan" value="10"/></Node>
        <Node score="c"><True/></Node></Node>)");
  // Each thread makes its own Messages and OpenTree. A wrong label is counted in the caller's
  // variable, one per thread, so the counting needs no lock.
  const auto scoreMany = [&](const std::string& document, double value, const char* expected,
                             int& wrong) {
    Messages messages;
    OpenTree tree(document);
    for (int row = 0; row < 2000; ++row) {
      if (tree.score(record({age(value)})).label != expected) ++wrong;
    }
  };
  int wrongRisk = 0;
  int wrongKind = 0;
  // std::thread copies its arguments, so the counters need std::ref to be changed in place. 20 is
  // below 30 in the risk tree, giving high, but not below 10 in the other, giving c: classes mixed
  // up between the trees would show as wrong labels.
  std::thread risk(scoreMany, riskTree(), 20.0, "high", std::ref(wrongRisk));
  std::thread kind(scoreMany, threeClasses, 20.0, "c", std::ref(wrongKind));
  // The counters may be read only after both joins, which also keep them alive for as long as the
  // threads write to them.
  risk.join();
  kind.join();
  EXPECT_EQ(wrongRisk, 0);
  EXPECT_EQ(wrongKind, 0);
}

TEST(TreeSupport, NamesKindsComparesSetsAndGuardsTheMatrix) {
  EXPECT_EQ(Feature::typeString(Categorical), "Categorical");
  EXPECT_EQ(Feature::typeString(Regression), "Regression");
  EXPECT_EQ(Feature::typeString(7), "Unknown feature type");
  Set a, b, c;
  // a and b hold the same elements entered in opposite order; c has the same size but another
  // element, so comparing sizes alone would not pass.
  for (const int v : {1, 2}) a.insert(v);
  for (const int v : {2, 1}) b.insert(v);
  for (const int v : {1, 3}) c.insert(v);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  Messages messages;
  Matrix cost(2, 2);
  // Indexes start at 0, so row 2 is one past the end of a matrix with two rows.
  EXPECT_THROW(cost.val(2, 0), TreeRunAborted);
  EXPECT_THROW(cost.val(0, -1), TreeRunAborted);
  EXPECT_THAT(messages.numbers, Contains(msg::kMatrixIndex));
}

}  // namespace
}  // namespace zor::tree::test
