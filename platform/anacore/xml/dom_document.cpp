#include "anacore/xml/dom_document.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/internal/ReaderMgr.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/zor_string.h"
#include "anacore/xml/document_memory.h"
#include "anacore/xml/document_tree.h"

namespace zor {
namespace {

using xml::Attribute;
using xml::DocumentArena;
using xml::Element;

// Xerces is started once and never stopped: this library is never unloaded.
void startXerces() {
  [[maybe_unused]] static const bool kStarted = (xercesc::XMLPlatformUtils::Initialize(), true);
}

std::u16string forcedEncoding(const ZORLangContext* context) {
  if (context == nullptr) return {};
  return context->isImageText ? u"UTF-16BE" : ZORString::asUTF16(context->encoding);
}

// UTF-8 of UTF-16 units, without the general converter for the plain ASCII of most markup.
std::string utf8(std::u16string_view units) {
  if (std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit < 0x80; })) {
    return {units.begin(), units.end()};
  }
  return ZORString::fromUTF16(units);
}

// The parser, which tells the encoding that it reads in: the one that it finds at the start, and
// the one that the XML declaration names.
class Parser : public xercesc::SAXParser {
 public:
  Parser(std::string& encoding, xercesc::MemoryManager* memory)
      : SAXParser(nullptr, memory), encoding_(encoding) {}

  void startDocument() override {
    const XMLCh* found = getScanner().getReaderMgr()->getCurrentEncodingStr();
    encoding_ = found != nullptr ? ZORString::fromUTF16(found) : "UTF-8";
    SAXParser::startDocument();
  }
  void XMLDecl(const XMLCh* version, const XMLCh* declared, const XMLCh* standalone,
               const XMLCh* actual) override {
    if (actual != nullptr) encoding_ = ZORString::fromUTF16(actual);
    SAXParser::XMLDecl(version, declared, standalone, actual);
  }

 private:
  std::string& encoding_;
};

// Builds the document's elements from the parser's events, and remembers the first fatal error,
// after which Xerces stops by itself. The elements that are open wait on a stack with the text
// that has come for them so far.
class TreeBuilder : public xercesc::HandlerBase {
 public:
  explicit TreeBuilder(DocumentMemory& memory)
      : arena_(memory), open_(xml::DocumentAllocator<Open>(memory)) {}

  void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override {
    auto* element = arena_.make<Element>();
    element->name = arena_.copy(utf8(name));
    element->attributeCount = attributes.getLength();
    auto* attribute = arena_.make<Attribute>(element->attributeCount);
    element->attributes = attribute;
    for (XMLSize_t i = 0; i < element->attributeCount; ++i, ++attribute) {
      attribute->name = arena_.copy(utf8(attributes.getName(i)));
      attribute->value = arena_.copy(utf8(attributes.getValue(i)));
    }
    if (open_.empty()) {
      root = element;
    } else {
      Open& parent = open_.back();
      element->parent = parent.element;
      (parent.lastChild != nullptr ? parent.lastChild->nextSibling : parent.element->firstChild) =
          element;
      parent.lastChild = element;
    }
    open_.push_back({element, nullptr, Text(xml::DocumentAllocator<char16_t>(arena_.memory()))});
  }

  void endElement(const XMLCh* /*name*/) override {
    Open& closed = open_.back();
    if (!closed.text.empty()) closed.element->text = arena_.copy(utf8(closed.text));
    open_.pop_back();
  }

  void characters(const XMLCh* text, XMLSize_t length) override { addText(text, length); }
  void ignorableWhitespace(const XMLCh* text, XMLSize_t length) override { addText(text, length); }

  void fatalError(const xercesc::SAXParseException& error) override {
    if (errorText.empty()) errorText = ZORString::fromUTF16(error.getMessage());
    if (errorLine == 0) errorLine = error.getLineNumber();
  }

  Element* root = nullptr;
  std::string encoding;
  std::string errorText;
  XMLFileLoc errorLine = 0;

 private:
  // In the document's memory too, so that the text that entities expand counts against it.
  using Text =
      std::basic_string<char16_t, std::char_traits<char16_t>, xml::DocumentAllocator<char16_t>>;
  struct Open {
    Element* element;
    Element* lastChild;
    Text text;
  };

  void addText(const XMLCh* text, XMLSize_t length) {
    if (!open_.empty()) open_.back().text.append(text, length);
  }

  DocumentArena arena_;
  std::vector<Open, xml::DocumentAllocator<Open>> open_;
};

void parse(const ZORDMemData& text, const std::u16string& encoding, DocumentMemory& memory,
           TreeBuilder& builder) {
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.text), text.length,
                                    u"model", false, &memory);
  source.setCopyBufToStream(false);
  if (!encoding.empty()) source.setEncoding(encoding.c_str());

  // When an exception passes, the parser is left to go with its memory.
  auto* parser = new (&memory) Parser(builder.encoding, &memory);
  parser->setDocumentHandler(&builder);
  parser->setErrorHandler(&builder);
  parser->setValidationScheme(xercesc::SAXParser::Val_Never);
  parser->setDoNamespaces(false);
  parser->setLoadExternalDTD(false);
  parser->setDisableDefaultEntityResolution(true);
  parser->parse(source);
  delete parser;
}

}  // namespace

ZORDOMDocument::ZORDOMDocument() = default;
ZORDOMDocument::ZORDOMDocument(ZORDOMDocument&&) noexcept = default;
ZORDOMDocument& ZORDOMDocument::operator=(ZORDOMDocument&&) noexcept = default;
ZORDOMDocument::~ZORDOMDocument() = default;

ReturnCode ZORDOMDocument::parseDocument(const ZORDMemData& text, const ZORLangContext* context,
                                         ZORDOMDocument& document) {
  document = ZORDOMDocument();
  auto memory = std::make_unique<DocumentMemory>(text.length);
  TreeBuilder builder(*memory);
  std::string errorText;
  XMLFileLoc errorLine = 0;
  try {
    startXerces();
    parse(text, forcedEncoding(context), *memory, builder);
  } catch (const xercesc::OutOfMemoryException&) {
    if (!memory->overBudget()) throw ZORMemoryException();
    errorText = "its entities expand too far";
  } catch (const xercesc::XMLException& exception) {
    errorText = ZORString::fromUTF16(exception.getMessage());
  }
  if (errorText.empty()) {
    errorText = builder.errorText;
    errorLine = builder.errorLine;
  }
  if (!errorText.empty() || builder.root == nullptr) {
    return fileError(msg::kDocumentNotParsed, errorText, errorLine);
  }
  document.encoding_ = builder.encoding;
  document.root_ = DOM_Node(builder.root);
  document.memory_ = std::move(memory);
  return kDone;
}

DOM_NodeList ZORDOMDocument::getElementsByTagName(std::string_view name) const {
  DOM_NodeList found = root_.getElementsByTagName(name);
  if (root_.elementHasTagName(name)) found.insert(found.begin(), root_);
  return found;
}

DOM_Element ZORDOMDocument::getUniqueElementByTagName(std::string_view name) const {
  const DOM_NodeList found = getElementsByTagName(name);
  return found.size() == 1 ? found.front() : DOM_Element();
}

}  // namespace zor
