// Trees of other producers: compiled predicates with three-valued logic, long child lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engines/tree/messages.h"
#include "engines/tree/tree_test_support.h"

namespace zor::tree::test {
namespace {

using ::testing::ElementsAre;

// Puts the pieces into a complete PMML document. The node text goes in unchanged, so each test
// decides itself which predicates and counts the tree has.
std::string foreign(std::string_view dataFields, std::string_view miningFields,
                    std::string_view nodes) {
  return std::string(R"(<?xml version="1.0"?><PMML version="1.1"><Header>
    <Application name="another producer" version="1"/></Header><DataDictionary>)") +
         std::string(dataFields) + "</DataDictionary><TreeModel><MiningSchema>" +
         std::string(miningFields) + "</MiningSchema>" + std::string(nodes) + "</TreeModel></PMML>";
}

constexpr std::string_view kFields = R"(<DataField name="X" optype="continuous"/>
  <DataField name="C" optype="categorical"/><DataField name="Y" optype="categorical"/>)";
// X and C are inputs for predicates, while Y is what the tree predicts; a predicate on Y cannot be
// evaluated.
constexpr std::string_view kMining = R"(<MiningField name="X" usageType="active"/>
  <MiningField name="C" usageType="active"/><MiningField name="Y" usageType="predicted"/>)";

// The root counts yes 2, no 7: a record stops there when the split is unknown.
std::string splitTree(std::string_view predicate) {
  // The first child holds yes 2, no 0 behind the predicate, the second yes 0, no 7 behind True. So
  // the score tells the outcomes apart: true gives yes with confidence 1, false gives no with
  // confidence 1, and unknown stays at the root with 7 of 9.
  return foreign(
      kFields, kMining,
      std::string(R"(<Node score="no"><True/><ScoreDistribution value="yes" recordCount="2"/>
    <ScoreDistribution value="no" recordCount="7"/><Node score="yes">)") +
          std::string(predicate) + R"(<ScoreDistribution value="yes" recordCount="2"/>
    <ScoreDistribution value="no" recordCount="0"/></Node><Node score="no"><True/>
    <ScoreDistribution value="yes" recordCount="0"/><ScoreDistribution value="no"
    recordCount="7"/></Node></Node>)");
}

// The outcome of a split for a record with X = 0.1, C = "red" and nothing else.
const char* outcome(std::string_view predicate) {
  // Declared before the tree so that it can collect messages from opening as well as from scoring.
  Messages messages;
  OpenTree tree(splitTree(predicate));
  if (tree.code() != kDone) return "not opened";
  // An entry holds the name, the number and the text; {} stands for the one that is absent.
  const Score score = tree.score(record({{"X", 0.1, {}}, {"C", {}, "red"}}));
  if (score.code != kDone) return "error";
  // Confidence is checked before the label, because the root and the second child both answer no.
  // The exact comparison works since a pure leaf gives 2/2 or 7/7.
  if (score.confidence != 1.0) return "unknown";
  return *score.label == "yes" ? "true" : "false";
}

std::string compound(std::string_view combine, std::string_view children) {
  return std::string(R"(<CompoundPredicate booleanOperator=")") + std::string(combine) + "\">" +
         std::string(children) + "</CompoundPredicate>";
}

constexpr std::string_view T = "<True/>";
constexpr std::string_view F = "<False/>";
// False for the red record.
constexpr std::string_view kBlue = R"(<Predicate field="C" operator="equal" value="blue"/>)";

TEST(ForeignTree, EvaluatesPredicatesWithThreeValues) {
  // The results for 0.1 are those of a record value in single precision against a constant in
  // double: 0.1F is about 0.1000000015, so it is greater than 0.1 and not equal to it.
  const struct {
    std::string predicate;
    // Without children, "or" is false and "and" is true. "xor" goes by parity, so two trues and a
    // false give false. An operator that is not known gives true for a false and a true child, as
    // "or" does.
    const char* expected;
  } cases[] = {
      {R"(<Predicate field="X" operator="lessOrEqual" value="0.1"/>)", "false"},
      {R"(<Predicate field="X" operator="greaterThan" value="0.1"/>)", "true"},
      {R"(<Predicate field="X" operator="equal" value="0.1"/>)", "false"},
      {R"(<Predicate field="X" operator="notEqual" value="0.1"/>)", "true"},
      {R"(<Predicate field="X" operator="lessThan" value="1e300"/>)", "true"},
      {R"(<Predicate field="C" operator="equal" value="red"/>)", "true"},
      {R"(<Predicate field="C" operator="notEqual" value="red"/>)", "false"},
      {std::string(kBlue), "false"},
      {R"(<Predicate field="C" operator="notEqual" value="blue"/>)", "true"},
      {std::string(T), "true"},
      {std::string(F), "false"},
      {compound("or", std::string(T) + std::string(F)), "true"},
      {compound("or", std::string(F) + std::string(kBlue)), "false"},
      {compound("and", std::string(T) + std::string(T)), "true"},
      {compound("xor", std::string(T) + std::string(T) + std::string(F)), "false"},
      {compound("xor", std::string(T) + std::string(F)), "true"},
      {compound("or", ""), "false"},
      {compound("and", ""), "true"},
      {compound("unheard-of", std::string(F) + std::string(T)), "true"},
      {compound("or", compound("and", std::string(T) + std::string(T)) + std::string(F)), "true"},
      {compound("and", std::string(T) + "<Extension/>"), "false"},
  };
  for (const auto& c : cases) EXPECT_STREQ(outcome(c.predicate), c.expected) << c.predicate;
}

TEST(ForeignTree, StopsWhereAPredicateIsUnknown) {
  // Y is the predicted field; a predicate on the missing field X is unknown.
  const std::string missing = R"(<Predicate field="X" operator="lessThan" value="5"/>)";
  // A true operand settles "or" and a false one settles "and", whatever the unknown one might be;
  // "xor" stays unknown. "cascade" takes the first child with a known result, so unknown, false,
  // true gives false. It is unknown when no child has a known result or there are no children.
  const struct {
    std::string predicate;
    const char* expected;
  } cases[] = {
      {missing, "unknown"},
      {compound("or", missing + std::string(F)), "unknown"},
      {compound("or", missing + std::string(T)), "true"},
      {compound("and", missing + std::string(F)), "false"},
      {compound("and", std::string(T) + missing), "unknown"},
      {compound("xor", std::string(T) + missing), "unknown"},
      {compound("cascade", missing + std::string(F) + std::string(T)), "false"},
      {compound("cascade", missing + std::string(T)), "true"},
      {compound("cascade", missing), "unknown"},
      {compound("cascade", ""), "unknown"},
  };
  for (const auto& c : cases) {
    Messages messages;
    OpenTree tree(splitTree(c.predicate));
    ASSERT_EQ(tree.code(), kDone) << c.predicate;
    const Score score = tree.score(record({{"C", {}, "red"}}));
    const char* seen = score.confidence != 1.0 ? "unknown"
                       : *score.label == "yes" ? "true"
                                               : "false";
    EXPECT_STREQ(seen, c.expected) << c.predicate;
    if (std::string_view(c.expected) == "unknown") {
      // The root's counts: no 7 of 9.
      EXPECT_EQ(score.label, "no");
      // The quotient is formed in float and then widened. 7.0 / 9.0 in double is another value and
      // would fail the exact comparison.
      EXPECT_EQ(score.confidence, static_cast<double>(7.0F / 9.0F));
    }
  }
}

TEST(ForeignTree, MissingAndUnseenCategories) {
  Messages messages;
  OpenTree equal(splitTree(R"(<Predicate field="C" operator="equal" value="red"/>)"));
  OpenTree notEqual(splitTree(R"(<Predicate field="C" operator="notEqual" value="red"/>)"));
  // green occurs nowhere in the trees, but it is a value: equal to red is false and not equal is
  // true. An absent value makes the predicate unknown, and the record stops at the root.
  const Score unseenEqual = equal.score(record({{"C", {}, "green"}}));
  const Score unseenNotEqual = notEqual.score(record({{"C", {}, "green"}}));
  const Score missing = equal.score(record({{"C", {}, {}}}));
  EXPECT_EQ(unseenEqual.label, "no");
  EXPECT_EQ(unseenEqual.confidence, 1.0);
  EXPECT_EQ(unseenNotEqual.label, "yes");
  EXPECT_EQ(missing.confidence, static_cast<double>(7.0F / 9.0F));
}

TEST(ForeignTree, RaisesTheMessagesOfPredicatesThatCannotBeEvaluated) {
  // A bad constant raises two messages, first for the value and then for the predicate, whereas a
  // bad operator raises one. nan and -inf are refused like five, although common number parsers
  // accept them.
  const struct {
    std::string predicate;
    std::vector<long> numbers;
  } cases[] = {
      {R"(<Predicate field="X" operator="lessThan" value="five"/>)",
       {msg::kPredicateValueNotNumber, msg::kPredicateNotEvaluated}},
      {R"(<Predicate field="X" operator="lessThan" value="nan"/>)",
       {msg::kPredicateValueNotNumber, msg::kPredicateNotEvaluated}},
      {R"(<Predicate field="X" operator="greaterThan" value="-inf"/>)",
       {msg::kPredicateValueNotNumber, msg::kPredicateNotEvaluated}},
      {R"(<Predicate field="X" operator="in" value="5"/>)", {msg::kBadNumericOperator}},
      {R"(<Predicate field="C" operator="lessThan" value="red"/>)", {msg::kBadCategoryOperator}},
      {R"(<Predicate field="Y" operator="equal" value="yes"/>)", {msg::kPredicateNotEvaluated}},
  };
  for (const auto& c : cases) {
    Messages messages;
    OpenTree tree(splitTree(c.predicate));
    // These predicates do not keep the tree from opening; the failure comes with the row that
    // reaches them.
    ASSERT_EQ(tree.code(), kDone) << c.predicate;
    const Score score = tree.score(record({{"X", 1.0, {}}, {"C", {}, "red"}}));
    // The predicate counts as true, and the row fails with its message.
    EXPECT_EQ(score.label, "yes") << c.predicate;
    EXPECT_EQ(score.code, kError) << c.predicate;
    EXPECT_EQ(messages.numbers, c.numbers) << c.predicate;
  }
  Messages messages;
  // A field that the schema lacks is found earlier, on opening, so there is no row to score.
  OpenTree tree(splitTree(R"(<Predicate field="Z" operator="equal" value="1"/>)"));
  EXPECT_EQ(tree.code(), kError);
  EXPECT_THAT(messages.numbers, ElementsAre(msg::kPredicateFieldNotInSchema));
}

TEST(ForeignTree, ScoresANodeWithTenThousandChildren) {
  // If a child list is nested as (b | (c | d)), the form the next test describes, ten thousand
  // children go almost ten thousand levels deep, and code that calls itself once per child would
  // need a stack of that depth.
  constexpr int kChildren = 10000;
  std::string nodes = R"(<Node score="k0"><True/>)";
  for (int i = 0; i < kChildren; ++i) {
    nodes += "<Node score=\"k" + std::to_string(i % 7) + "\"><Predicate field=\"X\" " +
             "operator=\"equal\" value=\"" + std::to_string(i) + "\"/></Node>";
  }
  nodes += "</Node>";
  Messages messages;
  OpenTree tree(foreign(kFields, kMining, nodes));
  ASSERT_EQ(tree.code(), kDone);
  // 9998 belongs to the last child but one, so the predicates before it all have to be false; 9998
  // % 7 = 2 gives k2.
  EXPECT_EQ(tree.score(record({{"X", 9998.0, {}}})).label, "k2");
  EXPECT_EQ(tree.score(record({{"X", 4.0, {}}})).label, "k4");
  // The last child's predicate is never read: 9999 is k3.
  EXPECT_EQ(tree.score(record({{"X", -1.0, {}}})).label, "k3");
}

TEST(ForeignTree, AChildListWithoutCountsPredictsItsScoreWhereItStops) {
  // The second child's list (b | (c | d)) stops at its "dummy" node when V is missing. Its counts
  // are b's less those of its first child, also b: nothing, so it predicts its own score, b.
  const std::string fields = R"(<DataField name="U" optype="continuous"/>
    <DataField name="V" optype="continuous"/><DataField name="Y" optype="categorical"/>)";
  const std::string mining = R"(<MiningField name="U"/><MiningField name="V"/>
    <MiningField name="Y" usageType="predicted"/>)";
  // No node has counts, so the place where a record stops must show in the label. U = 5 fails both
  // tests on U and leads to the inner list, where V decides: missing stops with b, 0 gives c, 2
  // gives d.
  const std::string nodes = R"(<Node score="a"><True/>
    <Node score="a"><Predicate field="U" operator="lessThan" value="0"/></Node>
    <Node score="b"><True/>
      <Node score="b"><Predicate field="U" operator="lessThan" value="1"/></Node>
      <Node score="c"><Predicate field="V" operator="lessThan" value="1"/></Node>
      <Node score="d"><True/></Node></Node></Node>)";
  Messages messages;
  OpenTree tree(foreign(fields, mining, nodes));
  ASSERT_EQ(tree.code(), kDone);
  EXPECT_EQ(tree.score(record({{"U", 5.0, {}}})).label, "b");
  EXPECT_EQ(tree.score(record({{"U", 5.0, {}}, {"V", 0.0, {}}})).label, "c");
  EXPECT_EQ(tree.score(record({{"U", 5.0, {}}, {"V", 2.0, {}}})).label, "d");
}

// A first child that holds more records of a class than its node leaves the children after it
// fewer than none. Where a record stops among those children, with V missing, it must get a class
// and a confidence that the counts left over allow: no with 7 of 7, not 7 of 7 - 3.
TEST(ForeignTree, AChildListLeftWithFewerThanNoRecordsOfAClassCountsNone) {
  const std::string fields = R"(<DataField name="U" optype="continuous"/>
    <DataField name="V" optype="continuous"/><DataField name="Y" optype="categorical"/>)";
  const std::string mining = R"(<MiningField name="U"/><MiningField name="V"/>
    <MiningField name="Y" usageType="predicted"/>)";
  const std::string nodes = R"(<Node score="no"><True/>
    <ScoreDistribution value="yes" recordCount="2"/><ScoreDistribution value="no" recordCount="7"/>
    <Node score="yes"><Predicate field="U" operator="lessThan" value="0"/>
      <ScoreDistribution value="yes" recordCount="5"/><ScoreDistribution value="no" recordCount="0"/>
    </Node>
    <Node score="no"><Predicate field="V" operator="lessThan" value="1"/>
      <ScoreDistribution value="yes" recordCount="0"/><ScoreDistribution value="no" recordCount="3"/>
    </Node>
    <Node score="no"><True/>
      <ScoreDistribution value="yes" recordCount="0"/><ScoreDistribution value="no" recordCount="4"/>
    </Node></Node>)";
  Messages messages;
  OpenTree tree(foreign(fields, mining, nodes));
  ASSERT_EQ(tree.code(), kDone);
  // The first child takes yes 5, no 0 from the root's yes 2, no 7. That leaves yes -3, held at 0,
  // and no 7, so the confidence is 7/7 = 1. With -3 in the total it would be 7/4.
  const Score score = tree.score(record({{"U", 5.0, {}}}));
  EXPECT_EQ(score.code, kDone);
  EXPECT_EQ(score.label, "no");
  EXPECT_EQ(score.confidence, 1.0);
  // With V present nothing stops early: 0 is below 1, and the second child answers no.
  EXPECT_EQ(tree.score(record({{"U", 5.0, {}}, {"V", 0.0, {}}})).label, "no");
}

}  // namespace
}  // namespace zor::tree::test
