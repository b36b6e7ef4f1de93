/*
 * Parses a text into a Xerces tree whose memory the resulting document owns, and looks up elements
 * by name from its root. Parsing works on a local DocumentMemory that moves into the document only
 * on success; on failure it is dropped with everything in it. Fatal errors reach the caller
 * through a recording handler and exceptions through catch clauses, and both end in the same
 * message.
 */
#include "anacore/xml/dom_document.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/zor_string.h"
#include "anacore/xml/document_memory.h"

namespace zor {
namespace {

// Xerces is started once and never stopped: this library is never unloaded.
void startXerces() {
  // A static local is initialised once even when threads meet here. If Initialize throws, the next
  // call tries again.
  [[maybe_unused]] static const bool kStarted = (xercesc::XMLPlatformUtils::Initialize(), true);
}

// An empty result leaves the choice to the document. For image text, the context's own encoding is
// not looked at.
std::u16string forcedEncoding(const ZORLangContext* context) {
  if (context == nullptr) return {};
  return context->isImageText ? u"UTF-16BE" : ZORString::asUTF16(context->encoding);
}

// Remembers the first fatal error, after which Xerces stops by itself.
class FirstError : public xercesc::HandlerBase {
 public:
  // The base class throws at this point. Recording the error instead lets parse() carry on to its
  // end and check the text there.
  void fatalError(const xercesc::SAXParseException& error) override {
    if (text.empty()) text = ZORString::fromUTF16(error.getMessage());
    if (line == 0) line = error.getLineNumber();
  }

  std::string text;
  XMLFileLoc line = 0;
};

xercesc::DOMDocument* parse(const ZORDMemData& text, const std::u16string& encoding,
                            DocumentMemory& memory, FirstError& error) {
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.text), text.length,
                                    u"model", false, &memory);
  // The parser reads the caller's bytes in place, so they have to stay valid until parsing is
  // over.
  source.setCopyBufToStream(false);
  if (!encoding.empty()) source.setEncoding(encoding.c_str());

  // When an exception passes, the parser is left to go with its memory.
  auto* parser = new (&memory) xercesc::XercesDOMParser(nullptr, &memory);
  parser->setErrorHandler(&error);
  parser->setLoadExternalDTD(false);
  // Without a resolver, this keeps external entities from being opened, as the line above does for
  // an external DTD.
  parser->setDisableDefaultEntityResolution(true);
  parser->setCreateEntityReferenceNodes(false);
  parser->setCreateCommentNodes(false);
  parser->parse(source);
  // Adopting detaches the tree from the parser, whose deletion would otherwise destroy it. After a
  // fatal error the partial tree stays with the parser and goes with it.
  xercesc::DOMDocument* document = error.text.empty() ? parser->adoptDocument() : nullptr;
  delete parser;
  return document;
}

}  // namespace

// These are defaulted here because unique_ptr needs the complete DocumentMemory to delete it, and
// the header only declares that type.
ZORDOMDocument::ZORDOMDocument() = default;
ZORDOMDocument::ZORDOMDocument(ZORDOMDocument&&) noexcept = default;
ZORDOMDocument& ZORDOMDocument::operator=(ZORDOMDocument&&) noexcept = default;
ZORDOMDocument::~ZORDOMDocument() = default;

ReturnCode ZORDOMDocument::parseDocument(const ZORDMemData& text, const ZORLangContext* context,
                                         ZORDOMDocument& document) {
  // Emptied first, so a failed parse leaves an empty document rather than the previous one.
  document = ZORDOMDocument();
  auto memory = std::make_unique<DocumentMemory>(text.length);
  FirstError error;
  const xercesc::DOMDocument* parsed = nullptr;
  try {
    startXerces();
    parsed = parse(text, forcedEncoding(context), *memory, error);
  } catch (const xercesc::OutOfMemoryException&) {
    // A refusal by the budget is the document's fault and becomes a parse error; a machine out of
    // memory is thrown on to the caller.
    if (!memory->overBudget()) throw ZORMemoryException();
    error.text = "its entities expand too far";
  } catch (const xercesc::XMLException& exception) {
    error.text = ZORString::fromUTF16(exception.getMessage());
  } catch (const xercesc::DOMException& exception) {
    error.text = ZORString::fromUTF16(exception.getMessage());
  }
  if (parsed == nullptr || parsed->getDocumentElement() == nullptr) {
    return fileError(msg::kDocumentNotParsed, error.text, error.line);
  }
  const XMLCh* encoding = parsed->getInputEncoding();
  // Copying the encoding may throw, so it comes before root_ is set; otherwise the root could
  // point into memory that is about to be freed.
  document.encoding_ = encoding != nullptr ? ZORString::fromUTF16(encoding) : "UTF-8";
  document.root_ = DOM_Node(parsed->getDocumentElement());
  document.memory_ = std::move(memory);
  return kDone;
}

DOM_NodeList ZORDOMDocument::getElementsByTagName(std::string_view name) const {
  DOM_NodeList found = root_.getElementsByTagName(name);
  // The search from the root finds only what lies below it. The root precedes all of that in
  // document order, hence the front.
  if (root_.elementHasTagName(name)) found.insert(found.begin(), root_);
  return found;
}

DOM_Element ZORDOMDocument::getUniqueElementByTagName(std::string_view name) const {
  const DOM_NodeList found = getElementsByTagName(name);
  return found.size() == 1 ? found.front() : DOM_Element();
}

}  // namespace zor
