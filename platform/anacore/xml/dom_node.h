// A handle on one element of a parsed document, valid as long as the document lives.
//
// A null handle stands for "no such element". It has no name, attributes or children, so that
// look-ups can be chained and tested once. Names are ASCII; texts come back as UTF-8. Nothing here
// recurses, however deep the document is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

class DOM_Node;
using DOM_Element = DOM_Node;
using DOM_NodeList = std::vector<DOM_Node>;

class DOM_Node {
 public:
  DOM_Node() = default;
  explicit operator bool() const { return element_ != nullptr; }
  bool operator==(const DOM_Node&) const = default;

  std::string getTagName() const;
  bool elementHasTagName(std::string_view name) const;

  // Nothing when the attribute is absent or does not hold a number of the kind asked for.
  std::optional<std::string> getAttributeValue(std::string_view name) const;
  std::optional<double> getRealAttribute(std::string_view name) const;
  std::optional<long> getIntegerAttribute(std::string_view name) const;

  // The character data directly inside the element, CDATA sections included.
  std::string getText() const;

  DOM_Node getFirstElementChild() const;
  DOM_Node getNextElementSibling() const;
  DOM_Node getFirstElementChildWithName(std::string_view name) const;
  DOM_Node getNextElementSiblingWithName(std::string_view name) const;
  DOM_NodeList getElementChildrenWithName(std::string_view name) const;
  // The elements of that name at any depth below this one, in document order.
  DOM_NodeList getElementsByTagName(std::string_view name) const;

 private:
  friend class ZORDOMDocument;
  explicit DOM_Node(const void* element) : element_(element) {}

  // A Xerces element. It is kept untyped so that no other file needs the Xerces headers.
  const void* element_ = nullptr;
};

}  // namespace zor
