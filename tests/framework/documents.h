// Small PMML documents for tests of the import and of the apply driver.
#pragma once

#include <string>
#include <string_view>

namespace zor::test {

struct DocumentShape {
  std::string_view version = "1.1";
  std::string_view element = "TreeModel";
  std::string_view attributes = R"(modelName="tree")";
  std::string_view targetType = R"(optype="categorical")";
  std::string_view beforeModel = "";  // Elements between the DataDictionary and the model.
  std::string_view content = "";      // Inside the model element.
};

// A document with a data dictionary of one target field "c" and one model element.
std::string pmmlDocument(const DocumentShape& shape = {});

}  // namespace zor::test
