/*
 * Turns PMML text into an open engine handle and lists of named values into the record strings
 * scored through it.
 */
#include "engines/tree/tree_test_support.h"

#include "anacore/data/record_text.h"
#include "anacore/text/zor_string.h"

namespace zor::tree::test {

OpenTree::OpenTree(std::string_view pmml) {
  // The model travels as UTF-16BE bytes in a std::string, so size() below counts bytes, not
  // characters.
  const std::string text = ZORString::asUTF16BE(ZORString::asUTF16(pmml));
  const ZORDMemData model{text.data(), text.size(), 0};
  ZORLangContext context;
  context.isImageText = true;
  // A failed open does not throw; the caller reads code() before scoring.
  code_ = zorTreeClassApply_openL(&model, "", &context, &handle_);
}

Score OpenTree::score(const std::string& record) const {
  ZORModelPredictedClass* result = nullptr;
  Score score{zorTreeClassApply_fetch(handle_, record.c_str(), &result), {}, {}};
  if (result->classLabel) score.label = std::string(*result->classLabel);
  score.confidence = result->confidence;
  return score;
}

std::string record(const std::vector<Value>& values) {
  std::string text;
  for (const Value& value : values) {
    // A number wins if both are set; with neither, the name still goes to zorRecordDataNum0 rather
    // than being skipped.
    if (value.number) {
      zorRecordDataNum(text, value.name, *value.number);
    } else if (value.text) {
      zorRecordDataStr(text, value.name, *value.text);
    } else {
      zorRecordDataNum0(text, value.name);
    }
  }
  return text;
}

}  // namespace zor::tree::test
