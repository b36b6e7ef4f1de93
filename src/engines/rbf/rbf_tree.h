// The region tree of an RBF model: a binary ZORTree whose nodes each own one region. The split
// hyperplanes of the inner regions divide the input space, and the leaves are the regions that a
// record can fall into.
//
// Every inner node has both sons. One thread at a time.
#pragma once

#include <memory>

#include "engines/rbf/region.h"
#include "engines/rbf/tree.h"

namespace zor {

class ZORRBFTree : public ZORTree {
 public:
  ZORRBFTree() = default;
  explicit ZORRBFTree(std::unique_ptr<ZORRegion> region) : region_(std::move(region)) {}

  ZORRegion* getRegion() const { return region_.get(); }
  void setRegion(std::unique_ptr<ZORRegion> region) { region_ = std::move(region); }

  ZORRBFTree* son(long position) const { return static_cast<ZORRBFTree*>(getSon(position)); }

  // The leaf region that owns the current record: from this node down, each inner region sends the
  // record to son 0 on the positive side of its hyperplane and to son 1 otherwise.
  ZORRegion* determineOwner() const;

  // A console picture of the region numbers, and a console self-test (tree_print.cpp). The grid
  // holds kGridSize rows of kGridSize entries; nodes deeper than its rows are left out.
  static constexpr long kGridSize = 40;
  void printTree(long depth, long column, long row, long* grid) const;
  void printTreeOnScreen() const;
  // Grows a fixed tree of 16 further nodes under this node, numbered as their regions, and writes
  // the picture, the three walks and the owner of the current record. Only for a lone root with a
  // region, whose model the new regions share; any other node is left as it is.
  void testTree();

 private:
  std::unique_ptr<ZORRegion> region_;
};

}  // namespace zor
