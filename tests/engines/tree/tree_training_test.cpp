// The training half of the tree engine: split values and code lengths against hand calculations,
// the option language, the probes, and runs of zormine whose trees must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>

#include "engines/tree/hash_table.h"
#include "engines/tree/messages.h"
#include "engines/tree/training/attribute_list.h"
#include "engines/tree/training/distributions.h"
#include "engines/tree/training/grow_node.h"
#include "engines/tree/training/messages.h"
#include "engines/tree/training/node_core.h"
#include "engines/tree/training/sprint_classifier.h"
#include "engines/tree/training/tree_options.h"
#include "engines/tree/training/tree_training_run.h"
#include "engines/tree/tree_engine.h"
#include "support/memory_table.h"
#include "support/scratch_directory.h"

namespace zor::tree {
namespace {

struct Fixture {
  TreeOptions options;
  MemoryBudget budget{67108864, 1.2F};
  std::vector<std::unique_ptr<Feature>> features;
  std::vector<FeatureStats> stats;
  Matrix cost{2, 2};
  TreeContext context{options, budget, features, stats, &cost};

  Fixture() {
    features.push_back(std::make_unique<Feature>("x", Continuous));
    features.back()->index = features.back()->number = 0;
    features.push_back(std::make_unique<CategFtr>("class", Classification));
    features.back()->categorical().table.convert("a", HashTable::kInsert);
    features.back()->categorical().table.convert("b", HashTable::kInsert);
    stats.resize(2);
    cost.val(0, 1) = cost.val(1, 0) = 1.0;
  }
  std::unique_ptr<GrowNode> node(Count a, Count b) {
    auto n = std::make_unique<GrowNode>(2, 1, context);
    for (Count i = 0; i < a; ++i) n->addVector(0.0F);
    for (Count i = 0; i < b; ++i) n->addVector(1.0F);
    n->value = n->bestDec();
    return n;
  }
};

TEST(SplitCost, MatchesHandCalculations) {
  Fixture f;
  auto n = f.node(5, 5);
  const Count pureL[] = {5, 0}, pureR[] = {0, 5}, mixL[] = {3, 2}, mixR[] = {2, 3};
  const Count emptyL[] = {0, 0};
  f.options.SplitIndex = 0;
  EXPECT_DOUBLE_EQ(n->splitCost(pureL, pureR, 0, 0, 0, 0), 0.0);
  // GINI: -(5 * (0.6 * 0.4 * 2) + 5 * 0.48) / 10.
  EXPECT_NEAR(n->splitCost(mixL, mixR, 0, 0, 0, 0), -0.48, 1e-15);
  EXPECT_EQ(n->splitCost(emptyL, pureR, 0, 0, 0, 0), kNoSplit);
  f.options.SplitIndex = 1;  // 0.25 * 2^2 * 25 / 100.
  EXPECT_DOUBLE_EQ(n->splitCost(pureL, pureR, 0, 0, 0, 0), 0.25);
  f.options.SplitIndex = 3;  // 2 * 2 * 25 / 100.
  EXPECT_DOUBLE_EQ(n->splitCost(pureL, pureR, 0, 0, 0, 0), 1.0);
  const Count half[] = {2, 2};
  EXPECT_FLOAT_EQ(static_cast<float>(n->entropy(4, half)), static_cast<float>(std::log(2.0)));
  // Regression: sides {1, 3} and {10}: squared deviations 2 and 0 over 3 records.
  f.options.Regression = 1;
  f.options.Classification = 0;
  const Count rl[] = {2, 0}, rr[] = {1, 0};
  EXPECT_NEAR(n->splitCost(rl, rr, 4.0, 10.0, 10.0, 100.0), -2.0 / 3.0, 1e-12);
}

// The greedy search over an attribute of 15 categories, two records each (GINI). Adding one
// category of class a leaves 28 × 320/784 ≈ 11.4 on side 1, one of class b 28 × 360/784 ≈ 12.9, so
// the search adds the class-a categories, the highest position first, and offers the pure set.
// When the best set is a single category, the search stops right after the sides swap: side 0
// then holds the other categories, and the set must still go to the node with its own counts.
TEST(SubsetSearch, GreedyOffersTheBestSetWithItsOwnCounts) {
  const struct {
    int classA;  // Categories 15 - classA ... 14 hold class a, the others class b.
    Count a, b;
  } cases[] = {{5, 10, 20}, {1, 2, 28}};
  for (const auto& c : cases) {
    Fixture f;
    f.options.SubsetStrat = 1;
    CategFtr colour("colour", Categorical);
    colour.index = colour.number = 0;
    colour.weight = 1.0F;
    for (int k = 0; k < 15; ++k) colour.table.convert("c" + std::to_string(k), HashTable::kInsert);
    std::vector<std::vector<Count>> table(15);
    for (int k = 0; k < 15; ++k) {
      table[k] = k >= 15 - c.classA ? std::vector<Count>{2, 0} : std::vector<Count>{0, 2};
    }
    auto n = f.node(c.a, c.b);
    n->core = std::make_unique<SPRINTCore>(*n);
    Count L[] = {0, 0};
    Count R[] = {c.a, c.b};
    n->findSubset(colour, table, L, R, 0.0, 0.0, 0.0, 0.0, nullptr, nullptr);
    ASSERT_TRUE(n->test) << c.classA;
    std::vector<int> set(n->test->set().elements().begin(), n->test->set().elements().end());
    std::sort(set.begin(), set.end());
    std::vector<int> expected;
    for (int k = 15 - c.classA; k < 15; ++k) expected.push_back(k);
    EXPECT_EQ(set, expected) << c.classA;
    EXPECT_EQ(n->core->leftCount, c.a) << c.classA;
    EXPECT_DOUBLE_EQ(n->test->score(), 0.0) << c.classA;
  }
}

// A regression target of 1e5 × k over 20 categories k, two records each: every split value, minus
// a squared error over n, lies far below -2^31. The greedy search must still find the best split,
// categories 10 to 19 against 0 to 9, whose value is -(2 × 20 × 8.25e10) / 40 = -8.25e10.
TEST(SubsetSearch, GreedyFindsSplitsOfLargeTargets) {
  Fixture f;
  f.options.SubsetStrat = 1;
  f.options.Regression = 1;
  f.options.Classification = 0;
  CategFtr k("k", Categorical);
  k.index = k.number = 0;
  std::vector<std::vector<Count>> table(20, std::vector<Count>{2});
  std::vector<double> sums(20), squares(20);
  double sum = 0.0, square = 0.0;
  for (int c = 0; c < 20; ++c) {
    k.table.convert("k" + std::to_string(c), HashTable::kInsert);
    sums[c] = 2 * 1e5 * c;
    squares[c] = 2 * (1e5 * c) * (1e5 * c);
    sum += sums[c];
    square += squares[c];
  }
  GrowNode n(1, 1, f.context);
  for (int c = 0; c < 20; ++c) {
    n.addVector(static_cast<float>(1e5 * c));
    n.addVector(static_cast<float>(1e5 * c));
  }
  n.core = std::make_unique<SPRINTCore>(n);
  Count L[] = {0};
  Count R[] = {40};
  n.findSubset(k, table, L, R, 0.0, sum, 0.0, square, sums.data(), squares.data());
  ASSERT_TRUE(n.test);
  std::vector<int> set(n.test->set().elements().begin(), n.test->set().elements().end());
  std::sort(set.begin(), set.end());
  ASSERT_EQ(set.size(), 10U);
  EXPECT_TRUE(set.front() == 0 || set.front() == 10) << set.front();
  EXPECT_EQ(set.back() - set.front(), 9);
  EXPECT_NEAR(n.test->score(), -8.25e10, 1.0);
}

// A root of 6 a and 6 b split on x into two leaves, in a context of its own.
std::unique_ptr<GrowNode> splitRoot(Fixture& f, TreeContext& context) {
  auto root = std::make_unique<GrowNode>(2, 1, context);
  for (int i = 0; i < 6; ++i) root->addVector(0.0F);
  for (int i = 0; i < 6; ++i) root->addVector(1.0F);
  root->test = std::make_unique<tree::Test>(*f.features[0], 0.5F, context.budget);
  EXPECT_EQ(root->expand(), 0);
  return root;
}

// Each node's table has 3 rows (all records, class a, class b) of 2 entries (x and the class):
// 4 × 3 for the rows' list, and per row 4 × 2 for the row, 4 × 10 + 12 + 36 for x's ten bins and
// 4 × 2 + 12 for the class, 360 bytes in all. With a budget 820 bytes above what the tree holds,
// the third table passes it at x's entry of its first row, 108 bytes in: the building stops there,
// that table is released, and the warning names the budget and the bytes held. It is given once:
// a later table is built without it.
TEST(Distributions, StopOnceTheBudgetIsPassedAndWarnOnce) {
  Fixture f;
  f.options.NumFields = 1;
  std::int64_t base = 0;
  {
    MemoryBudget probe(67108864, 1.2F);
    TreeContext context{f.options, probe, f.features, f.stats, &f.cost};
    base = splitRoot(f, context)->context().budget.used();
  }
  MemoryBudget budget(base + 820, 1.2F);
  f.options.BufSize = base + 820;
  TreeContext context{f.options, budget, f.features, f.stats, &f.cost};
  auto root = splitRoot(f, context);
  ASSERT_EQ(budget.used(), base);

  ZORMsg service;
  std::vector<Message> messages;
  service.onMessage = [&](const Message& m) { messages.push_back(m); };
  ZORMsg::Scope scope(service);
  EXPECT_EQ(root->addDistr(), 0);
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].number, 8601);
  EXPECT_EQ(messages[0].severity, kWarning);
  EXPECT_EQ(messages[0].tokens, (Tokens{std::to_string(base + 820), std::to_string(base + 828)}));
  EXPECT_EQ(budget.used(), base + 720);
  EXPECT_EQ(root->child(1)->addDistr(), 1);
  EXPECT_EQ(messages.size(), 1U);
  EXPECT_EQ(budget.used(), base + 1080);
}

// Ten bins over -1e38 to 1e38: the span and a value's distance into it times the bins pass the
// largest float. 0 is at 5 tenths of the span, 5e37 at 7.5, 9.9e37 at 9.95; a value outside the
// range, infinite or not a number goes to an end bin.
TEST(Distributions, BinValuesOverTheWholeRangeOfAFloat) {
  MemoryBudget budget(67108864, 1.2F);
  ContDistribution d(1e38F, -1e38F, 10, budget);
  const float inf = std::numeric_limits<float>::infinity();
  for (const float v : {-1e38F, 0.0F, 5e37F, 9.9e37F, 1e38F, 3e38F, -inf, inf,
                        std::numeric_limits<float>::quiet_NaN()}) {
    d.addElem(v);
  }
  EXPECT_EQ(d.counts, (std::vector<int>{3, 0, 0, 0, 0, 1, 0, 1, 0, 4}));
}

// Node by node, the count, the walks and the count of each class.
TEST(TreeCopies, PopulationGoesToAFlatBufferAndBack) {
  Fixture f;
  auto root = splitRoot(f, f.context);
  root->appliedCount = 5;
  for (int side = 0; side < 2; ++side) {
    GrowNode& c = *root->child(side);
    for (int i = 0; i < 6; ++i) c.addVector(static_cast<float>(side));
    c.appliedCount = 2 + side;
  }
  std::vector<Count> buffer(13, -1);
  std::size_t pos = 1;
  ASSERT_TRUE(root->savePopn(buffer, pos));
  EXPECT_EQ(pos, 13U);
  EXPECT_EQ(buffer, (std::vector<Count>{-1, 12, 5, 6, 6, 6, 2, 6, 0, 6, 3, 0, 6}));
  std::vector<Count> small(11);
  pos = 0;
  EXPECT_FALSE(root->savePopn(small, pos));
  EXPECT_EQ(pos, 8U);

  auto copy = splitRoot(f, f.context);
  pos = 1;
  ASSERT_TRUE(copy->loadPopn(buffer, pos));
  EXPECT_EQ(pos, 13U);
  EXPECT_EQ(copy->count, 12);
  EXPECT_EQ(copy->appliedCount, 5);
  EXPECT_EQ(copy->child(1)->appliedCount, 3);
  EXPECT_EQ(copy->child(1)->counts, (std::vector<Count>{0, 6}));
  EXPECT_EQ(copy->child(0)->counts, (std::vector<Count>{6, 0}));
}

// Each node's table has three rows of an entry for x (ten bins from 0 to 10) and one for the
// class. Two records reach the root, whose decision is a: 3.9 in bin 3 and 10 in bin 9, both in
// the row of all records and in that of class a. An entry for x saves its largest and smallest
// value, its sum and its number of values before its counts.
TEST(TreeCopies, DistributionsGoToFlatArraysAndBack) {
  Fixture f;
  f.options.NumFields = 1;
  f.options.NumClasses = 2;
  f.stats[0] = {10.0, 0.0, 0.0, 0.0};
  auto root = splitRoot(f, f.context);
  root->value = 0.0F;
  ASSERT_EQ(root->addDistr(), 1);
  const float first[] = {3.9F, 0.0F};
  const float second[] = {10.0F, 0.0F};
  root->addElem(first);
  root->addElem(second);
  FlatDistributions flat;
  root->saveDistr(flat);
  ASSERT_EQ(flat.ints.size(), 3U * 3 * 13);
  EXPECT_EQ(flat.ii, flat.ints.size());
  ASSERT_EQ(flat.sums.size(), 9U);
  EXPECT_EQ(flat.imax, 9U);
  const std::vector<int> seen{2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 2, 0};
  EXPECT_EQ(std::vector<int>(flat.ints.begin(), flat.ints.begin() + 13), seen);
  EXPECT_EQ(std::vector<int>(flat.ints.begin() + 13, flat.ints.begin() + 26), seen);
  EXPECT_EQ(std::vector<int>(flat.ints.begin() + 26, flat.ints.begin() + 39),
            std::vector<int>(13, 0));
  EXPECT_EQ(flat.maxs[0], 10.0);
  EXPECT_EQ(flat.mins[0], static_cast<double>(3.9F));
  EXPECT_EQ(flat.sums[0], static_cast<double>(3.9F) + 10.0);
  EXPECT_EQ(flat.maxs[2], static_cast<double>(-3.4028235e+38F));

  auto copy = splitRoot(f, f.context);
  ASSERT_EQ(copy->addDistr(), 1);
  flat.ii = flat.is = flat.imax = flat.imin = 0;
  ASSERT_TRUE(copy->loadDistr(flat));
  std::ostringstream original, loaded;
  root->printDistr(original);
  copy->printDistr(loaded);
  EXPECT_EQ(loaded.str(), original.str());
  flat.ii = flat.ints.size() - 1;
  EXPECT_FALSE(copy->loadDistr(flat));
}

TEST(MdlLengths, MatchHandCalculations) {
  Fixture f;
  f.options.PruningAlg = 0;
  auto leaf = f.node(6, 4);
  EXPECT_FLOAT_EQ(leaf->info(), 4.0F);
  EXPECT_FLOAT_EQ(leaf->leafLength(), 5.0F);
  f.options.PruneFactor = 2.0;
  EXPECT_FLOAT_EQ(leaf->info(), 2.0F);
  f.options.PruneFactor = 1.0;

  // A root of 6 and 6 split into two pure leaves: leaf length 1 + 6 = 7, the subtree's
  // 1 + 1 + (ParCost 1 + 1) = 4, so the split stays.
  auto root = f.node(6, 6);
  root->test = std::make_unique<tree::Test>(*f.features[0], 0.5F, f.budget);
  root->numChildren = 2;
  root->value = 0.0F;
  f.options.Classification = 1;
  ASSERT_EQ(root->expand(), 0);
  for (int i = 0; i < 6; ++i) root->child(0)->addVector(0.0F);
  for (int i = 0; i < 6; ++i) root->child(1)->addVector(1.0F);
  root->child(0)->value = 0.0F;
  root->child(1)->value = 1.0F;
  const int subsets[] = {0, 0};
  EXPECT_FLOAT_EQ(root->fullMdlPruning(subsets), 4.0F);
  EXPECT_TRUE(root->hasChildren());
  // With costs of 3 the leaf's length 1 + 6 / 3 = 3 ties none but beats 4: the root is cut.
  f.options.PruneFactor = 3.0;
  EXPECT_FLOAT_EQ(root->fullMdlPruning(subsets), 3.0F);
  EXPECT_FALSE(root->hasChildren());
}

// A root whose child 0 is a leaf at depth 1 and whose child 1 has two leaves at depth 2. Splitting
// level 1 meets the leaf at depth 2 and fails; each inner node on the way back names the child
// that failed, the deepest first.
TEST(GrowthSteps, ExpandLevelNamesEachChildThatFailed) {
  Fixture f;
  std::istringstream in(
      "a\npoints 10 error 5 distribution 5 5  children 2 test \nx\n < 5\n"
      "a\npoints 5 error 0 distribution 5 0  children 0 \n"
      "b\npoints 5 error 0 distribution 0 5  children 2 test \nx\n < 7\n"
      "b\npoints 2 error 0 distribution 0 2  children 0 \n"
      "b\npoints 3 error 0 distribution 0 3  children 0 \n");
  GrowNode root(2, 1, f.context);
  ASSERT_EQ(root.readTree(in, 0, false), 0);
  std::ostringstream errors;
  std::streambuf* const old = std::cerr.rdbuf(errors.rdbuf());
  std::vector<GrowNode*> next;
  const int level1 = root.expandLevel(1, next);
  std::cerr.rdbuf(old);
  EXPECT_EQ(level1, -2);
  EXPECT_EQ(errors.str(),
            "Error: expandLevel for child 0 failed \nError: expandLevel for child 1 failed \n");
  EXPECT_TRUE(next.empty());
}

// A regression leaf of the targets 1 and 3 predicting 2 has a squared error of 2. Pruning counts
// it in units of the variance of the tree's targets, here 4: 0.5, whatever the targets' unit.
TEST(MdlLengths, CountSquaredErrorsInUnitsOfTheTargetsVariance) {
  for (const float scale : {1.0F, 1e-20F, 1e20F}) {
    Fixture f;
    f.options.Regression = 1;
    f.options.Classification = 0;
    f.options.PruningAlg = 0;
    f.context.errorUnit = 4.0 * scale * scale;
    GrowNode leaf(1, 1, f.context);
    leaf.addVector(1.0F * scale);
    leaf.addVector(3.0F * scale);
    leaf.value = leaf.bestDec();
    EXPECT_FLOAT_EQ(leaf.info(), 0.5F) << scale;
    EXPECT_FLOAT_EQ(leaf.leafLength(), 1.5F) << scale;
  }
}

TEST(Probes, FollowTheirSizes) {
  HashProbe eight(5);
  EXPECT_EQ(eight.slots(), 8U);
  EXPECT_EQ(HashProbe(8).slots(), 16U);
  EXPECT_EQ(eight.consider(3, true), 1);
  EXPECT_EQ(eight.consider(11, true), 1);
  EXPECT_EQ(eight.probe(3), 1);
  EXPECT_EQ(eight.probe(11), 1);
  EXPECT_EQ(eight.probe(4), 0);
  BitProbe bits(10);
  EXPECT_EQ(bits.probe(10), -1);
  EXPECT_EQ(bits.consider(10, true), 0);
  EXPECT_EQ(getRidProbe(1000, 30)->type(), "BitProbe");
  EXPECT_EQ(getRidProbe(1000000, 30)->type(), "HashProbe");
}

TEST(HashTable, NumbersTextsInOrderAndDoublesPastItsLoad) {
  HashTable table(50, 0.8F);
  EXPECT_EQ(table.convert("A", HashTable::kInsert), 0);
  EXPECT_EQ(table.convert("B", HashTable::kInsert), 1);
  EXPECT_EQ(table.convert("A", HashTable::kInsert), 0);
  EXPECT_EQ(table.convert("C", HashTable::kLookup), 3);
  EXPECT_EQ(table.lookup("C"), -1);
  EXPECT_EQ(table.lookup(1), "B");
  // 40 entries are a load of exactly 0.8 and stay in 50 slots; the 41st passes it, and the next
  // convert, in either mode, doubles the table first.
  for (int i = 2; i < 40; ++i) table.convert("v" + std::to_string(i), HashTable::kInsert);
  EXPECT_EQ(table.convert("w", HashTable::kLookup), 41);
  EXPECT_EQ(table.size(), 50);
  EXPECT_EQ(table.convert("v40", HashTable::kInsert), 40);
  EXPECT_EQ(table.size(), 50);
  EXPECT_EQ(table.convert("w", HashTable::kLookup), 42);
  EXPECT_EQ(table.size(), 100);
  for (int i = 2; i <= 40; ++i) EXPECT_EQ(table.lookup("v" + std::to_string(i)), i);
  EXPECT_EQ(table.lookup("A"), 0);
  EXPECT_EQ(table.lookup(40), "v40");
  EXPECT_EQ(table.maxSize(), 4);
}

// Records are equal in all three fields, as numbers: one whose value is not a number equals none.
TEST(AttributeLists, RecordsAreEqualInAllThreeFields) {
  const SprintAtt r{1.5F, 7, 1.0F};
  EXPECT_TRUE(r == (SprintAtt{1.5F, 7, 1.0F}));
  EXPECT_TRUE(r != (SprintAtt{1.5F, 8, 1.0F}));
  EXPECT_TRUE(r != (SprintAtt{1.5F, 7, 0.0F}));
  EXPECT_TRUE(r != (SprintAtt{2.5F, 7, 1.0F}));
  const SprintAtt missing{std::nanf(""), 7, 1.0F};
  EXPECT_FALSE(missing == missing);
  EXPECT_TRUE((SprintAtt{-0.0F, 7, 1.0F}) == (SprintAtt{0.0F, 7, 1.0F}));
}

// A list on disk larger than the rest of the budget is sorted in runs of a few records that are
// then merged: every record comes out once, in value order, values past 2^31 included, and equal
// values of different runs in run order.
TEST(AttributeLists, SortOnDiskThroughSeveralRuns) {
  test::ScratchDirectory dir;
  MemoryBudget budget(67108864, 1.2F);
  ListContext context{budget, dir.path(), 0};
  AttArray list(0, 0, true, context);
  std::vector<SprintAtt> records;
  for (int i = 0; i < 40; ++i) {
    const float value = i == 3    ? 2147483648.0F
                        : i == 30 ? 3.0e9F
                                  : static_cast<float>((i * 17) % 23);
    records.push_back({value, 100 + i, static_cast<float>(i % 2)});
  }
  for (const SprintAtt& r : records) list.insert(r);
  // Room for a few records besides the blocks of 16 that the sort reads and writes through.
  context.bufSize = budget.used() + (7 + 16) * AttArray::kRecordBytes;
  list.sort();
  ASSERT_EQ(list.count(), 40);

  // Values repeat every 23 records, so each repeat lies in a later run than its first.
  std::vector<SprintAtt> expected = records;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const SprintAtt& a, const SprintAtt& b) { return a.value < b.value; });
  ListReader reader(list);
  SprintAtt got;
  for (const SprintAtt& want : expected) {
    ASSERT_TRUE(reader.next(got));
    EXPECT_EQ(got.value, want.value);
    EXPECT_EQ(got.rid, want.rid);
    EXPECT_EQ(got.classValue, want.classValue);
  }
  EXPECT_FALSE(reader.next(got));
}

TEST(OptionLanguage, SetsTheOptionsByKeyword) {
  TreeOptions o;
  std::ostringstream console;
  EXPECT_FALSE(setPowerAndCmdLineOptions("-out \"my results\" -buf 32 -growthPurity 90 "
                                         "-numGainCharts 2.9 -par x -i t",
                                         o, console)
                   .stop);
  EXPECT_EQ(o.OutFileName, "my results");
  EXPECT_EQ(o.BufSize, 33554432);
  EXPECT_FLOAT_EQ(o.GrowthMinPurity, 0.9F);
  EXPECT_EQ(o.MaxNumGainCharts, 2);
  EXPECT_EQ(o.splitIndexName, 't');
  // A name given again takes its latest weight; a name never given weighs 1.
  EXPECT_FALSE(setPowerAndCmdLineOptions("-featureWeight a 2 -featureWeight b 5 -featureWeight a 3",
                                         o, console)
                   .stop);
  EXPECT_EQ(o.FeatureWeights,
            (std::vector<std::pair<std::string, float>>{{"a", 3.0F}, {"b", 5.0F}}));
  EXPECT_EQ(o.weightOf("c"), 1.0F);
  int more = 1;
  EXPECT_EQ(getToken("a \"\" b", 2, more), "");
  EXPECT_EQ(more, 1);
  EXPECT_EQ(getToken("a b", 3, more), "");
  EXPECT_EQ(more, 0);
  EXPECT_TRUE(setPowerAndCmdLineOptions("-nonsense", o, console).stop);
  EXPECT_EQ(setPowerAndCmdLineOptions("-help", o, console).status, 0);

  test::ScratchDirectory dir;
  dir.write("last", "-growthSize 7");  // No line end after the last word.
  dir.write("loop", "-options " + dir.path("loop"));
  EXPECT_FALSE(setPowerAndCmdLineOptions("-options " + dir.path("last"), o, console).stop);
  EXPECT_EQ(o.GrowthMinNodeSize, 7);
  EXPECT_TRUE(setPowerAndCmdLineOptions("-options " + dir.path("loop"), o, console).stop);
}

// A budget below 0 or beyond 64 bits of bytes is refused as a value of -buf, not as an option
// that is not known.
TEST(OptionLanguage, RefusesABudgetOutOfRangeAsAValue) {
  for (const std::string mib : {"-3", "8796093022208"}) {
    ZORMsg service;
    std::vector<Message> messages;
    service.onMessage = [&](const Message& m) { messages.push_back(m); };
    ZORMsg::Scope scope(service);
    TreeOptions o;
    std::ostringstream console;
    const OptionOutcome outcome = setPowerAndCmdLineOptions("-buf " + mib, o, console);
    EXPECT_TRUE(outcome.stop) << mib;
    EXPECT_EQ(outcome.status, kError) << mib;
    ASSERT_EQ(messages.size(), 1U) << mib;
    EXPECT_EQ(messages[0].number, msg::kBadOptionValue) << mib;
    EXPECT_EQ(messages[0].text(),
              "The option -buf takes a number from 0 to 8796093022207, not \"" + mib + "\".");
    EXPECT_EQ(o.BufSize, 67108864) << mib;
  }
  TreeOptions o;
  std::ostringstream console;
  EXPECT_FALSE(setPowerAndCmdLineOptions("-buf 8796093022207", o, console).stop);
  EXPECT_EQ(o.BufSize, 8796093022207LL * 1048576);
}

// Every numeric option is read whole: a text that is no number, and a number outside the option's
// range, are refused by name with the range, and the option keeps its value. Before, they were
// read as atoi and atof read them: wrapped at 32 bits, cut at the first letter, or 0.
TEST(OptionLanguage, RefusesNumbersOutsideTheirRange) {
  const struct {
    const char* text;
    long number;
    Tokens tokens;
  } cases[] = {
      {"-growthSize 2147483648", 8416, {"-growthSize", "0", "2147483647", "2147483648"}},
      {"-growthSize abc", 8416, {"-growthSize", "0", "2147483647", "abc"}},
      {"-pruneSize 1.5", 8416, {"-pruneSize", "0", "2147483647", "1.5"}},
      {"-growthDepth 1e18", 8416, {"-growthDepth", "0", "2147483647", "1e18"}},
      {"-pruneDepth 4294967296", 8416, {"-pruneDepth", "0", "2147483647", "4294967296"}},
      {"-distrSizeThreshold 2147483648",
       8416,
       {"-distrSizeThreshold", "0", "2147483647", "2147483648"}},
      {"-list -1", 8416, {"-list", "0", "2147483647", "-1"}},
      {"-buf abc", 8416, {"-buf", "0", "8796093022207", "abc"}},
      {"-growthPurity 101", 8416, {"-growthPurity", "0", "100", "101"}},
      {"-acc nan", 8416, {"-acc", "0", "100", "nan"}},
      {"-sampleFraction 2", 8416, {"-sampleFraction", "0", "1", "2"}},
      {"-numGainCharts -1", 8416, {"-numGainCharts", "0", "2147483647", "-1"}},
      {"-memChkRelax inf", 8416, {"-memChkRelax", "0", "3.4028234663852886e+38", "inf"}},
      {"-featureWeight a 1e39",
       8416,
       {"-featureWeight", "-3.4028234663852886e+38", "3.4028234663852886e+38", "1e39"}},
      {"-pruneFactor abc", 8417, {"-pruneFactor", "abc"}},
      {"-pruningWeighting \"\"", 8417, {"-pruningWeighting", ""}},
      {"-growthSize", 8416, {"-growthSize", "0", "2147483647", ""}},
  };
  for (const auto& c : cases) {
    ZORMsg service;
    std::vector<Message> messages;
    service.onMessage = [&](const Message& m) { messages.push_back(m); };
    ZORMsg::Scope scope(service);
    TreeOptions o;
    std::ostringstream console;
    const OptionOutcome outcome = setPowerAndCmdLineOptions(c.text, o, console);
    EXPECT_TRUE(outcome.stop) << c.text;
    EXPECT_EQ(outcome.status, kError) << c.text;
    ASSERT_EQ(messages.size(), 1U) << c.text;
    EXPECT_EQ(messages[0].number, c.number) << c.text;
    EXPECT_EQ(messages[0].tokens, c.tokens) << c.text;
    const TreeOptions untouched;
    EXPECT_EQ(o.GrowthMinNodeSize, untouched.GrowthMinNodeSize) << c.text;
    EXPECT_EQ(o.GrowthMaxDepth, untouched.GrowthMaxDepth) << c.text;
    EXPECT_EQ(o.PruneMaxDepth, untouched.PruneMaxDepth) << c.text;
    EXPECT_EQ(o.DistrSizeThreshold, untouched.DistrSizeThreshold) << c.text;
    EXPECT_EQ(o.MaxNodeAccuracy, untouched.MaxNodeAccuracy) << c.text;
    EXPECT_EQ(o.PruneFactor, untouched.PruneFactor) << c.text;
    EXPECT_TRUE(o.FeatureWeights.empty()) << c.text;
  }
  // The ends of the ranges are taken.
  TreeOptions o;
  std::ostringstream console;
  EXPECT_FALSE(setPowerAndCmdLineOptions("-growthSize 2147483647 -pruneDepth 0 -acc 100 "
                                         "-sampleFraction 1 -pruneFactor -2.5",
                                         o, console)
                   .stop);
  EXPECT_EQ(o.GrowthMinNodeSize, 2147483647);
  EXPECT_EQ(o.PruneMaxDepth, 0);
  EXPECT_EQ(o.MaxNodeAccuracy, 1.0F);
  EXPECT_EQ(o.SampleFrac, 1.0F);
  EXPECT_EQ(o.PruneFactor, -2.5);
}

// The settings of a mining run are checked before they are narrowed: a budget in MiB whose bytes
// do not fit 64 bits, or a limit beyond 32 bits, was taken wrapped around.
TEST(OptionLanguage, RefusesSettingsOutsideTheirRange) {
  const struct {
    const char* what;
    void (*set)(ZORTreeClassifParameters&);
    Tokens tokens;
  } cases[] = {
      {"budget",
       [](ZORTreeClassifParameters& p) { p.cvMemorySize = 17592186044417; },
       {"MemorySize", "0", "8796093022207", "17592186044417"}},
      {"negative budget",
       [](ZORTreeClassifParameters& p) { p.cvMemorySize = -1; },
       {"MemorySize", "0", "8796093022207", "-1"}},
      {"depth",
       [](ZORTreeClassifParameters& p) { p.cvMaxTreeDepth = 4294967296; },
       {"MaxTreeDepth", "0", "2147483647", "4294967296"}},
      {"records",
       [](ZORTreeClassifParameters& p) { p.cvMinNbRecordsPerNode = 2147483648; },
       {"MinRecordsPerNode", "0", "2147483647", "2147483648"}},
      {"purity below",
       [](ZORTreeClassifParameters& p) { p.cvPurity = -1.0; },
       {"Purity", "0", "100", "-1"}},
      {"purity above",
       [](ZORTreeClassifParameters& p) { p.cvPurity = 101.0; },
       {"Purity", "0", "100", "101"}},
      {"weight",
       [](ZORTreeClassifParameters& p) {
         p.cvAttributeWeights = {1.0, 1e39};
       },
       {"AttributeWeights", "-3.4028234663852886e+38", "3.4028234663852886e+38", "1e+39"}},
  };
  for (const auto& c : cases) {
    ZORMsg service;
    std::vector<Message> messages;
    service.onMessage = [&](const Message& m) { messages.push_back(m); };
    ZORMsg::Scope scope(service);
    ZORTreeClassifParameters p;
    p.pcvInputFields = {"a", "b"};
    c.set(p);
    TreeOptions o;
    EXPECT_EQ(setOrdinaryOptions(p, o), kError) << c.what;
    ASSERT_EQ(messages.size(), 1U) << c.what;
    EXPECT_EQ(messages[0].number, msg::kBadSettingValue) << c.what;
    EXPECT_EQ(messages[0].tokens, c.tokens) << c.what;
    EXPECT_EQ(o.BufSize, 67108864) << c.what;
  }
  ZORTreeClassifParameters p;
  p.cvMemorySize = 8796093022207;
  p.cvPurity = 85.0;
  TreeOptions o;
  EXPECT_EQ(setOrdinaryOptions(p, o), kDone);
  EXPECT_EQ(o.BufSize, 8796093022207LL * 1048576);
  EXPECT_FLOAT_EQ(o.GrowthMinPurity, 0.85F);
}

// Each word of the command line is followed by a blank; the sixth, where the tool was given a
// password, is never written.
TEST(TreeOutputs, HeaderHidesTheSixthWordOfTheCommandLine) {
  TreeOptions options;
  const ZORTreeClassifParameters parameters;
  std::ostringstream out;
  const SPRINTClassifier classifier(options, parameters,
                                    {"sliq", "-par", "a", "-db", "x", "secret", "-v"}, out);
  std::ostringstream header;
  classifier.printHeader(header);
  EXPECT_EQ(header.str(),
            "Command Line: sliq -par a -db x XXXXXXXX -v \nProgram Version: March 1, 1998\n"
            "Output File Version: 2.0\n\n");
}

// Runs the SQL on the run's database, data.db, in the stock shell.
void createTable(test::ScratchDirectory& dir, const std::string& sql) {
  ASSERT_EQ(dir.run("sqlite3 data.db \"" + sql + "\"").status, 0) << sql;
}

// The part of a result file from the pruned tree's label on, or only its nodes.
std::string prunedTree(const std::string& file, bool withDistributions = true) {
  const auto at = file.find("ZORSLIQLABEL___  pruned.tree");
  const auto mode = at == std::string::npos ? at : file.find("\nmode ", at);
  if (mode == std::string::npos) return "";
  const auto end = withDistributions ? std::string::npos : file.find("\n\nZORSLIQLABEL___", mode);
  return file.substr(mode, end == std::string::npos ? end : end - mode);
}

TEST(TreeRuns, GrowTheSameTreeInMemoryAndOnDisk) {
  test::ScratchDirectory dir;
  // 300 rows: the class depends on x and on the colour, with some rows against the rule.
  const auto made = dir.run(
      "sqlite3 data.db \"CREATE TABLE t (x REAL, y REAL, colour TEXT, class TEXT); "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
      "INSERT INTO t SELECT (i * 37) % 101, (i * 53) % 29, "
      "CASE i % 4 WHEN 0 THEN 'red' WHEN 1 THEN 'green' WHEN 2 THEN 'blue' ELSE 'grey' END, "
      "CASE WHEN ((i * 37) % 101 < 40 AND i % 4 < 2) OR i % 17 = 0 THEN 'yes' ELSE 'no' END "
      "FROM n;\"");
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::string train =
      "zormine tree train --db data.db --table t --target class --fields x,y,colour ";
  ASSERT_EQ(dir.run(train + "--out memory.res").status, 0);
  ASSERT_EQ(dir.run(train + "--out disk.res --options -onDisk").status, 0);
  ASSERT_EQ(dir.run(train + "--out depth.res --options -depthFirst").status, 0);
  ASSERT_EQ(dir.run(train + "--out files.res --options '-onDisk -multiple'").status, 0);
  const std::string memory = prunedTree(dir.read("memory.res"));
  ASSERT_NE(memory.find("children 2"), std::string::npos);
  EXPECT_EQ(prunedTree(dir.read("disk.res")), memory);
  EXPECT_EQ(prunedTree(dir.read("depth.res")), memory);
  EXPECT_EQ(prunedTree(dir.read("files.res")), memory);
  // The unified pass takes the children's counts from the parent's best split and evaluates them
  // while it distributes: it must reach the same tree in every list mode and growth order.
  const std::vector<std::string> modes = {
      "'-onDisk -depthFirst'",        "-unified",
      "'-unified -onDisk'",           "'-unified -depthFirst'",
      "'-unified -onDisk -multiple'", "'-unified -onDisk -depthFirst'"};
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const std::string& mode = modes[i];
    const std::string name = "run" + std::to_string(i) + ".res";
    std::string command = train;
    command.append("--out ").append(name).append(" --options ").append(mode);
    ASSERT_EQ(dir.run(command).status, 0) << mode;
    EXPECT_EQ(prunedTree(dir.read(name)), memory) << mode;
  }

  const auto tested = dir.run(
      "zormine tree test --db data.db --table t --target class --fields x,y,colour "
      "--model memory.res --out test.res");
  ASSERT_EQ(tested.status, 0) << tested.errors;
  EXPECT_NE(dir.read("test.res").find("Errors"), std::string::npos);
  // The test's figures hold no tree, and the import says so, not that a line is out of form.
  ZORMsg service;
  const ZORMsg::Scope scope(service);
  EXPECT_EQ(zorTreeClassConvertV6XML(dir.path("test.res").c_str(), dir.path("test.xml").c_str()),
            kError);
  EXPECT_EQ(service.pending().number, msg::kTestResultNoTree);
}

// The shape of the pruned tree in a result file: each node's records, class counts and number of
// children, without its label, its error, its sums and its test, which follow the data's scale.
std::string prunedShape(const std::string& file) {
  std::istringstream in(prunedTree(file, false));
  std::string shape;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("points ")) continue;
    std::istringstream words(line);
    bool keep = true;
    for (std::string word; words >> word;) {
      if (word == "error" || word == "sum" || word == "sqSum") {
        keep = false;
      } else if (word == "points" || word == "distribution" || word == "children") {
        keep = true;
      } else if (!keep) {
        continue;
      }
      if (keep) shape.append(word).append(" ");
      if (word == "error" || word == "sum" || word == "sqSum") words >> word;
    }
    shape.push_back('\n');
  }
  return shape;
}

// 120 rows whose class depends on x1 and x2 and whose target y on both, as SQL that scales the
// inputs by `inputs` and the target by `target`.
std::string scaledTable(const std::string& inputs, const std::string& target) {
  return "DROP TABLE IF EXISTS t; CREATE TABLE t (x1 REAL, x2 REAL, class TEXT, y REAL); "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
         "INSERT INTO t SELECT ((i * 37) % 101) * " +
         inputs + ", ((i * 53) % 29) * " + inputs +
         ", CASE WHEN ((i * 37) % 101 < 50) <> ((i * 53) % 29 < 10) OR i % 13 = 0 "
         "THEN 'a' ELSE 'b' END, "
         "(3 * ((i * 37) % 101) + CASE WHEN (i * 53) % 29 > 15 THEN 40 ELSE 0 END + (i * 7) % 5) "
         "* " +
         target + " FROM n;";
}

// The RMS error that a regression run's statistics give.
double reportedRms(const std::string& file) {
  const std::string mark = "RMS Error = ";
  const auto at = file.find(mark);
  return at == std::string::npos ? -1.0 : std::atof(file.c_str() + at + mark.size());
}

// Wherever the data's values fit a float, the tree is the one that the data at scale 1 gives: the
// same nodes with the same counts, and a regression tree's error scaled with its target. Before,
// inputs near the largest float crashed the value distributions, squares of targets of 1e20 passed
// the largest float, and the pruning of a regression tree changed with the target's unit.
TEST(TreeRuns, GrowTheTreeOfScale1AtEveryMagnitudeAFloatHolds) {
  test::ScratchDirectory dir;
  const std::string train = "zormine tree train --db data.db --table t --fields x1,x2 --out ";
  createTable(dir, scaledTable("1", "1"));
  ASSERT_EQ(dir.run(train + "class.res --target class").status, 0);
  ASSERT_EQ(dir.run(train + "y.res --target y").status, 0);
  const std::string classShape = prunedShape(dir.read("class.res"));
  const std::string yShape = prunedShape(dir.read("y.res"));
  const double rms = reportedRms(dir.read("y.res"));
  ASSERT_NE(classShape.find("children 2"), std::string::npos) << classShape;
  ASSERT_NE(yShape.find("children 2"), std::string::npos) << yShape;
  ASSERT_GT(rms, 0.0);
  const struct {
    const char* inputs;
    const char* target;
    double scale;  // Of the target.
  } cases[] = {{"1e-30", "1", 1.0},   {"1e30", "1", 1.0},  {"1e36", "1", 1.0},
               {"1", "1e-30", 1e-30}, {"1", "1e20", 1e20}, {"1", "1e35", 1e35}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.inputs) + " " + c.target;
    createTable(dir, scaledTable(c.inputs, c.target));
    const auto byClass = dir.run(train + "s.res --target class");
    ASSERT_EQ(byClass.status, 0) << what << byClass.errors;
    EXPECT_EQ(prunedShape(dir.read("s.res")), classShape) << what;
    const auto byTarget = dir.run(train + "s.res --target y");
    ASSERT_EQ(byTarget.status, 0) << what << byTarget.errors;
    const std::string file = dir.read("s.res");
    EXPECT_EQ(prunedShape(file), yShape) << what;
    EXPECT_NEAR(reportedRms(file) / c.scale, rms, rms * 1e-5) << what;
    EXPECT_EQ(file.find("inf"), std::string::npos) << what;
    EXPECT_EQ(file.find("nan"), std::string::npos) << what;
  }
}

// Values at the ends of the float range among ordinary ones grow a tree whose file the tool reads
// back; before, they crashed the value distributions with the default options.
TEST(TreeRuns, GrowFromValuesAtTheEndsOfTheFloatRange) {
  test::ScratchDirectory dir;
  createTable(dir, scaledTable("1", "1") +
                       " UPDATE t SET x1 = -1e38, y = -1e38 WHERE rowid = 1;"
                       " UPDATE t SET x1 = 1e38, y = 1e38 WHERE rowid = 2;");
  for (const char* target : {"class", "y"}) {
    const auto run =
        dir.run("zormine tree train --db data.db --table t --fields x1,x2 --out r.res --target " +
                std::string(target));
    ASSERT_EQ(run.status, 0) << target << run.errors;
    const std::string file = dir.read("r.res");
    EXPECT_EQ(file.find("inf"), std::string::npos) << target;
    EXPECT_EQ(file.find("nan"), std::string::npos) << target;
    const auto applied =
        dir.run("zormine tree apply --db data.db --table t --fields x1,x2 --model r.res --into a_" +
                std::string(target));
    EXPECT_EQ(applied.status, 0) << target << applied.errors;
  }
  // So do pruning factors at the ends of the double range, with lengths beyond the largest float.
  for (const char* factor : {"1e-300", "1e300"}) {
    const auto run = dir.run(
        "zormine tree train --db data.db --table t --fields x1,x2 --out f.res --target y "
        "--options '-pruneFactor " +
        std::string(factor) + "'");
    EXPECT_EQ(run.status, 0) << factor << run.errors;
    EXPECT_EQ(dir.read("f.res").find("inf"), std::string::npos) << factor;
  }
}

// A value beyond the largest float cannot be kept, and one nearer to 0 than the smallest normal
// float loses digits: the first is refused, the second named in a warning, both with the field and
// the bound. Settings beyond their range are refused before anything is read.
TEST(TreeRuns, SayWhatTheTreeCannotCarry) {
  test::ScratchDirectory dir;
  const struct {
    std::string table;
    const char* run;
    int status;
    const char* message;
  } cases[] = {
      {scaledTable("1", "1") + " UPDATE t SET x1 = 1e39 WHERE rowid = 3;", "--target class", 1,
       "The field x1 holds the value 1e+39, beyond the largest magnitude that a tree keeps, "
       "3.40282347e+38"},
      {scaledTable("1", "1") + " UPDATE t SET y = -1e300 WHERE rowid = 3;", "--target y", 1,
       "The field y holds the value -1e+300, beyond the largest magnitude"},
      {scaledTable("1e-200", "1"), "--target class", 0,
       "warning: The field x1 holds values such as 3.7e-199, nearer to 0 than the smallest "
       "magnitude that a tree keeps whole, 1.17549435e-38"},
      {scaledTable("1", "1"), "--target class --set TreeType=4294967296", 1,
       "The setting TreeType takes a whole number from 0 to 1, not \"4294967296\"."},
      {scaledTable("1", "1"), "--target class --set MemorySize=17592186044417", 1,
       "The setting MemorySize takes a whole number from 0 to 8796093022207, not "
       "\"17592186044417\"."},
      {scaledTable("1", "1"), "--target class --options '-featureWeight nosuch 2'", 0,
       "warning: The option -featureWeight names the field nosuch, which is no input of the run"},
      {scaledTable("1", "1"), "--target class --options '-growthDepth 1e18'", 1,
       "The option -growthDepth takes a number from 0 to 2147483647, not \"1e18\"."},
  };
  for (const auto& c : cases) {
    createTable(dir, c.table);
    const auto run =
        dir.run("zormine tree train --db data.db --table t --fields x1,x2 --out r.res " +
                std::string(c.run));
    EXPECT_EQ(run.status, c.status) << c.run << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.run << run.errors;
  }
}

// A record that growth does without, passed over by the sample or left out for a missing number,
// is classified once the tree is grown and counted in its distributions all the same: a value
// beyond the largest float in it is refused as in a record that growth keeps, not written as -inf.
TEST(TreeRuns, RefuseValuesBeyondAFloatInRecordsThatGrowthDoesWithout) {
  test::ScratchDirectory dir;
  // The sample of half the records passes over the first one.
  createTable(dir,
              "CREATE TABLE t (w REAL, x REAL, k TEXT); "
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39) "
              "INSERT INTO t SELECT CASE WHEN i = 0 THEN NULL ELSE i % 7 END, "
              "CASE WHEN i = 0 THEN -1.7e308 ELSE i END, "
              "CASE WHEN i % 4 < 2 THEN 'p' ELSE 'q' END FROM n;");
  const struct {
    const char* environment;
    const char* options;
  } cases[] = {{"", "'-S -sampleFraction 0.5'"}, {"ZOR_MISS_VAL_X_ROW=1 ", "''"}};
  for (const auto& c : cases) {
    const auto run = dir.run(std::string(c.environment) +
                             "zormine tree train --db data.db --table t --target k --out r.res "
                             "--options " +
                             c.options);
    EXPECT_EQ(run.status, 1) << c.options << run.errors;
    EXPECT_EQ(run.errors,
              "zormine: The field x holds the value -1.7e+308, beyond the largest magnitude that a "
              "tree keeps, 3.40282347e+38: divide the column by a power of ten, or leave such rows "
              "out, to grow a tree from it.\n")
        << c.options;
    EXPECT_FALSE(std::filesystem::exists(dir.path("r.res"))) << c.options;
  }
}

// Error costs shape the growth and the pruning of a tree, but its file keeps none, so the run
// classifies its records as the saved tree does, by equal costs, and says so; before, its output
// table chose r by the costs on 109 rows where the apply run, the test run and SQL chose q. An
// apply run given the costs says that it does not use them.
TEST(TreeRuns, ClassifyTheRecordsOfARunWithErrorCostsAsTheSavedTreeDoes) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (id INTEGER, x REAL, c TEXT, k TEXT); "
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
              "INSERT INTO t SELECT i, (i * 7) % 11, substr('abc', i % 3 + 1, 1), "
              "CASE WHEN (i * 7) % 11 > 5 AND i % 4 <> 0 THEN 'p' WHEN i % 5 = 0 THEN 'r' "
              "ELSE 'q' END FROM n; "
              "CREATE TABLE costs (a TEXT, b TEXT, c REAL); "
              "INSERT INTO costs VALUES ('p', 'q', 5), ('q', 'p', 1), ('r', 'p', 10), "
              "('r', 'q', 10);");
  const auto trained = dir.run(
      "zormine tree train --db data.db --table t --target k --fields x,c --set ErrorWeights=costs "
      "--out g.res --into tr");
  ASSERT_EQ(trained.status, 0) << trained.errors;
  EXPECT_EQ(trained.errors,
            "zormine: warning: The error costs that ErrorWeights gives shape the growth and the "
            "pruning of the tree, but a tree file keeps no costs: the classes that this run gives "
            "the records, and those of the tree's test and apply runs and of SQL, are chosen by "
            "equal costs.\n");
  const auto applied = dir.run(
      "zormine tree apply --db data.db --table t --model g.res --set ErrorWeights=costs --into ap");
  ASSERT_EQ(applied.status, 0) << applied.errors;
  EXPECT_NE(applied.errors.find("warning: A tree's test or apply run chooses each class by equal "
                                "costs, since a tree file keeps none"),
            std::string::npos)
      << applied.errors;
  const auto compared = dir.run(
      "sqlite3 data.db 'SELECT count(*), sum(tr.predicted <> ap.predicted OR "
      "abs(tr.confidence - ap.confidence) > 1e-9), sum(tr.predicted = char(114)) "
      "FROM tr JOIN ap USING (id);'");
  EXPECT_EQ(compared.output, "200|0|0\n");
}

// The search of every subset of an input's categories doubles with each category, and ran for
// hours without a word: beyond 20 categories the run names the input, as it grows the tree all
// the same, and beyond 24 it searches that input greedily, so that 48 categories, which did not
// end, take no time. The greedy search, and the full one of fewer categories, say nothing.
TEST(TreeRuns, WarnOfSearchesOfEverySubsetOfManyCategories) {
  test::ScratchDirectory dir;
  const struct {
    int categories;
    const char* options;
    const char* warning;
  } cases[] = {
      {20, "-sub e", ""},
      {21, "-sub g", ""},
      {21, "-sub e",
       "zormine: warning: The input c has 21 categories, and the search of every subset of them "
       "(-sub e) tries 2 to the power of 20 at each node that it splits, twice as many with each "
       "further category; -sub g searches them greedily.\n"},
      {25, "-sub e",
       "zormine: warning: The input c has 25 categories, more than the 24 whose every subset a "
       "tree run searches (-sub e), which would take twice as long with each further category: "
       "its subsets are searched greedily, as -sub g searches them.\n"},
      {48, "-sub e",
       "zormine: warning: The input c has 48 categories, more than the 24 whose every subset a "
       "tree run searches (-sub e), which would take twice as long with each further category: "
       "its subsets are searched greedily, as -sub g searches them.\n"},
  };
  for (const auto& c : cases) {
    const std::string n = std::to_string(c.categories);
    std::string sql =
        "DROP TABLE IF EXISTS t; CREATE TABLE t (c TEXT, k TEXT); "
        "WITH RECURSIVE q(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM q WHERE i < 199) "
        "INSERT INTO t SELECT 'v' || (i % ";
    sql.append(n).append("), CASE WHEN (i * 7) % ").append(n).append(" < ").append(n);
    sql.append(" / 2 THEN 'p' ELSE 'q' END FROM q;");
    createTable(dir, sql);
    const auto run =
        dir.run("zormine tree train --db data.db --table t --target k --out r.res --options '" +
                std::string(c.options) + "'");
    EXPECT_EQ(run.status, 0) << n << c.options << run.errors;
    EXPECT_EQ(run.errors, c.warning) << n << c.options;
  }
}

// A category or name that no model can hold (a control character, a NUL, bytes that are no UTF-8,
// U+FFFE) is refused by the run that would write it, with the field, as the other kinds refuse it,
// not by the import that would convert the tree.
TEST(TreeRuns, RefuseCategoriesThatNoModelCanHold) {
  test::ScratchDirectory dir;
  for (const char* value :
       {"char(1)", "'a' || char(0) || 'b'", "CAST(x'ff61' AS TEXT)", "char(65534)"}) {
    createTable(dir, std::string("DROP TABLE IF EXISTS t; CREATE TABLE t (x REAL, c TEXT, k TEXT); "
                                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < 59) INSERT INTO t SELECT i % 10, CASE WHEN i % 3 = 0 "
                                 "THEN ") +
                         value +
                         " ELSE 'n' END, CASE WHEN i % 3 = 0 THEN 'a' ELSE 'b' END FROM n;");
    const auto run = dir.run("zormine tree train --db data.db --table t --target k --out r.res");
    EXPECT_EQ(run.status, 1) << value;
    EXPECT_TRUE(run.errors.starts_with("zormine: The field c has the name or category \""))
        << value << run.errors;
    EXPECT_NE(run.errors.find("which is not UTF-8 or holds a control character"), std::string::npos)
        << value << run.errors;
  }
}

// The errors that a result file reports: the count and the percentage.
std::pair<long, double> reportedErrors(const std::string& file) {
  const std::string mark = "Errors            = ";
  const auto at = file.find(mark);
  if (at == std::string::npos) return {-1, -1.0};
  std::istringstream in(file.substr(at + mark.size()));
  long errors = -1;
  char open = 0;
  double percent = -1.0;
  in >> errors >> open >> percent;
  return {errors, percent};
}

// A tree grown from a sample, or from the records without missing values, classifies every record
// again. Its errors are counted over all 400 of them, as the output table gives them.
TEST(TreeRuns, CountErrorsOverTheRecordsClassified) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, class TEXT); "
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
              "INSERT INTO t SELECT CASE WHEN i % 5 = 0 THEN NULL ELSE (i * 37) % 101 END, "
              "CASE WHEN (i * 37) % 101 < 50 OR i % 7 = 0 THEN 'a' ELSE 'b' END FROM n;");
  const struct {
    const char* environment;
    const char* options;
  } cases[] = {{"", "'-S -sampleFraction 0.3'"}, {"ZOR_MISS_VAL_X_ROW=1 ", "''"}};
  for (const auto& c : cases) {
    dir.run("sqlite3 data.db 'DROP TABLE IF EXISTS o;'");
    const auto run = dir.run(std::string(c.environment) +
                             "zormine tree train --db data.db --table t --target class --fields x "
                             "--out r.res --into o --options " +
                             c.options);
    ASSERT_EQ(run.status, 0) << c.options << run.errors;
    const auto wrong = dir.run(
        "sqlite3 data.db 'SELECT count(*) FROM o WHERE class <> predicted; "
        "SELECT count(*) FROM o;'");
    std::istringstream counts(wrong.output);
    long expected = -1, total = -1;
    counts >> expected >> total;
    ASSERT_EQ(total, 400) << c.options;
    const auto [errors, percent] = reportedErrors(dir.read("r.res"));
    EXPECT_EQ(errors, expected) << c.options;
    EXPECT_NEAR(percent, 100.0 * expected / 400.0, 0.01) << c.options;
  }
}

// A class that the records which the tree grows from miss is a class of the tree all the same,
// counted by none of them: the classification of every record that follows growth counts the rare
// one, and the tree file, its apply run and its conversion agree on three classes. Here the rare
// record is passed over by the sample, or left out of growth for its missing x.
TEST(TreeRuns, KeepTheClassesOfTheRecordsThatGrowthDoesWithout) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, class TEXT); "
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
              "INSERT INTO t SELECT CASE WHEN i = 0 THEN NULL ELSE i % 10 END, CASE WHEN i = 0 "
              "THEN 'rare' WHEN (i * 7) % 3 = 0 THEN 'b' ELSE 'a' END FROM n;");
  const struct {
    const char* environment;
    const char* options;
    const char* root;  // The root's records, of which none is of the rare class.
  } cases[] = {
      {"", "'-S -sampleFraction 0.5'", "\npoints 51 error 19 distribution 0 32 19 "},
      {"ZOR_MISS_VAL_X_ROW=1 ", "''", "\npoints 99 error 33 distribution 0 66 33 "},
  };
  ZORMsg service;
  const ZORMsg::Scope scope(service);
  for (const auto& c : cases) {
    dir.run("sqlite3 data.db 'DROP TABLE IF EXISTS o;'");
    const auto run = dir.run(std::string(c.environment) +
                             "zormine tree train --db data.db --table t --target class "
                             "--out r.res --options " +
                             c.options);
    ASSERT_EQ(run.status, 0) << c.options << run.errors;
    const std::string tree = prunedTree(dir.read("r.res"));
    EXPECT_TRUE(tree.starts_with("\nmode 0\nclasses 3 features 2\n")) << c.options << tree;
    EXPECT_NE(tree.find(c.root), std::string::npos) << c.options << tree;
    const auto applied =
        dir.run("zormine tree apply --db data.db --table t --model r.res --into o");
    EXPECT_EQ(applied.status, 0) << c.options << applied.errors;
    EXPECT_EQ(zorTreeClassConvertV6XML(dir.path("r.res").c_str(), dir.path("r.xml").c_str()), kDone)
        << c.options;
  }
}

// A training run counts a missing number as 0, which scoring does not: it names each field that
// has missing numbers once, with their count among the records that it grows from, unless a
// variable says how to take them.
TEST(TreeRuns, WarnOnceOfEachFieldWhoseMissingNumbersCountAs0) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, y REAL, z REAL, class TEXT); "
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
              "INSERT INTO t SELECT CASE WHEN i % 10 = 0 THEN NULL ELSE 5 + i % 7 END, "
              "CASE WHEN i % 100 = 0 THEN NULL ELSE i % 3 END, i, "
              "CASE WHEN i % 10 = 0 OR i % 2 = 0 THEN 'b' ELSE 'a' END FROM n;");
  const std::string train = "zormine tree train --db data.db --table t --target class --out r.res";
  const auto warning = [](const char* field, int count) {
    return std::string("zormine: warning: The numeric field ") + field + " has no value in " +
           std::to_string(count) +
           " of the records that the tree grows from, and a tree run counts such a value as 0, "
           "though scoring takes it as missing; set ZOR_MISS_VAL_X_COL to keep them missing, or "
           "ZOR_MISS_VAL_X_ROW to leave those records out.\n";
  };
  const auto run = dir.run(train);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, warning("x", 30) + warning("y", 3));
  for (const char* variable : {"ZOR_MISS_VAL_X_COL=1 ", "ZOR_MISS_VAL_X_ROW=1 "}) {
    const auto kept = dir.run(variable + train);
    EXPECT_EQ(kept.status, 0) << variable << kept.errors;
    EXPECT_EQ(kept.errors, "") << variable;
  }
}

// A request for the usage text prints it and writes nothing: neither the result file, which keeps
// what it held, nor the output table.
TEST(TreeRuns, HelpLeavesTheResultFileAlone) {
  test::ScratchDirectory dir;
  createTable(dir, "CREATE TABLE t (x REAL, class TEXT); INSERT INTO t VALUES (1,'a'),(2,'b');");
  dir.write("r.res", "an earlier result\n");
  const auto run = dir.run(
      "zormine tree train --db data.db --table t --target class --fields x --out r.res "
      "--into o --options '-growthSize 2 -help'");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "sliq usage:\n\n    sliq -par <parfile>\n\n");
  EXPECT_EQ(dir.read("r.res"), "an earlier result\n");
  EXPECT_EQ(dir.run("sqlite3 data.db .tables").output, "t\n");
}

// A test run's records of a class that the tree does not know are errors, and the prediction
// table has a row for that class: of the two c records, x = 2 is taken for a and x = 7 for b.
TEST(TreeRuns, TestRunCountsClassesTheTreeDoesNotKnow) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, class TEXT); INSERT INTO t VALUES "
              "(1,'a'),(2,'a'),(3,'a'),(4,'b'),(5,'b'),(6,'b'),(7,'b'),(8,'b'); "
              "CREATE TABLE u (x REAL, class TEXT); INSERT INTO u VALUES "
              "(1,'a'),(2,'c'),(5,'b'),(7,'c'),(8,'b');");
  ASSERT_EQ(dir.run("zormine tree train --db data.db --table t --target class --fields x "
                    "--out m.res --options '-pruneFactor 0.5'")
                .status,
            0);
  const auto run = dir.run(
      "zormine tree test --db data.db --table u --target class --fields x --model m.res "
      "--out t.res");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string file = dir.read("t.res");
  EXPECT_NE(
      file.find("<X-Predictions actual=\"c\">\n      <Array n=\"2\" type=\"int\">1 1</Array>"),
      std::string::npos)
      << file;
  EXPECT_EQ(reportedErrors(file), (std::pair<long, double>{2, 40.0}));
}

// Classifying 250 records again after growth reports its progress every 250 / 100 = 2 records, at
// 0, 2 / 250, 4 / 250 … and 1 at the end, not only once when it is done.
TEST(TreeRuns, ClassifyingReportsItsProgressAsItGoes) {
  test::ScratchDirectory dir;
  std::vector<test::Row> rows;
  rows.reserve(250);
  for (int i = 0; i < 250; ++i) {
    rows.push_back({static_cast<double>((i * 37) % 101), std::string(i % 3 == 0 ? "a" : "b")});
  }
  test::MemoryTable table(
      {{"x", ZOR_FieldType::kContinuous}, {"class", ZOR_FieldType::kCategorical}}, rows);
  ZORTreeClassifParameters parameters;
  parameters.pcvDataSourceInput = &table;
  parameters.pcvInputFields = {"x"};
  parameters.pcvClassField = "class";
  parameters.pcvResultFile = dir.path("r.res");
  parameters.pcvTempDirectory = dir.path();
  ZORMsg service;
  std::vector<double> progress;
  service.onStatus = [&](const RunStatus& status) {
    if (status.phase == msg::kPhaseClassifying) progress.push_back(status.progress);
  };
  ZORMsg::Scope scope(service);
  std::ostringstream console;
  ASSERT_EQ(runTreeTraining(parameters, {"test"}, "", console).status, 0);
  std::vector<double> expected{0.0};
  for (int count = 0; count < 250; count += 2) expected.push_back(count / 250.0);
  expected.push_back(1.0);
  EXPECT_EQ(progress, expected);
}

// A test or apply run on data without a field of the tree says that the data lacks it.
TEST(TreeRuns, NameTheFieldThatTheDataLacks) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, y REAL, class TEXT); INSERT INTO t VALUES "
              "(1,1,'a'),(2,1,'a'),(3,1,'a'),(4,1,'b'),(5,1,'b'),(6,1,'b'); "
              "CREATE TABLE u (x REAL, class TEXT); INSERT INTO u VALUES (1,'a');");
  ASSERT_EQ(dir.run("zormine tree train --db data.db --table t --target class --fields x,y "
                    "--out m.res")
                .status,
            0);
  for (const char* run : {"test --target class --out t.res", "apply --into o"}) {
    const auto outcome =
        dir.run(std::string("zormine tree ") + run + " --db data.db --table u --model m.res");
    EXPECT_NE(outcome.status, 0) << run;
    EXPECT_EQ(outcome.errors,
              "zormine: The tree uses the field y, which the data (place 1) or the model (place 2) "
              "does not have: place 1.\n")
        << run;
  }
}

// A run that ends early writes its tree as the state it reached has it: the tree grown so far
// while growing, the unpruned tree once grown unless it was written already, the tree pruned so
// far while pruning, and nothing before growth or after pruning.
TEST(TreeRuns, ReportTheTreeInTheStateReached) {
  test::ScratchDirectory dir;
  std::vector<test::Row> rows;
  rows.reserve(8);
  for (int i = 1; i <= 8; ++i)
    rows.push_back({static_cast<double>(i), std::string(i <= 3 ? "a" : "b")});
  test::MemoryTable table(
      {{"x", ZOR_FieldType::kContinuous}, {"class", ZOR_FieldType::kCategorical}}, rows);
  ZORTreeClassifParameters parameters;
  parameters.pcvDataSourceInput = &table;
  parameters.pcvInputFields = {"x"};
  parameters.pcvClassField = "class";
  TreeOptions options;
  options.WorkSpace = dir.path();
  std::ostringstream out;
  SPRINTClassifier classifier(options, parameters, {"t"}, out);
  ASSERT_EQ(classifier.parseParamFile(), 0);
  classifier.initialize();
  classifier.build();
  std::ostringstream unpruned, pruned;
  classifier.printClassificationTree(kUnprunedLabel, unpruned);
  classifier.printClassificationTree(kPrunedLabel, pruned);
  ASSERT_NE(unpruned.str().find("x\n < 3.5\n"), std::string::npos) << unpruned.str();
  const struct {
    int state;
    int unprunedWritten;
    std::string expected;
  } cases[] = {{0, 1, ""}, {1, 1, unpruned.str()}, {3, 1, unpruned.str()},
               {4, 1, ""}, {4, 0, unpruned.str()}, {5, 1, pruned.str()},
               {6, 1, ""}};
  for (const auto& c : cases) {
    out.str("");
    options.CurrentState = c.state;
    options.UnprunedTree = c.unprunedWritten;
    classifier.ReportCurrentState();
    EXPECT_EQ(out.str(), c.expected) << c.state << " " << c.unprunedWritten;
  }

  // Records read for growth are held in the attribute lists until growth or cleanup releases them.
  SPRINTClassifier reading(options, parameters, {"t"}, out);
  ASSERT_EQ(reading.parseParamFile(), 0);
  reading.initialize();
  EXPECT_GE(reading.budget().used(), 8 * AttArray::kRecordBytes);
  reading.cleanup();
  EXPECT_EQ(reading.budget().used(), 0);
}

// The nodes of the unpruned tree in a result file.
std::string unprunedTree(const std::string& file) {
  const auto at = file.find("ZORSLIQLABEL___ unpruned.tree");
  const auto mode = at == std::string::npos ? at : file.find("\nmode ", at);
  if (mode == std::string::npos) return "";
  const auto nodes = file.find("\n\n", mode);
  const auto end = file.find("\n\nZORSLIQLABEL___", nodes + 2);
  return file.substr(nodes + 2, end == std::string::npos ? end : end - nodes - 2);
}

// Eight records (x, y, class): (1,8,a) (2,2,a) (3,6,a) (4,4,b) (5,5,b) (6,1,a) (7,7,b) (8,3,b).
// At the root, GINI over x (a a a b b a b b) is best after three records, 5 × 8/25 = 1.6 against
// 6 × 16/36 = 2.67 for y's best (a a | b b b a b a): x < 3.5. Side 0 holds 3 a and is a finished
// leaf; side 1 holds 1 a and 4 b, counts the unified pass takes from the root's best split. It
// evaluates side 1 while the root's lists are distributed: over y (a b b b b) the split after the
// first record is pure, at (1 + 3) / 2 = 2. With a depth limit of 2 side 1 stays a leaf, with the
// counts of the root's split.
TEST(TreeRuns, UnifiedPassGrowsTheTreeOfAHandCalculation) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, y REAL, class TEXT); INSERT INTO t "
              "VALUES (1,8,'a'),(2,2,'a'),(3,6,'a'),(4,4,'b'),(5,5,'b'),(6,1,'a'),"
              "(7,7,'b'),(8,3,'b');");
  const std::string train =
      "zormine tree train --db data.db --table t --target class --fields x,y ";
  const std::string root =
      "a\npoints 8 error 4 distribution 4 4  children 2 test \nx\n < 3.5\n"
      "a\npoints 3 error 0 distribution 3 0  children 0 \n";
  const std::string grown = root +
                            "b\npoints 5 error 1 distribution 1 4  children 2 test \ny\n < 2\n"
                            "a\npoints 1 error 0 distribution 1 0  children 0 \n"
                            "b\npoints 4 error 0 distribution 0 4  children 0 ";
  const std::string limited = root + "b\npoints 5 error 1 distribution 1 4  children 0 ";
  const struct {
    const char* options;
    const std::string& tree;
  } cases[] = {{"-unified", grown},
               {"'-unified -onDisk'", grown},
               {"'-unified -onDisk -depthFirst'", grown},
               {"'-unified -growthDepth 2'", limited},
               {"'-unified -depthFirst -growthDepth 2'", limited},
               {"'-growthDepth 2'", limited}};
  for (const auto& c : cases) {
    const auto run = dir.run(train + "--out r.res --options " + c.options);
    ASSERT_EQ(run.status, 0) << c.options << run.errors;
    EXPECT_EQ(unprunedTree(dir.read("r.res")), c.tree) << c.options;
  }

  // A regression tree: the children's sums come from the parent's best split (whole-number
  // targets keep the sums exact), and the tree is the one the separate passes grow.
  createTable(dir,
              "CREATE TABLE r (x REAL, colour TEXT, v REAL); "
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
              "INSERT INTO r SELECT (i * 37) % 101, CASE i % 3 WHEN 0 THEN 'red' "
              "WHEN 1 THEN 'green' ELSE 'blue' END, "
              "((i * 37) % 101) / 10 + (i % 3) * 5 + i % 7 FROM n;");
  const std::string regression =
      "zormine tree train --db data.db --table r --target v --fields x,colour --out ";
  ASSERT_EQ(dir.run(regression + "separate.res").status, 0);
  const std::string separate = unprunedTree(dir.read("separate.res"));
  ASSERT_NE(separate.find(" sum 2517 sqSum 37541 children 2 test \ncolour\n"), std::string::npos);
  for (const char* options : {"-unified", "'-unified -onDisk'", "'-unified -depthFirst'"}) {
    ASSERT_EQ(dir.run(regression + "unified.res --options " + options).status, 0) << options;
    EXPECT_EQ(unprunedTree(dir.read("unified.res")), separate) << options;
  }
}

// A prune run of the unpruned tree gives the pruned tree of a build run with the same settings,
// and its errors. The file holds no distributions of the unpruned tree, so the run writes none;
// pruning the pruned tree again keeps the tree and its distributions.
TEST(TreeRuns, PruneRunGivesThePrunedTree) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, class TEXT); INSERT INTO t VALUES "
              "(1,'a'),(2,'a'),(3,'a'),(4,'b'),(5,'b'),(6,'b'),(7,'b'),(8,'b');");
  const std::string train = "zormine tree train --db data.db --table t --target class --fields x ";
  // The split x < 3.5 costs 1 + 1 + (1 + 1) = 4 bits. At a prune factor of 0.5 the root as a leaf
  // costs 1 + 3 / 0.5 = 7 and the split stays; at 1 it costs 1 + 3 = 4, no more, and is cut.
  ASSERT_EQ(dir.run(train + "--out kept.res --options '-pruneFactor 0.5'").status, 0);
  ASSERT_EQ(dir.run(train + "--out cut.res").status, 0);
  const std::string kept = dir.read("kept.res");
  ASSERT_NE(prunedTree(kept).find("x\n < 3.5\n"), std::string::npos) << kept;

  const auto pruned = dir.run(train + "--out again.res --options '-prune unpruned -in kept.res'");
  ASSERT_EQ(pruned.status, 0) << pruned.output << pruned.errors;
  const std::string again = dir.read("again.res");
  EXPECT_EQ(prunedTree(again), prunedTree(dir.read("cut.res"), false));
  EXPECT_NE(prunedTree(again).find("b\npoints 8 error 3 distribution 3 5  children 0 \n"),
            std::string::npos);
  EXPECT_NE(again.find("Errors            = 3 (37.5%)"), std::string::npos) << again;
  EXPECT_EQ(again.find("pruned.tree.distr"), std::string::npos);

  const auto twice =
      dir.run(train + "--out twice.res --options '-prune pruned -in kept.res -pruneFactor 0.5'");
  ASSERT_EQ(twice.status, 0) << twice.output << twice.errors;
  EXPECT_EQ(prunedTree(dir.read("twice.res")), prunedTree(kept));
  EXPECT_NE(dir.read("twice.res").find("Errors            = 0 (0%)"), std::string::npos);
}

// A test or apply run reads a tree file's numbers as the SQL import does: a threshold that is no
// finite float, a regression tree's value that is none, or a count that is no whole number in
// digits makes the file out of form.
TEST(TreeRuns, RefuseTreeFilesWhoseNumbersAreOutOfForm) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, class TEXT, y REAL); INSERT INTO t VALUES "
              "(1,'a',1),(2,'a',1),(3,'a',1),(4,'b',9),(5,'b',9),(6,'b',9),(7,'b',9),(8,'b',9);");
  const std::string train =
      "zormine tree train --db data.db --table t --fields x --options "
      "'-pruneFactor 0.5' --out ";
  ASSERT_EQ(dir.run(train + "class.res --target class").status, 0);
  ASSERT_EQ(dir.run(train + "y.res --target y").status, 0);
  const auto edited = [&](const std::string& file, const std::string& from, const std::string& to) {
    std::string text = dir.read(file);
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    dir.write("edited.res", text);
  };
  const struct {
    const char* file;
    const char* from;
    const char* to;
    const char* place;
  } cases[] = {
      {"class.res", " < 3.5\n", " < nan\n", "(place 4)"},
      {"class.res", " < 3.5\n", " < 1e39\n", "(place 4)"},
      {"y.res", "\n9\npoints", "\ninf\npoints", "(place 1)"},
      // A count is a whole number in digits alone, of 64 bits at most.
      {"class.res", "points 3 error", "points 99999999999999999999 error", "(place 2)"},
      {"class.res", "points 3 error", "points +3 error", "(place 2)"},
      {"class.res", "points 3 error", "points 3e0 error", "(place 2)"},
  };
  for (const auto& c : cases) {
    edited(c.file, c.from, c.to);
    ASSERT_NE(dir.read("edited.res"), dir.read(c.file)) << c.to;
    const auto run = dir.run(
        "zormine tree apply --db data.db --table t --model edited.res "
        "--into o");
    EXPECT_NE(run.status, 0) << c.to;
    EXPECT_NE(run.errors.find(c.place), std::string::npos) << c.to << run.errors;
  }
}

// At the root x < 3.5 leaves 3 a (GINI 5/8 × 0.48 = 0.3 against 0.44 for colour and x < 4.5);
// the other side splits purely by colour: blue (the test's set) c, red b. Each leaf's rule names
// the path to it, each condition with the side that leads there.
TEST(TreeRuns, ListTheRuleOfEachLeaf) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, colour TEXT, class TEXT); INSERT "
              "INTO t VALUES (1,'red','a'),(2,'blue','a'),(3,'red','a'),(4,'red','b'),"
              "(5,'blue','c'),(6,'red','b'),(7,'blue','c'),(8,'red','b');");
  const auto run = dir.run(
      "zormine tree train --db data.db --table t --target class --fields x,colour --out r.res "
      "--options '-text rules.txt -pruneFactor 0.5'");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(dir.read("rules.txt"),
            "Command Line: zormine tree train -text rules.txt -pruneFactor 0.5 \n"
            "Program Version: March 1, 1998\nOutput File Version: 2.0\n\n\n"
            "        Classification Rules\n        ~~~~~~~~~~~~~~~~~~~~\n\n\n"
            "\tIf ( x: < 3.5 )\n\tthen a\n"
            "\tIf ( x: >= 3.5 )\n\tand ( colour: in  [ blue ] )\n\tthen c\n"
            "\tIf ( x: >= 3.5 )\n\tand ( colour: not in  [ blue ] )\n\tthen b\n");
  EXPECT_NE(dir.read("r.res").find("\nCommand Line: zormine tree train -text rules.txt "
                                   "-pruneFactor 0.5 \nProgram Version: March 1, 1998\n"),
            std::string::npos);
}

// A rules text that cannot be written fails the run with its name and the system's reason, and
// the run's result is not written either.
TEST(TreeRuns, FailWhereTheRulesCannotBeWritten) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, class TEXT); INSERT INTO t VALUES "
              "(1,'a'),(2,'a'),(3,'a'),(4,'b'),(5,'b'),(6,'b'),(7,'b'),(8,'b');");
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {{"/dev/full", "No space left on device"},
               {"absent/rules.txt", "No such file or directory"}};
  for (const auto& c : cases) {
    const auto run = dir.run(
        "zormine tree train --db data.db --table t --target class --out r.res --options "
        "'-pruneFactor 0.5 -text " +
        std::string(c.file) + "'");
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.errors, "zormine: The rules text \"" + std::string(c.file) +
                              "\" cannot be written: " + c.reason + ".\n");
    EXPECT_EQ(std::ranges::count(dir.list(), std::string("r.res")), 0) << c.file;
  }
}

// Three pure leaves of 3 a, 5 b and 5 c among 13 records. The largest classes come first (b before
// c on a tie, in class order); each chart takes its class's leaf first, then the others: x goes
// 5 / 13, 10 / 13, 1 and y reaches 1 at once. The third chart is not written.
TEST(TreeRuns, WriteAGainChartForEachOfTheLargestClasses) {
  test::ScratchDirectory dir;
  createTable(dir,
              "CREATE TABLE t (x REAL, class TEXT); INSERT INTO t VALUES "
              "(1,'a'),(2,'a'),(3,'a'),(3.5,'b'),(4,'b'),(5,'b'),(6,'b'),(7,'b'),"
              "(8,'c'),(9,'c'),(10,'c'),(11,'c'),(12,'c');");
  const auto run = dir.run(
      "zormine tree train --db data.db --table t --target class --fields x --out r.res "
      "--options '-numGainCharts 2 -pruneFactor 0.5'");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("Gain charts are written for 2 of the 3 classes."), std::string::npos);
  const std::string file = dir.read("r.res");
  const auto chart = [](const char* label) {
    return std::string(
               "ZOR-DATA-SAMPLE\tZOR-CLASSIFICATION-GAIN-CHART___ gain.chart\nchart\t1\n"
               "title\tclass = ") +
           label +
           "\naxes\tshare of records [%]\tshare of records with class label value [%]\n"
           "fields\tx axis\ty axis\nrecord\t0\t0\nrecord\t0.38461538461538464\t1\n"
           "record\t0.7692307692307693\t1\nrecord\t1\t1\n";
  };
  const auto first = file.find(chart("b"));
  ASSERT_NE(first, std::string::npos) << file;
  EXPECT_EQ(file.substr(first), chart("b") + "\n" + chart("c"));
}

}  // namespace
}  // namespace zor::tree
