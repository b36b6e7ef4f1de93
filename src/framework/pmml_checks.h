// Checking an imported PMML document and writing it as a model image.
//
// The document is parsed only to check it and to read its algorithm and name: the image carries
// the document's own text, in UTF-16BE, and each engine parses it again when it opens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/xml/dom_document.h"
#include "framework/messaging.h"
#include "framework/scratchpad.h"

namespace zor {

struct ImportRequest {
  ZORModelType family;
  // The document's bytes, in their own encoding.
  std::string_view document;
  // The name of a model that has none, as UTF-8.
  std::string_view defaultName;
  // The encoding that overrides the document's; the empty text means the system's own, and
  // nothing means the one that the document declares.
  std::optional<std::string_view> encoding;
};

// The image of the document, or nothing with the failure reported.
std::optional<std::vector<std::byte>> zorCreateHeader(const ImportRequest& request,
                                                      const HostCall& call);

// Whether the target field of the model element is categorical.
bool zorHasCategoricalPredictor(const ZORDOMDocument& document, DOM_Element model);

}  // namespace zor
