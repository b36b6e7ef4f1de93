#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engines/rbf/rbf_tree.h"
#include "engines/rbf/tree.h"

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

}  // namespace
}  // namespace zor::test
