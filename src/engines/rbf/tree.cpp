#include "engines/rbf/tree.h"

#include <algorithm>

namespace zor {

ZORTree::ZORTree() { sons_.reserve(2); }

// A son deleted with sons of its own would delete them inside its destructor, one call deeper for
// each level. So the subtree is taken down from its leaves: go down to a node without sons, delete
// it, and carry on from its parent with the places after it. Each node's parent and position are
// set on the way down, whatever they held, so that the climb comes back here. Nothing is allocated.
ZORTree::~ZORTree() {
  ZORTree* node = this;
  std::size_t place = 0;
  for (;;) {
    while (place < node->sons_.size() && node->sons_[place] == nullptr) ++place;
    if (place < node->sons_.size()) {
      ZORTree* son = node->sons_[place].get();
      son->parent_ = node;
      son->position_ = static_cast<long>(place);
      node = son;
      place = 0;
    } else if (node != this) {
      ZORTree* parent = node->parent_;
      place = static_cast<std::size_t>(node->position_);
      parent->sons_[place++].reset();
      node = parent;
    } else {
      break;
    }
  }
  if (parent_ != nullptr && parent_->getSon(position_) == this) {
    // This node is being destroyed by its owner, which must not do so again.
    static_cast<void>(parent_->sons_[position_].release());
  }
}

void ZORTree::setSon(std::unique_ptr<ZORTree> son, long position) {
  if (position < 0) return;
  if (position >= std::ssize(sons_)) sons_.resize(position + 1);
  sons_[position] = std::move(son);
}

ZORTree* ZORTree::addAsSon(long position, std::unique_ptr<ZORTree> son) {
  ZORTree* added = son.get();
  son->setParent(this);
  son->setPosition(position);
  setSon(std::move(son), position);
  return added;
}

bool ZORTree::isLeaf() const {
  return std::ranges::all_of(sons_, [](const auto& son) { return son == nullptr; });
}

ZORTree* ZORTree::setToRoot() {
  ZORTree* node = this;
  while (node->parent_ != nullptr) node = node->parent_;
  return node;
}

ZORTree* ZORTree::setToFirst(ZORTreeTraversalOrder order) { return setToNextNode(order); }

ZORTree* ZORTree::setToNextNode(ZORTreeTraversalOrder order) {
  ZORTree* node = this;
  switch (order) {
    case ZORTreeTraversalOrder::kInOrder:
      while (node->getSon(0) != nullptr) node = node->getSon(0);
      return node;
    case ZORTreeTraversalOrder::kPostOrder:
      for (;;) {
        if (ZORTree* left = node->getSon(0)) {
          node = left;
        } else if (ZORTree* right = node->getSon(1)) {
          node = right;
        } else {
          return node;
        }
      }
    default:
      return node;
  }
}

ZORTree* ZORTree::setToNext(ZORTreeTraversalOrder order) {
  switch (order) {
    case ZORTreeTraversalOrder::kPreOrder: {
      if (ZORTree* left = getSon(0)) return left;
      if (ZORTree* right = getSon(1)) return right;
      for (ZORTree* m = this; m != nullptr; m = m->parent_) {
        if (m->position_ == 0 && m->parent_ != nullptr && m->parent_->getSon(1) != nullptr) {
          return m->parent_->getSon(1);
        }
      }
      return nullptr;
    }
    case ZORTreeTraversalOrder::kInOrder: {
      if (ZORTree* right = getSon(1)) return right->setToNextNode(order);
      if (parent_ != nullptr && position_ == 0) return parent_;
      for (ZORTree* m = parent_; m != nullptr; m = m->parent_) {
        if (m->position_ == 0) return m->parent_;
      }
      return nullptr;
    }
    case ZORTreeTraversalOrder::kPostOrder: {
      if (position_ == 1 && parent_ != nullptr) return parent_;
      for (ZORTree* m = this; m != nullptr; m = m->parent_) {
        if (m->position_ == 0 && m->parent_ != nullptr) {
          ZORTree* right = m->parent_->getSon(1);
          return right != nullptr ? right->setToNextNode(order) : m->parent_;
        }
      }
      return nullptr;
    }
  }
  return this;
}

ZORTree* ZORTree::findNode(long number) {
  for (ZORTree* node = this; node != nullptr;) {
    if (node->nodeNumber_ == number) return node;
    // The next node in pre-order within this subtree.
    ZORTree* next = nullptr;
    for (const auto& son : node->sons_) {
      if (son != nullptr) {
        next = son.get();
        break;
      }
    }
    while (next == nullptr && node != this) {
      ZORTree* parent = node->parent_;
      for (std::size_t i = node->position_ + 1; i < parent->sons_.size() && next == nullptr; ++i) {
        next = parent->sons_[i].get();
      }
      node = parent;
    }
    node = next;
  }
  return nullptr;
}

}  // namespace zor
