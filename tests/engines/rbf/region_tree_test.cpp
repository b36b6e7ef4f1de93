#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engines/rbf/rbf_tree.h"
#include "engines/rbf/tree.h"
#include "support/small_stack.h"

namespace zor::test {
namespace {

std::unique_ptr<ZORTree> node(long number) {
  auto made = std::make_unique<ZORTree>();
  made->setNodeNumber(number);
  return made;
}

std::string walk(ZORTree& root, ZORTreeTraversalOrder order) {
  std::string numbers;
  for (ZORTree* at = root.setToFirst(order); at != nullptr; at = at->setToNext(order)) {
    numbers += std::to_string(at->getNodeNumber());
  }
  return numbers;
}

TEST(RegionTree, WalksInTheThreeOrders) {
  // 0(1(3), 2(4, 5)), with 3 at position 0 of 1.
  ZORTree root;
  ZORTree* one = root.addAsSon(0, node(1));
  ZORTree* two = root.addAsSon(1, node(2));
  one->addAsSon(0, node(3));
  two->addAsSon(0, node(4));
  two->addAsSon(1, node(5));
  EXPECT_EQ(walk(root, ZORTreeTraversalOrder::kPreOrder), "013245");
  EXPECT_EQ(walk(root, ZORTreeTraversalOrder::kInOrder), "310425");
  EXPECT_EQ(walk(root, ZORTreeTraversalOrder::kPostOrder), "314520");
  EXPECT_EQ(root.findNode(4), two->getSon(0));
  EXPECT_EQ(root.findNode(7), nullptr);
  EXPECT_EQ(two->findNode(3), nullptr);

  // A node with only son 1 comes before it in pre-order and after it in post-order.
  ZORTree lone;
  lone.addAsSon(1, node(1))->addAsSon(0, node(2));
  EXPECT_EQ(walk(lone, ZORTreeTraversalOrder::kPreOrder), "012");
  EXPECT_EQ(walk(lone, ZORTreeTraversalOrder::kPostOrder), "210");

  // Emptying the places leaves a leaf.
  one->setSon(nullptr, 0);
  EXPECT_TRUE(one->isLeaf());
  EXPECT_EQ(walk(root, ZORTreeTraversalOrder::kPreOrder), "01245");
}

TEST(RegionTree, PrintsATreeDeeperThanItsGridWithinIt) {
  // A chain of 100 nodes: the picture shows the first 40 rows and writes nothing beyond them.
  ZORRBFModel model;
  model.computeVectorSize();
  ZORRBFTree root(std::make_unique<ZORRegion>(1, -1, &model));
  ZORTree* at = &root;
  for (int depth = 2; depth <= 100; ++depth) {
    at = at->addAsSon(0,
                      std::make_unique<ZORRBFTree>(std::make_unique<ZORRegion>(depth, -1, &model)));
  }
  testing::internal::CaptureStdout();
  root.printTreeOnScreen();
  const std::string picture = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(picture.begin(), picture.end(), '\n'), 1 + ZORRBFTree::kGridSize);
}

// The tree of the self-test, with each node's sons at their places:
//   0(1(3(6, 7(10(14, 15), 11))), 2(4(-, 8), 5(9(12, 13(-, 16)), -)))
// and its walks, worked out by hand.
TEST(RegionTree, SelfTestGrowsItsTreeAndWalksIt) {
  ZORRBFModel model;
  model.computeVectorSize();
  ZORRBFTree root(std::make_unique<ZORRegion>(0, -1, &model));
  root.setNodeNumber(7);
  testing::internal::CaptureStdout();
  root.testTree();
  const std::string out = testing::internal::GetCapturedStdout();
  for (const std::string& line : std::initializer_list<std::string>{
           "Create root node : \t\t0\n", "Create left son of root 0 : \t1\n",
           "Create right son of root 0 : \t2\n", "Create right son of node 4 : \t8\n",
           "Create right son of node 13 : \t16\n",
           // The root's region number in the middle of the picture's first row.
           "Print tree : \n\n" + std::string(2 * ZORRBFTree::kGridSize / 2, ' ') + " 0 ",
           "(preorder) : \t0\nPreOrder traversal :  0 1 3 6 7 10 14 15 11 2 4 8 5 9 12 13 16 \n",
           "(inorder) : \t6\nInOrder traversal :   6 3 14 10 15 7 11 1 0 4 8 2 12 9 13 16 5 \n",
           "(postorder) : \t6\nPostOrder traversal : 6 14 15 10 11 7 3 1 8 4 12 16 13 9 5 2 0 \n",
           // Without directions every region sends the record to son 1: 0, 2, 5, which has none.
           "DetermineOwner of root node : none, region 5 has no son on the side of the record\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\nin\n" << out;
  }
  EXPECT_EQ(root.getNodeNumber(), 0);
  for (long number = 1; number <= 16; ++number) {
    const auto* node = static_cast<ZORRBFTree*>(root.findNode(number));
    ASSERT_NE(node, nullptr) << number;
    EXPECT_EQ(node->getRegion()->getRegionNumber(), number);
  }
  EXPECT_EQ(root.findNode(16)->getParent(), root.findNode(13));
  EXPECT_EQ(root.findNode(16)->getPosition(), 1);
  EXPECT_EQ(root.findNode(13)->getSon(0), nullptr);

  // A tree that has sons already, or a node without a region, is left as it is.
  testing::internal::CaptureStdout();
  root.testTree();
  ZORRBFTree bare;
  bare.testTree();
  const std::string refused = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 2) << refused;
  EXPECT_EQ(root.findNode(17), nullptr);
  EXPECT_EQ(static_cast<ZORRBFTree*>(root.getSon(0))->getRegion()->getRegionNumber(), 1);
  EXPECT_TRUE(bare.isLeaf());
}

// Counts the nodes alive, so that a test sees each node deleted once.
class CountedNode : public ZORTree {
 public:
  CountedNode(long number, long& alive) : alive_(alive) {
    setNodeNumber(number);
    ++alive_;
  }
  CountedNode(const CountedNode&) = delete;
  CountedNode& operator=(const CountedNode&) = delete;
  ~CountedNode() override { --alive_; }

 private:
  long& alive_;
};

TEST(RegionTree, WalksAndDestroysADeepChainOnASmallStack) {
  // 100,000 levels, each split node with a leaf son and a split son. Node k splits, k + 1 is
  // its leaf son and k + 2 its split son.
  constexpr long kLevels = 100000;
  long alive = 0;
  auto root = std::make_unique<CountedNode>(0, alive);
  ZORTree* at = root.get();
  for (long k = 0; k < 2 * kLevels; k += 2) {
    at->addAsSon(0, std::make_unique<CountedNode>(k + 1, alive));
    at = at->addAsSon(1, std::make_unique<CountedNode>(k + 2, alive));
  }
  ASSERT_EQ(alive, 2 * kLevels + 1);
  onSmallStack([&] {
    for (const auto order : {ZORTreeTraversalOrder::kPreOrder, ZORTreeTraversalOrder::kInOrder,
                             ZORTreeTraversalOrder::kPostOrder}) {
      long visited = 0;
      for (ZORTree* node = root->setToFirst(order); node != nullptr;
           node = node->setToNext(order)) {
        ++visited;
      }
      EXPECT_EQ(visited, alive) << static_cast<int>(order);
    }
    EXPECT_EQ(root->findNode(2 * kLevels), at);

    // Sons that the walks do not look at go too: one set without its links, one beyond place 1.
    at->setSon(std::make_unique<CountedNode>(-1, alive), 0);
    at->addAsSon(3, std::make_unique<CountedNode>(-2, alive))
        ->addAsSon(0, std::make_unique<CountedNode>(-3, alive));
    ASSERT_EQ(alive, 2 * kLevels + 4);

    // Cutting the chain below level 1000 leaves the upper part whole.
    ZORTree* cut = root->findNode(2000);
    ZORTree* above = cut->getParent();
    above->setSon(nullptr, 1);
    EXPECT_EQ(alive, 2000);
    EXPECT_EQ(above->getSon(1), nullptr);
    EXPECT_EQ(root->findNode(1999)->getParent(), above);

    root.reset();
    EXPECT_EQ(alive, 0);
  });
}

}  // namespace
}  // namespace zor::test
