/*
 * Appends the parts of a shape in document order, unescaped and unchecked, so a test can slip in
 * other attributes, extra elements or a fault.
 */
#include "framework/documents.h"

namespace zor::test {

std::string pmmlDocument(const DocumentShape& shape) {
  std::string document = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  // An empty version still writes the attribute, with nothing between its quotes.
  document.append(R"(<PMML version=")").append(shape.version).append(R"(">)");
  document.append(R"(<Header copyright="test"/><DataDictionary numberOfFields="1">)");
  document.append(R"(<DataField name="c" )").append(shape.targetType).append("/>");
  document.append("</DataDictionary>").append(shape.beforeModel);
  document.append("<").append(shape.element).append(" ").append(shape.attributes).append(">");
  document.append(R"(<MiningSchema><MiningField name="c" usageType="predicted"/></MiningSchema>)");
  document.append(shape.content).append("</").append(shape.element).append(">");
  return document.append("</PMML>");
}

}  // namespace zor::test
