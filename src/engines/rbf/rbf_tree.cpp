/*
 * Descends to the leaf owning the record, turning side 1 or 2 into son 0 or 1.
 */
#include "engines/rbf/rbf_tree.h"

namespace zor {

ZORRegion* ZORRBFTree::determineOwner() const {
  const ZORRBFTree* node = this;
  while (!node->isLeaf()) node = node->son(node->region_->getSubdivisionNumber() - 1);
  return node->region_.get();
}

}  // namespace zor
