/*
 * Reads names, attributes, text and neighbouring elements from a Xerces tree through handles that
 * hold an untyped pointer. A method tests the handle, or builds on one that does, casts the
 * pointer back with typed() and asks Xerces. UTF-16 results become UTF-8, and elements are wrapped
 * in new handles. Searches by name compare in equals() and give an empty result when nothing fits,
 * so a failed step passes through a chain of calls.
 */
#include "anacore/xml/dom_node.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include "anacore/text/numbers.h"
#include "anacore/text/zor_string.h"

namespace zor {
namespace {

using xercesc::DOMElement;
using xercesc::DOMNode;

// The pointer must have been stored as a DOMElement pointer, since a cast from void cannot adjust
// the address for another base class.
const DOMElement* typed(const void* element) { return static_cast<const DOMElement*>(element); }

// Needs null-terminated units. A shorter name fails inside the loop: "ab" against "abc" meets the
// terminator where c is expected. The final test turns away a longer one, such as "abcd".
bool equals(const XMLCh* units, std::string_view ascii) {
  for (const char c : ascii) {
    if (*units++ != static_cast<XMLCh>(c)) return false;
  }
  return *units == 0;
}

// The candidate itself may be the answer, and null gives null.
const DOMElement* firstNamed(const DOMElement* candidate, std::string_view name) {
  while (candidate != nullptr && !equals(candidate->getTagName(), name)) {
    candidate = candidate->getNextElementSibling();
  }
  return candidate;
}

// The element after `element` in document order, as long as it lies below `top`.
const DOMElement* nextBelow(const DOMElement* element, const DOMElement* top) {
  if (const DOMElement* child = element->getFirstElementChild()) return child;
  // A leaf climbs until an ancestor has a next sibling. Reaching top ends the walk before top's
  // own siblings are looked at, so nothing outside its subtree is returned.
  for (; element != top; element = static_cast<const DOMElement*>(element->getParentNode())) {
    if (const DOMElement* sibling = element->getNextElementSibling()) return sibling;
  }
  return nullptr;
}

}  // namespace

std::string DOM_Node::getTagName() const {
  return *this ? ZORString::fromUTF16(typed(element_)->getTagName()) : std::string();
}

bool DOM_Node::elementHasTagName(std::string_view name) const {
  return *this && equals(typed(element_)->getTagName(), name);
}

std::optional<std::string> DOM_Node::getAttributeValue(std::string_view name) const {
  if (!*this) return std::nullopt;
  // Searching by index spares converting the name to UTF-16. An attribute that is present but
  // empty gives an empty string, not nullopt.
  const xercesc::DOMNamedNodeMap* attributes = typed(element_)->getAttributes();
  for (XMLSize_t i = 0, count = attributes->getLength(); i < count; ++i) {
    const DOMNode* attribute = attributes->item(i);
    if (equals(attribute->getNodeName(), name)) {
      return ZORString::fromUTF16(attribute->getNodeValue());
    }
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
  if (!*this) return {};
  std::u16string units;
  for (const DOMNode* child = typed(element_)->getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    const auto type = child->getNodeType();
    if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) {
      // The pieces are joined before the conversion. With a comment between them, a and b come
      // back as ab; text inside child elements is left out.
      units += child->getNodeValue();
    }
  }
  return ZORString::fromUTF16(units);
}

DOM_Node DOM_Node::getFirstElementChild() const {
  return DOM_Node(*this ? typed(element_)->getFirstElementChild() : nullptr);
}

DOM_Node DOM_Node::getNextElementSibling() const {
  return DOM_Node(*this ? typed(element_)->getNextElementSibling() : nullptr);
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
  const DOMElement* top = typed(element_);
  for (const DOMElement* element = top; (element = nextBelow(element, top)) != nullptr;) {
    if (equals(element->getTagName(), name)) found.push_back(DOM_Node(element));
  }
  return found;
}

}  // namespace zor
