// A parsed XML document, on Xerces-C. It owns its elements and belongs to one thread at a time.
//
// Documents come from outside. Parsing opens no file and no connection, and a document whose
// entities would blow it up out of proportion to its size is refused.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "anacore/messages/return_code.h"
#include "anacore/xml/document_source.h"
#include "anacore/xml/dom_node.h"

namespace zor {

class DocumentMemory;

class ZORDOMDocument {
 public:
  ZORDOMDocument();
  ZORDOMDocument(ZORDOMDocument&&) noexcept;
  ZORDOMDocument& operator=(ZORDOMDocument&&) noexcept;
  ~ZORDOMDocument();

  // Replaces `document`; a failure raises its message. Without a context the text is read in the
  // encoding that it declares.
  static ReturnCode parseDocument(const ZORDMemData& text, const ZORLangContext* context,
                                  ZORDOMDocument& document);

  DOM_Element getDocumentElement() const { return root_; }
  // Every element of that name, the root included, in document order.
  DOM_NodeList getElementsByTagName(std::string_view name) const;
  // Null unless exactly one element has that name.
  DOM_Element getUniqueElementByTagName(std::string_view name) const;

  // The encoding that the text was read in.
  const std::string& getEncodingStr() const { return encoding_; }

 private:
  std::unique_ptr<DocumentMemory> memory_;
  DOM_Element root_;
  std::string encoding_;
};

}  // namespace zor
