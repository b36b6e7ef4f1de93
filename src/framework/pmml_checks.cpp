#include "framework/pmml_checks.h"

#include <chrono>

#include "anacore/text/zor_string.h"
#include "framework/messages.h"
#include "framework/model_image.h"

namespace zor {
namespace {

using framework::msg::kBadDocumentStructure;
using framework::msg::kWrongModelFamily;

constexpr double kPmmlVersion = 1.1;

std::uint32_t secondsNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// The converter that an encoding given to the import names, the system's own for the empty text,
// in the byte order that the document is written in: a UTF-16 document without a mark may be
// little-endian, which the parser senses and a plain UTF-16 converter would read byte-swapped.
std::optional<Converter> converterOf(std::string_view encoding, std::string_view document) {
  std::optional<Converter> converter = encoding.empty()
                                           ? Converter::createConverter(Converter::kSystemCodePage)
                                           : Converter::createConverter(encoding);
  if (!converter) return std::nullopt;
  std::optional<Converter> ordered = converter->inOrderOf(document);
  return ordered ? std::move(ordered) : std::move(converter);
}

// The element that follows the DataDictionary, Extension elements aside.
DOM_Element modelElement(DOM_Element dictionary) {
  DOM_Element next = dictionary.getNextElementSibling();
  while (next && next.elementHasTagName("Extension")) next = next.getNextElementSibling();
  return next;
}

// The algorithm of a model element for a family, or the number of the message that refuses it.
struct Algorithm {
  Algorithm(ZORAlgorithmCode found) : code(found) {}  // NOLINT(google-explicit-constructor)
  Algorithm(long number, std::string lacking) : refusal(number), missing(std::move(lacking)) {}

  std::optional<ZORAlgorithmCode> code;
  long refusal = 0;
  std::string missing;  // What the document lacks, for a refusal of its structure.
};

Algorithm refused(long number, std::string missing = {}) { return {number, std::move(missing)}; }

Algorithm clusteringAlgorithm(DOM_Element model) {
  if (!model.elementHasTagName("ClusteringModel")) return refused(kWrongModelFamily);
  const std::optional<std::string> modelClass = model.getAttributeValue("modelClass");
  if (modelClass == "distributionBased") return {ZORAlgorithmCode::kDemographicClustering};
  if (modelClass == "centerBased") return {ZORAlgorithmCode::kNeuralClustering};
  return refused(kBadDocumentStructure, "known modelClass");
}

Algorithm classificationAlgorithm(const ZORDOMDocument& document, DOM_Element model) {
  const bool isTree = model.elementHasTagName("TreeModel");
  if ((!isTree && !model.elementHasTagName("NeuralNetwork")) ||
      !zorHasCategoricalPredictor(document, model)) {
    return refused(kWrongModelFamily);
  }
  return {isTree ? ZORAlgorithmCode::kDecisionTree : ZORAlgorithmCode::kNeuralClassification};
}

Algorithm regressionAlgorithm(const ZORDOMDocument& document, DOM_Element model) {
  if (model.elementHasTagName("NeuralNetwork")) {
    if (zorHasCategoricalPredictor(document, model)) return refused(kWrongModelFamily);
    return {ZORAlgorithmCode::kNeuralPrediction};
  }
  if (model.elementHasTagName("RBFModel")) return {ZORAlgorithmCode::kRBFPrediction};
  if (!model.elementHasTagName("RegressionModel")) return refused(kWrongModelFamily);
  const std::optional<std::string> modelType = model.getAttributeValue("modelType");
  if (modelType == "stepwisePolynomialRegression") return {ZORAlgorithmCode::kPolynomialRegression};
  if (modelType == "linearRegression") return {ZORAlgorithmCode::kLinearRegression};
  return refused(kBadDocumentStructure, "known modelType");
}

Algorithm algorithmOf(ZORModelType family, const ZORDOMDocument& document, DOM_Element model) {
  switch (family) {
    case ZORModelType::kClustering:
      return clusteringAlgorithm(model);
    case ZORModelType::kClassification:
      return classificationAlgorithm(document, model);
    case ZORModelType::kRegression:
      return regressionAlgorithm(document, model);
  }
  return refused(kWrongModelFamily);
}

// What the checks of the document find: the algorithm and the name, as UTF-8.
struct CheckedDocument {
  ZORAlgorithmCode code;
  std::optional<std::string> name;
  std::string declaredEncoding;
};

std::optional<CheckedDocument> checkDocument(const ImportRequest& request, const HostCall& call) {
  ZORLangContext parseContext;
  if (request.encoding) {
    const std::optional<Converter> given = converterOf(*request.encoding, request.document);
    if (!given) {
      reportError(call, framework::msg::kUnknownEncoding, {std::string(*request.encoding)});
      return std::nullopt;
    }
    parseContext.encoding = given->getConverterName();
  }
  ZORDOMDocument document;
  const ZORDMemData text{request.document.data(), request.document.size(), 0};
  if (ZORDOMDocument::parseDocument(text, &parseContext, document) < 0) {
    // The parser's own message says what it found and where.
    const Tokens& found = ZORMsg::getInstance().pending().tokens;
    reportError(call, framework::msg::kDocumentNotParsed, {found.empty() ? "" : found.front()});
    return std::nullopt;
  }
  const DOM_Element pmml = document.getUniqueElementByTagName("PMML");
  if (!pmml) {
    reportError(call, kBadDocumentStructure, {"single PMML element"});
    return std::nullopt;
  }
  const std::optional<double> version = pmml.getRealAttribute("version");
  if (!version) {
    reportError(call, kBadDocumentStructure, {"version"});
    return std::nullopt;
  }
  if (*version != kPmmlVersion) {
    reportError(call, framework::msg::kUnsupportedVersion, {ZORString::fromRealC(*version)});
    return std::nullopt;
  }
  const DOM_Element dictionary = document.getUniqueElementByTagName("DataDictionary");
  if (!dictionary) {
    reportError(call, kBadDocumentStructure, {"single DataDictionary element"});
    return std::nullopt;
  }
  const DOM_Element model = modelElement(dictionary);
  if (!model) {
    reportError(call, kWrongModelFamily);
    return std::nullopt;
  }
  const Algorithm algorithm = algorithmOf(request.family, document, model);
  if (!algorithm.code) {
    reportError(call, algorithm.refusal,
                algorithm.missing.empty() ? Tokens() : Tokens{algorithm.missing});
    return std::nullopt;
  }
  return CheckedDocument{*algorithm.code, model.getAttributeValue("modelName"),
                         document.getEncodingStr()};
}

// Whether the image's text parses as every engine parses it, in UTF-16BE. The parser and the
// converter may read one document otherwise, as the parser does a last odd byte of UTF-16 that
// the converter makes a character of, and an image whose text does not parse opens nowhere.
bool parsesAsImageText(const std::vector<std::byte>& image, const std::string& encoding,
                       const HostCall& call) {
  const std::span<const std::byte> bytes = ModelImage::check(image)->textBytes();
  const ZORDMemData text{reinterpret_cast<const char*>(bytes.data()), bytes.size(), 0};
  const ZORLangContext imageText{.isImageText = true, .encoding = ""};
  ZORDOMDocument document;
  if (ZORDOMDocument::parseDocument(text, &imageText, document) >= 0) return true;
  const Tokens& found = ZORMsg::getInstance().pending().tokens;
  reportError(call, framework::msg::kTextNotKept, {encoding, found.empty() ? "" : found.front()});
  return false;
}

}  // namespace

std::optional<std::vector<std::byte>> zorCreateHeader(const ImportRequest& request,
                                                      const HostCall& call) {
  const std::uint32_t creationTime = secondsNow();
  // Found before the document is parsed, which would take long and much memory to no end.
  if (request.document.size() > Converter::kLongestText) {
    reportError(call, framework::msg::kDocumentTooLong,
                makeTokens(request.document.size(), Converter::kLongestText));
    return std::nullopt;
  }
  const std::optional<CheckedDocument> checked = checkDocument(request, call);
  if (!checked) return std::nullopt;

  const std::u16string name =
      ZORString::asUTF16(checked->name.value_or(std::string(request.defaultName)));
  if (name.size() > kMostNameUnits) {
    reportError(call, framework::msg::kNameTooLong, makeTokens(name.size(), kMostNameUnits));
    return std::nullopt;
  }
  const std::string_view encoding = request.encoding.value_or(checked->declaredEncoding);
  const std::optional<Converter> converter = converterOf(encoding, request.document);
  if (!converter) {
    reportError(call, framework::msg::kNoDocumentConverter, {std::string(encoding)});
    return std::nullopt;
  }
  std::vector<std::byte> image =
      writeModelImage(checked->code, name, converter->toUTF16(request.document), creationTime);
  if (!parsesAsImageText(image, converter->getConverterName(), call)) return std::nullopt;
  return image;
}

bool zorHasCategoricalPredictor(const ZORDOMDocument& document, DOM_Element model) {
  std::optional<std::string> target;
  for (const DOM_Node& field : model.getElementsByTagName("MiningField")) {
    if (field.getAttributeValue("usageType") != "predicted") continue;
    target = field.getAttributeValue("name");
    if (target) break;
  }
  if (!target) return false;
  const DOM_Element dictionary = document.getUniqueElementByTagName("DataDictionary");
  for (const DOM_Node& field : dictionary.getElementChildrenWithName("DataField")) {
    if (field.getAttributeValue("name") != target) continue;
    return field.getAttributeValue("optype") == "categorical" &&
           field.getIntegerAttribute("x-isNumeric").value_or(0) == 0;
  }
  return false;
}

}  // namespace zor
