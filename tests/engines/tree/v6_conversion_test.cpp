// Version-6 tree files converted to PMML and then scored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "anacore/messages/messages.h"
#include "anacore/text/numbers.h"
#include "anacore/xml/dom_document.h"
#include "engines/tree/messages.h"
#include "engines/tree/tree_test_support.h"
#include "support/scratch_directory.h"
#include "support/small_stack.h"

namespace zor::tree::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kHeader = R"(
ZORSLIQLABEL___  pruned.tree
Command Line: sliq -par run.par XXXXXXXX
Program Version: March 1, 1998
Output File Version: 2.0

mode 0
)";

// AGE < 30.5 → high (1, 3); otherwise REGION in {N, S} → low (4, 0), else (1, 1).
constexpr std::string_view kTree = R"(classes 2 features 3
AGE
0 60 18 35.5
REGION
1 3
N
S
E
RISK
2 2
low
high

low
points 10 error 4 distribution 6 4  children 2 test
AGE
 < 30.5
high
points 4 error 1 distribution 1 3  children 0 
low
points 6 error 1 distribution 5 1  children 2 test
REGION
 in 2
N
S
low
points 4 error 0 distribution 4 0  children 0 
high
points 2 error 1 distribution 1 1  children 0 
)";

// The model's name is the line after the marker. The part is optional: without it the conversion
// succeeds and writes none as the modelName.
constexpr std::string_view kName = "ZOR-CLASSIFICATION-RESULTS\nriskModel\n";

// Holds what one conversion left behind, so that tests can look at it after the scratch directory
// and the message collector of convert() are gone.
struct Conversion {
  ReturnCode code;
  std::string document;
  std::vector<long> numbers;
};

Conversion convert(std::string_view file) {
  ::zor::test::ScratchDirectory directory;
  Messages messages;
  const std::string in = directory.write("tree.v6", file);
  const std::string out = directory.path("tree.xml");
  const ReturnCode code = zorTreeClassConvertV6XML(in.c_str(), out.c_str());
  return {code, code >= 0 || !directory.list().empty() ? directory.read("tree.xml") : "",
          messages.numbers};
}

std::string file(std::string_view tree) {
  return std::string(kHeader) + std::string(tree) + std::string(kName);
}

// Changes the first occurrence only, in its own copy of the text. When from does not occur, find
// gives npos and replace throws std::out_of_range, so a pattern that no longer fits the sample
// fails the test instead of leaving the file unchanged.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(V6Conversion, WritesAnOwnTreeThatScoresAsTheOldOne) {
  const Conversion conversion = convert(file(kTree));
  ASSERT_EQ(conversion.code, kDone);
  EXPECT_THAT(conversion.document, HasSubstr(R"(name="Tarn Quillon Scoring")"));
  EXPECT_THAT(conversion.document, HasSubstr(R"(modelName="riskModel")"));
  EXPECT_THAT(conversion.document,
              HasSubstr(R"(<Predicate field="AGE" operator="lessThan" value="30.5"/>)"));
  EXPECT_THAT(conversion.document, HasSubstr(R"(<CompoundPredicate booleanOperator="or">)"));

  Messages messages;
  OpenTree tree(conversion.document);
  ASSERT_EQ(tree.code(), kDone);
  // The confidence is the winning class's share of the counts reached. AGE 20 ends in the leaf (1,
  // 3), so 3 / 4 = 0.75; with no values the three leaves add up to (6, 4), so 6 / 10 = 0.6.
  const struct {
    std::vector<Value> values;
    const char* label;
    double confidence;
  } cases[] = {
      {{{"AGE", 20.0, {}}}, "high", 0.75},
      {{{"AGE", 40.0, {}}, {"REGION", {}, "S"}}, "low", 1.0},
      // A tie goes to the leaf's score.
      {{{"AGE", 40.0, {}}, {"REGION", {}, "E"}}, "high", 0.5},
      // Both sides of both splits: (1, 3) + (4, 0) + (1, 1).
      {{}, "low", 0.6},
  };
  for (const auto& c : cases) {
    const Score score = tree.score(record(c.values));
    EXPECT_EQ(score.label, c.label);
    // The comparison is exact, so the expected value is first rounded to a float. 0.75, 0.5 and
    // 1.0 come through unchanged, but 0.6 as a double differs from 0.6 as a float.
    EXPECT_EQ(score.confidence, static_cast<double>(static_cast<float>(c.confidence)));
  }
}

TEST(V6Conversion, ReadsLinesEndedByCarriageReturnsAsTheirLines) {
  std::string crlf;
  for (const char c : file(kTree)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Conversion conversion = convert(crlf);
  ASSERT_EQ(conversion.code, kDone);
  // Comparing whole documents also catches a carriage return left at the end of a label or
  // category, which need not make the conversion fail.
  EXPECT_EQ(conversion.document, convert(file(kTree)).document);
}

// A chain as deep as training grows trees on alternating classes: split k tests AGE < k + 0.5
// and has the leaf low (1, 0) on its side where the test holds; the last split's other side is
// the leaf high (0, 1).
TEST(V6Conversion, ConvertsAndScoresADeepChainOnASmallStack) {
  constexpr int kLevels = 20000;
  std::string tree(kTree.substr(0, kTree.find("\n\n") + 2));
  for (int k = 0; k < kLevels; ++k) {
    // Nodes are written parent first, then the leaf where the test holds, then the next split as
    // second child. The counts cover the rest of the chain: split 0 has 20001 points, 20000 low
    // and 1 high; the last split has 2 points, 1 and 1.
    tree += "low\npoints " + std::to_string(kLevels - k + 1) + " error 1 distribution " +
            std::to_string(kLevels - k) + " 1  children 2 test\nAGE\n < " + std::to_string(k) +
            ".5\nlow\npoints 1 error 0 distribution 1 0  children 0 \n";
  }
  tree += "high\npoints 1 error 0 distribution 0 1  children 0 \n";
  const std::string text = file(tree);
  ::zor::test::onSmallStack([&] {
    // Conversion, opening, scoring and the destruction of the tree happen inside the lambda, so a
    // recursion with a frame for each level would run out of stack here.
    const Conversion conversion = convert(text);
    ASSERT_EQ(conversion.code, kDone);
    Messages messages;
    OpenTree opened(conversion.document);
    ASSERT_EQ(opened.code(), kDone);
    // AGE 100 fails splits 0 to 99 and passes split 100, as 100 < 100.5, so it ends in a low leaf.
    // 1e9 fails all 20000 splits and reaches the high leaf at the bottom.
    const struct {
      std::vector<Value> values;
      const char* label;
      double confidence;
    } cases[] = {
        {{{"AGE", 100.0, {}}}, "low", 1.0},
        {{{"AGE", 1e9, {}}}, "high", 1.0},
        // Every leaf: kLevels times (1, 0) and (0, 1).
        {{}, "low", kLevels / (kLevels + 1.0)},
    };
    for (const auto& c : cases) {
      const Score score = opened.score(record(c.values));
      EXPECT_EQ(score.label, c.label);
      EXPECT_EQ(score.confidence, static_cast<double>(static_cast<float>(c.confidence)));
    }
  });
}

// Training took the missing REGION for a category of its own, which the split {N, S} does not
// hold: a record without REGION goes where E goes.
TEST(V6Conversion, KeepsTheMissingValuesThatTrainingTookForACategory) {
  // The count goes from 3 to 4 together with the added category, which the file spells as two
  // quotation marks.
  const Conversion learnt =
      convert(file(replaced(std::string(kTree), "1 3\nN\nS\nE\n", "1 4\nN\nS\nE\n\"\"\n")));
  ASSERT_EQ(learnt.code, kDone);
  EXPECT_THAT(learnt.document, HasSubstr(R"(<Value value="&quot;&quot;"/>)"));
  EXPECT_THAT(convert(file(kTree)).document, Not(HasSubstr("<Value")));

  Messages messages;
  OpenTree tree(learnt.document);
  ASSERT_EQ(tree.code(), kDone);
  for (const std::string& region : {std::string("E"), std::string(), std::string("\"\"")}) {
    const Score score = tree.score(record({{"AGE", 40.0, {}}, {"REGION", {}, region}}));
    EXPECT_EQ(score.label, "high") << region;
    EXPECT_EQ(score.confidence, 0.5) << region;
  }
  // A record without the field must go the same way. Spread over both sides of the split it would
  // give (4, 0) + (1, 1) = (5, 1), and so low.
  EXPECT_EQ(tree.score(record({{"AGE", 40.0, {}}})).label, "high");
}

// 0.30000000000000004 is the double 0.1 + 0.2, just above 0.3. Written with fewer digits it would
// read back as 0.3, and a record with exactly 0.3 would change sides.
TEST(V6Conversion, WritesThresholdsThatReadBackTheSame) {
  const Conversion conversion =
      convert(file(replaced(std::string(kTree), " < 30.5", " < 0.30000000000000004")));
  ASSERT_EQ(conversion.code, kDone);
  EXPECT_THAT(conversion.document, HasSubstr(R"(value=")" + zorRealToStringC(0.1 + 0.2) + "\""));
}

TEST(V6Conversion, NamesNoModelWithoutItsLine) {
  const Conversion conversion = convert(std::string(kHeader) + std::string(kTree));
  ASSERT_EQ(conversion.code, kDone);
  EXPECT_THAT(conversion.document, HasSubstr(R"(modelName="none")"));
}

TEST(V6Conversion, RefusesFilesOutOfForm) {
  const std::string tree(kTree);
  // The rows spoil the valid file in one place each, except the last two, which are files of
  // another kind. 1e39 is a finite double but lies above the largest float, about 3.4e38. Cutting
  // the text before the last high leaves the REGION split without its second child.
  const struct {
    const char* what;
    std::string file;
    long number;
  } cases[] = {
      {"unpruned label only", replaced(file(tree), " pruned.tree", "unpruned.tree"),
       msg::kBadTreeFile},
      {"fewer labels than classes", file(replaced(tree, "classes 2", "classes 3")),
       msg::kBadTreeFile},
      {"more labels than classes", file(replaced(tree, "classes 2", "classes 1")),
       msg::kBadTreeFile},
      {"count not a number", file(replaced(tree, "distribution 6 4", "distribution 6 x")),
       msg::kBadTreeFile},
      {"negative count", file(replaced(tree, "distribution 4 0", "distribution 4 -1")),
       msg::kBadTreeFile},
      {"too few counts",
       file(replaced(tree, "distribution 1 1  children", "distribution 1 children")),
       msg::kBadTreeFile},
      {"ends early", std::string(kHeader) + tree.substr(0, tree.rfind("high")), msg::kBadTreeFile},
      {"threshold not a number", file(replaced(tree, " < 30.5", " < 30.5x")), msg::kBadTreeFile},
      {"threshold not finite", file(replaced(tree, " < 30.5", " < nan")), msg::kBadTreeFile},
      {"threshold beyond a float", file(replaced(tree, " < 30.5", " < 1e39")), msg::kBadTreeFile},
      {"set split on a continuous field", file(replaced(tree, "REGION\n in", "AGE\n in")),
       msg::kBadTreeFile},
      {"unknown feature kind", file(replaced(tree, "0 60 18", "7 60 18")), msg::kBadTreeFile},
      // What a test run writes: its figures, and no tree.
      {"figures of a test", R"(ZOR-CLASSIFICATION-RESULTS
t
12
<PMML version="1.1"></PMML>
ZORSLIQLABEL___ tree-stats
Command Line: zormine tree test
Program Version: March 1, 1998
Output File Version: 2.0


        Classification Results
        ~~~~~~~~~~~~~~~~~~~~~~
        Number of classes = 2
        Errors            = 1 (10%)
)",
       msg::kTestResultNoTree},
      {"regression tree", file(R"(classes 1 features 2
AGE
0 60 18 35.5
INCOME
3 9 1 5

40000
points 10 error 2 sum 3 sqSum 4 children 0 
)"),
       msg::kRegressionTree},
  };
  for (const auto& c : cases) {
    const Conversion conversion = convert(c.file);
    EXPECT_LT(conversion.code, 0) << c.what;
    EXPECT_THAT(conversion.numbers, Contains(c.number)) << c.what;
  }
}

TEST(V6Conversion, NamesTheLineWhereTheFileStopsFitting) {
  ::zor::test::ScratchDirectory directory;
  Messages messages;
  ZORMsg& service = ZORMsg::getInstance();
  const std::string in = directory.write(
      "tree.v6", file(replaced(std::string(kTree), "distribution 6 4", "distribution 6 x")));
  const std::string out = directory.path("tree.xml");
  EXPECT_EQ(zorTreeClassConvertV6XML(in.c_str(), out.c_str()), kError);
  // A blank line, the label, five header lines, the classes line, 11 lines of features, a blank
  // line, the first node's label, then its counts.
  EXPECT_EQ(service.pending().tokens, Tokens{"22"});
  EXPECT_EQ(zorTreeClassConvertV6XML(directory.path("absent").c_str(), out.c_str()), kError);
  EXPECT_EQ(service.pending().number, msg::kFileNotOpened);
}

// A converted tree that cannot be written says so, with the system's reason; one that holds a
// text that no model can hold says that of the text, and nothing of the system.
TEST(V6Conversion, SaysWhyTheConvertedTreeCannotBeWritten) {
  ::zor::test::ScratchDirectory directory;
  Messages messages;
  ZORMsg& service = ZORMsg::getInstance();
  const std::string in = directory.write("tree.v6", file(kTree));
  // On Linux /dev/full can be opened but refuses writes with ENOSPC, so the failure comes from
  // writing the output and not from opening it.
  EXPECT_EQ(zorTreeClassConvertV6XML(in.c_str(), "/dev/full"), kError);
  EXPECT_EQ(service.pending().number, msg::kConvertedNotWritten);
  EXPECT_EQ(service.pending().tokens, (Tokens{"/dev/full", "No space left on device"}));

  std::string control = file(kTree);
  // S stands on a line of its own twice, as a category of REGION and in the split's set. Both are
  // changed, since otherwise the set would name a category that the feature does not list.
  for (auto at = control.find("\nS\n"); at != std::string::npos;
       at = control.find("\nS\n", at + 2)) {
    control.replace(at, 3, "\nS\x01\n");
  }
  const std::string withControl = directory.write("control.v6", control);
  // Plants a stale system error. A message that took its reason from errno would carry that text
  // too, and the tokens below would not be the spoilt category alone.
  errno = EINVAL;
  EXPECT_EQ(zorTreeClassConvertV6XML(withControl.c_str(), directory.path("control.xml").c_str()),
            kError);
  EXPECT_EQ(service.pending().number, zor::msg::kTextNotWritable);
  EXPECT_EQ(service.pending().tokens, Tokens{"S\x01"});
}

}  // namespace
}  // namespace zor::tree::test
