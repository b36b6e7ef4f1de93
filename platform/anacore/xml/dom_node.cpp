#include "anacore/xml/dom_node.h"

#include "anacore/text/numbers.h"
#include "anacore/xml/document_tree.h"

namespace zor {
namespace {

using xml::Element;

const Element* typed(const void* element) { return static_cast<const Element*>(element); }

const Element* firstNamed(const Element* candidate, std::string_view name) {
  while (candidate != nullptr && candidate->name != name) candidate = candidate->nextSibling;
  return candidate;
}

// The element after `element` in document order, as long as it lies below `top`.
const Element* nextBelow(const Element* element, const Element* top) {
  if (element->firstChild != nullptr) return element->firstChild;
  for (; element != top; element = element->parent) {
    if (element->nextSibling != nullptr) return element->nextSibling;
  }
  return nullptr;
}

}  // namespace

std::string DOM_Node::getTagName() const {
  return *this ? std::string(typed(element_)->name) : std::string();
}

bool DOM_Node::elementHasTagName(std::string_view name) const {
  return *this && typed(element_)->name == name;
}

std::optional<std::string> DOM_Node::getAttributeValue(std::string_view name) const {
  if (!*this) return std::nullopt;
  const Element& element = *typed(element_);
  for (std::size_t i = 0; i < element.attributeCount; ++i) {
    if (element.attributes[i].name == name) return std::string(element.attributes[i].value);
  }
  return std::nullopt;
}

std::optional<double> DOM_Node::getRealAttribute(std::string_view name) const {
  const auto text = getAttributeValue(name);
  return text ? zorStringToRealC(*text) : std::nullopt;
}

std::optional<long> DOM_Node::getIntegerAttribute(std::string_view name) const {
  const auto text = getAttributeValue(name);
  return text ? zorStringToInteger(*text) : std::nullopt;
}

std::string DOM_Node::getText() const {
  return *this ? std::string(typed(element_)->text) : std::string();
}

DOM_Node DOM_Node::getFirstElementChild() const {
  return DOM_Node(*this ? typed(element_)->firstChild : nullptr);
}

DOM_Node DOM_Node::getNextElementSibling() const {
  return DOM_Node(*this ? typed(element_)->nextSibling : nullptr);
}

DOM_Node DOM_Node::getFirstElementChildWithName(std::string_view name) const {
  return DOM_Node(firstNamed(typed(getFirstElementChild().element_), name));
}

DOM_Node DOM_Node::getNextElementSiblingWithName(std::string_view name) const {
  return DOM_Node(firstNamed(typed(getNextElementSibling().element_), name));
}

DOM_NodeList DOM_Node::getElementChildrenWithName(std::string_view name) const {
  DOM_NodeList children;
  for (DOM_Node child = getFirstElementChildWithName(name); child;
       child = child.getNextElementSiblingWithName(name)) {
    children.push_back(child);
  }
  return children;
}

DOM_NodeList DOM_Node::getElementsByTagName(std::string_view name) const {
  DOM_NodeList found;
  if (!*this) return found;
  const Element* top = typed(element_);
  for (const Element* element = top; (element = nextBelow(element, top)) != nullptr;) {
    if (element->name == name) found.push_back(DOM_Node(element));
  }
  return found;
}

}  // namespace zor
