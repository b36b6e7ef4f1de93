// The texts an engine's tests hand it: a model document as a model image holds it, and the
// record text of a list of named values.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "anacore/data/record_text.h"
#include "anacore/text/zor_string.h"
#include "anacore/xml/document_source.h"

namespace zor::test {

// A document as a model image holds it: UTF-16BE, whatever it declares.
struct ImageText {
  explicit ImageText(std::string_view document)
      : bytes(ZORString::asUTF16BE(ZORString::asUTF16(document))),
        data{bytes.data(), bytes.size(), 0} {}
  std::string bytes;
  ZORDMemData data;
  ZORLangContext context{.isImageText = true, .encoding = ""};
};

struct Value {
  std::string_view name;
  std::string_view text;  // For a category; "" with numeric false: no value.
  bool numeric = false;
  double number = 0.0;
};

inline Value num(std::string_view name, double value) { return {name, "", true, value}; }
inline Value str(std::string_view name, std::string_view value) { return {name, value}; }
inline Value none(std::string_view name) { return {name, ""}; }

inline std::string record(std::initializer_list<Value> values) {
  std::string text;
  for (const Value& value : values) {
    if (value.numeric) {
      zorRecordDataNum(text, value.name, value.number);
    } else if (value.text.empty()) {
      zorRecordDataNum0(text, value.name);
    } else {
      zorRecordDataStr(text, value.name, value.text);
    }
  }
  return text;
}

}  // namespace zor::test
