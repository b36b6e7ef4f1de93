// The text of a document and how to read it. Both are borrowed for the length of a call.
#pragma once

#include <cstddef>
#include <string>

namespace zor {

struct ZORDMemData {
  const char* text = nullptr;
  std::size_t length = 0;  // In bytes.
  int flag = 0;
};

struct ZORLangContext {
  // The text is the UTF-16BE text of a model image, whatever it declares.
  bool isImageText = false;
  // Otherwise the encoding that overrides the document's own; empty for none.
  std::string encoding;
};

}  // namespace zor
