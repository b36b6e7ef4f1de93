// The PMML form of a result: header, data dictionary, mining schema and field statistics.

#include <algorithm>
#include <cmath>
#include <fstream>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/results/basic_result.h"
#include "anacore/text/files.h"
#include "anacore/text/numbers.h"
#include "anacore/xml/pmml.h"

namespace zor {
namespace {

// Several indicators share one word: kClass is written as "predicted" like kPredicted, and
// kErrorField as "supplementary". The exact number therefore goes into x-usageIndicator as well.
std::string_view usageType(long indicator) {
  if (indicator >= 0) return "active";
  return indicator == usage::kPredicted || indicator == usage::kClass ? "predicted"
                                                                      : "supplementary";
}

// The exact number wins over the word. From the word alone, "predicted" gives kPredicted even
// where kClass was meant, a missing usageType counts as active, and an unknown one as
// supplementary.
long usageIndicator(DOM_Element miningField) {
  if (const auto exact = miningField.getIntegerAttribute("x-usageIndicator")) return *exact;
  const std::string type = miningField.getAttributeValue("usageType").value_or("active");
  if (type == "active") return usage::kActive;
  return type == "predicted" ? usage::kPredicted : usage::kSupplementary;
}

// The number of an outlier treatment, read whole as a number: 2 and 2.0 name one, while 1e3, 1.5,
// nan or a word name none.
std::optional<ZOR_OutlierTreatment> outlierTreatmentOf(std::string_view text) {
  const std::optional<double> number = zorStringToRealC(text);
  // kMinMax serves as the highest treatment, here and in the message of readMiningSchema. A
  // treatment numbered above it would be refused until both places change.
  constexpr auto kLast = static_cast<double>(ZOR_OutlierTreatment::kMinMax);
  // The range test comes before the cast, because converting a double that does not fit an int is
  // undefined. It is phrased as a negated "within range" so that nan, which fails every
  // comparison, is refused too.
  if (!number || !(*number >= 0.0 && *number <= kLast) || *number != std::trunc(*number)) {
    return std::nullopt;
  }
  return static_cast<ZOR_OutlierTreatment>(static_cast<int>(*number));
}

// Every treatment but two becomes "asIs", so this word alone cannot restore all of them.
// writeMiningSchema adds the number for that.
std::string_view outlierMethod(ZOR_OutlierTreatment treatment) {
  if (treatment == ZOR_OutlierTreatment::kMissingValues) return "asMissingValues";
  return treatment == ZOR_OutlierTreatment::kMinMax ? "asExtremeValues" : "asIs";
}

void writeDataField(ZORUXMLostream& xml, const ZORField& field) {
  xml.startElem("DataField").writeAttr("name", field.getName());
  xml.writeAttr("optype", field.isContinuous() ? "continuous" : "categorical");
  // A discrete numeric field has the optype "categorical", like a field of texts. x-isNumeric is
  // what lets fieldType tell them apart on reading.
  if (const ZORNumericField* numeric = field.asNumeric()) {
    if (!field.isContinuous()) xml.writeAttr("x-isNumeric", 1);
    // A period of 0 means no cycle. Nothing is written then, and readCycle falls back to 0 for
    // both missing attributes. isCyclic is not consulted on reading; the period decides.
    if (numeric->getCyclePeriod() > 0.0) {
      xml.writeAttr("isCyclic", 1).writeAttr("x-cycleStart", numeric->getCycleStart());
      xml.writeAttr("x-cyclePeriod", numeric->getCyclePeriod());
    }
  }
  for (const std::string& value : field.newCategoryRange()) {
    xml.startElem("Value").writeAttr("value", value).endElem();
  }
  xml.endElem();
}

void writeMiningField(ZORUXMLostream& xml, const ZORField& field, long indicator,
                      ZOR_OutlierTreatment treatment) {
  xml.startElem("MiningField").writeAttr("name", field.getName());
  xml.writeAttr("usageType", usageType(indicator));
  // The limits and the outlier word exist for continuous fields only. readMiningSchema does not
  // take the limits back.
  if (field.isContinuous()) {
    xml.writeAttr("outliers", outlierMethod(treatment));
    xml.writeAttr("lowValue", field.continuousStatistics().getLowerValidLimit());
    xml.writeAttr("highValue", field.continuousStatistics().getUpperValidLimit());
  }
  xml.writeAttr("x-usageIndicator", indicator).endElem();
}

// A missing or unknown optype gives no type, which readDataField reports. "ordinal" is read as
// categorical, so no order of the values is kept apart from the one they are listed in.
std::optional<ZOR_FieldType> fieldType(DOM_Element dataField) {
  const auto optype = dataField.getAttributeValue("optype");
  if (optype == "continuous") return ZOR_FieldType::kContinuous;
  if (optype != "categorical" && optype != "ordinal") return std::nullopt;
  return dataField.getIntegerAttribute("x-isNumeric").value_or(0) != 0
             ? ZOR_FieldType::kDiscreteNumeric
             : ZOR_FieldType::kCategorical;
}

// False when a value is missing, repeated or not of the field's data type.
bool readRange(DOM_Element dataField, ZORField& field) {
  std::vector<std::string> texts;
  std::vector<double> numbers;
  for (const DOM_Element value : dataField.getElementChildrenWithName("Value")) {
    // Values listed as anything but valid, such as missing or invalid ones, are not part of the
    // range. A value without the attribute counts as valid.
    if (value.getAttributeValue("property").value_or("valid") != "valid") continue;
    auto text = value.getAttributeValue("value");
    if (!text) return false;
    // A text that is no finite number is left out of `numbers` but still enters `texts`, so that
    // the count at the end exposes it.
    if (const auto number = zorStringToRealC(*text); number && std::isfinite(*number)) {
      numbers.push_back(*number);
    }
    texts.push_back(std::move(*text));
  }
  if (ZORCategoricalField* categorical = field.asCategorical()) {
    categorical->setValueRange(texts);
  } else {
    field.asNumeric()->setValueRange(numbers);
  }
  // The values that the field holds are counted against the texts read. For a numeric field with
  // the values "1" and "x", one number stands against two texts, and the range is refused. `texts`
  // is passed on without a move because its size is needed here.
  return field.numberOfValues() == std::ssize(texts);
}

bool readCycle(DOM_Element dataField, ZORNumericField& field) {
  field.setCycle(dataField.getRealAttribute("x-cycleStart").value_or(0.0),
                 dataField.getRealAttribute("x-cyclePeriod").value_or(0.0));
  // The attributes may spell inf or nan, which are no usable start or period.
  return std::isfinite(field.getCycleStart()) && std::isfinite(field.getCyclePeriod());
}

ReturnCode readDataField(DOM_Element dataField, std::unique_ptr<ZORField>& field) {
  auto name = dataField.getAttributeValue("name");
  const auto type = fieldType(dataField);
  // The message names the first thing that is missing: "name" if there is none, otherwise
  // "optype".
  if (!name || !type) return fileError(msg::kBadElement, "DataField", name ? "optype" : "name");
  field = makeField(std::move(*name), *type);
  // A discrete numeric field goes through both steps, since it has a list of values and may have a
  // cycle. A continuous field has only the cycle and a categorical one only the list.
  if (!field->isContinuous() && !readRange(dataField, *field)) {
    return fileError(msg::kBadElement, "DataField", "Value");
  }
  if (!field->isCategorical() && !readCycle(dataField, *field->asNumeric())) {
    return fileError(msg::kBadElement, "DataField", "x-cyclePeriod");
  }
  return kDone;
}

// The model is found by its place, not by its tag, so that any derived result's element name will
// do. The first sibling after the dictionary that is no Extension is taken.
DOM_Element modelElement(DOM_Element dictionary) {
  DOM_Element model = dictionary.getNextElementSibling();
  while (model.elementHasTagName("Extension")) model = model.getNextElementSibling();
  return model;
}

}  // namespace

void ZORDBasicDescrStatsResult::writePMMLHeader(ZORUXMLostream& xml) const {
  xml.startElem("Header").writeAttr("copyright", copyrightNotice());
  // A result that was read keeps the version it came with, so saving it again writes that version
  // and not kCurrentVersion.
  xml.writeAttr("x-resultVersion", version_);
  if (!miningSettings_.empty()) xml.writeAttr("x-miningSettings", miningSettings_);
  xml.startElem("Application").writeAttr("name", kApplicationName);
  xml.writeAttr("version", kApplicationVersion).endElem();
  xml.endElem();
}

void ZORDBasicDescrStatsResult::writeDataDictionary(ZORUXMLostream& xml) const {
  // Continuous fields come first, whatever their order in the data. Reading sorts them into the
  // two lists again and keeps the order within each.
  const FieldList fields = concatFields(continuous_, discrete_);
  xml.startElem("DataDictionary").writeAttr("numberOfFields", fields.size());
  for (const ZORField* field : fields) writeDataField(xml, *field);
  xml.endElem();
}

void ZORDBasicDescrStatsResult::writeMiningSchema(ZORUXMLostream& xml) const {
  xml.startElem("MiningSchema");
  // The number stands on the schema because the outlier words of the fields are too coarse, and a
  // result with discrete fields only has none of them.
  xml.writeAttr("x-outlierTreatment", static_cast<int>(outlierTreatment_));
  for (std::size_t i = 0; i < continuous_.size(); ++i) {
    writeMiningField(xml, *continuous_[i], continuousUsage_[i], outlierTreatment_);
  }
  for (std::size_t i = 0; i < discrete_.size(); ++i) {
    writeMiningField(xml, *discrete_[i], discreteUsage_[i], outlierTreatment_);
  }
  xml.endElem();
}

void ZORDBasicDescrStatsResult::writeModelStats(ZORUXMLostream& xml) const {
  xml.startElem("ModelStats");
  for (const ZORField* field : concatFields(continuous_, discrete_)) {
    xml.startElem("UnivariateStats").writeAttr("field", field->getName());
    // readModelStats makes the same choice by isContinuous, so the two must change together.
    if (field->isContinuous()) {
      field->continuousStatistics().saveXML(xml);
    } else {
      field->discreteStatistics().saveXML(xml);
    }
    xml.endElem();
  }
  xml.endElem();
}

// Values near the largest double can add up beyond it where the checks of a run's inputs pass:
// those that are apart on either side, a bucket of them, or those of one cluster.
ReturnCode ZORDBasicDescrStatsResult::checkStatistics() const {
  for (const ZORNumericField* field : continuous_) {
    const ZORContinuousStatistics& statistics = field->continuousStatistics();
    // Two values of 1e308 each fit a double, but their sum of 2e308 lies beyond the largest, about
    // 1.8e308, and would become inf. The message gives the field's whole span and then the values
    // concerned.
    if (const auto values = statistics.unwritableValues()) {
      return miningError(msg::kStatisticsBeyondNumbers, field->getName(),
                         statistics.getLowestValue(), statistics.getHighestValue(), values->low,
                         values->high);
    }
  }
  // The model's own statistics are checked last, and only if the fields passed.
  return checkModelStatistics();
}

ReturnCode ZORDBasicDescrStatsResult::writeDocument(ZORUXMLostream& xml, bool withFooter) const {
  // The check precedes the first output, so refused statistics leave the stream untouched.
  if (const ReturnCode code = checkStatistics(); code < 0) return code;
  xml.writeXMLdecl().startElem("PMML").writeAttr("version", kPmmlVersion);
  writePMMLHeader(xml);
  // The model element must follow the dictionary directly, or with Extension elements between
  // them, because modelElement looks for it there.
  writeDataDictionary(xml);
  xml.startElem(modelElementName()).writeAttr("modelName", name_);
  writeModelAttributes(xml);
  writeMiningSchema(xml);
  writeModelStats(xml);
  const ReturnCode code = saveModelXML(xml);
  // The open elements are not closed after a failure, so the output is no complete document and
  // callers must go by the code. A warning is positive, lets the writing go on and is returned at
  // the end.
  if (code < 0) return code;
  xml.endElem();
  if (withFooter) writePMMLFooterExtensions(xml);
  xml.endElem();
  return code;
}

ReturnCode ZORDBasicDescrStatsResult::saveResultsXML(ZORUXMLostream& xml) const {
  const ReturnCode code = writeDocument(xml, true);
  // An error from writing the document is returned as it is; the state of the stream matters only
  // if there was none. A warning survives if the stream is good.
  return code < 0 || xml.good() ? code : kError;
}

ReturnCode ZORDBasicDescrStatsResult::saveResultsXMLFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  ZORUXMLostream xml(out);
  const ReturnCode code = writeDocument(xml, true);
  // The opening of the file is not tested by itself. The outcome of the final flush decides
  // whether the file counts as written, and after an earlier error the flush is not tried.
  return code < 0 || xml.flushPendingStuff()
             ? code
             : fileError(msg::kFileNotWritten, path, systemReason());
}

ReturnCode ZORDBasicDescrStatsResult::loadResults(const ZORDMemData& text,
                                                  const ZORLangContext* context) {
  ZORDOMDocument document;
  const ReturnCode code = ZORDOMDocument::parseDocument(text, context, document);
  // If parsing fails, the result still holds what it held before.
  return code < 0 ? code : loadResults(document);
}

ReturnCode ZORDBasicDescrStatsResult::loadResults(const ZORDOMDocument& document) {
  const DOM_Element dictionary = document.getUniqueElementByTagName("DataDictionary");
  if (!dictionary) return fileError(msg::kElementMissing, "DataDictionary");
  const DOM_Element model = modelElement(dictionary);
  const DOM_Element header = document.getDocumentElement().getFirstElementChildWithName("Header");
  // A document without the attribute, for instance one from another producer, is given the current
  // version.
  version_ = header.getRealAttribute("x-resultVersion").value_or(kCurrentVersion);
  miningSettings_ = header.getAttributeValue("x-miningSettings").value_or("");
  name_ = model.getAttributeValue("modelName").value_or("");
  // Fields and statistics must be complete before loadModelXML runs, since an override may rely on
  // them. After a failure the new name and settings are already in place, perhaps with only part
  // of the fields, so the result should not be used.
  const ReturnCode code = readDataDictionaryMiningSchemaModelStats(dictionary, model);
  return code < 0 ? code : loadModelXML(model);
}

ReturnCode ZORDBasicDescrStatsResult::readDataDictionaryMiningSchemaModelStats(
    DOM_Element dictionary, DOM_Element model) {
  initialize({}, {}, {}, {});
  TextMap<long> indicators;
  // The schema is read before the dictionary because it decides which of the dictionary's fields
  // are kept.
  ReturnCode code =
      readMiningSchema(model.getFirstElementChildWithName("MiningSchema"), indicators);
  if (code < 0) return code;
  for (const DOM_Element dataField : dictionary.getElementChildrenWithName("DataField")) {
    std::unique_ptr<ZORField> field;
    if (code = readDataField(dataField, field); code < 0) return code;
    // Extracting removes the name, so each mining field is matched once. If the schema names a, b
    // and c and the dictionary a, b and d, then d is skipped, c is left over, and the test after
    // the loop refuses the document.
    const auto indicator = indicators.extract(field->getName());
    if (!indicator) continue;  // The model does not use it, or it came before.
    // ownFields_ holds the field while the lists and the name map only point to it. The pointers
    // stay good when the vector grows, because only the owning pointers move.
    addField(ownFields_.emplace_back(std::move(field)).get(), indicator.mapped());
  }
  if (!indicators.empty()) return fileError(msg::kBadElement, "MiningField", "name");
  return readModelStats(model.getFirstElementChildWithName("ModelStats"));
}

ReturnCode ZORDBasicDescrStatsResult::readMiningSchema(DOM_Element schema,
                                                       TextMap<long>& indicators) {
  if (!schema) return fileError(msg::kElementMissing, "MiningSchema");
  // Reset first, so that a treatment from an earlier load or setter does not outlast a schema that
  // names none.
  outlierTreatment_ = ZOR_OutlierTreatment::kValidValues;
  for (const DOM_Element miningField : schema.getElementChildrenWithName("MiningField")) {
    auto name = miningField.getAttributeValue("name");
    if (!name) return fileError(msg::kBadElement, "MiningField", "name");
    // For a name that is listed twice, the first indicator stays.
    indicators.emplace(std::move(*name), usageIndicator(miningField));
    for (const auto treatment :
         {ZOR_OutlierTreatment::kMissingValues, ZOR_OutlierTreatment::kMinMax}) {
      // The schema has one treatment for the whole result, so the last field with either of these
      // words decides. An "asIs" after an "asMissingValues" changes nothing.
      if (miningField.getAttributeValue("outliers") == outlierMethod(treatment)) {
        outlierTreatment_ = treatment;
      }
    }
  }
  // The number overrides what the words of the fields suggested. One that is present but unusable
  // is an error, not a reason to fall back on the words.
  if (const auto text = schema.getAttributeValue("x-outlierTreatment")) {
    const std::optional<ZOR_OutlierTreatment> treatment = outlierTreatmentOf(*text);
    if (!treatment) {
      return fileError(msg::kNotAWholeNumberFrom, "MiningSchema", "x-outlierTreatment", *text, 0,
                       static_cast<int>(ZOR_OutlierTreatment::kMinMax));
    }
    outlierTreatment_ = *treatment;
  }
  return kDone;
}

ReturnCode ZORDBasicDescrStatsResult::readModelStats(DOM_Element stats) {
  for (const DOM_Element element : stats.getElementChildrenWithName("UnivariateStats")) {
    ZORField* field = findFieldByName(element.getAttributeValue("field").value_or(""));
    // Statistics of a field that the model does not use are passed over.
    if (field == nullptr) continue;
    // Discrete statistics are read against the number of the field's values, so the range must
    // have been set by readDataField before.
    const ReturnCode code = field->isContinuous() ? field->continuousStatistics().loadXML(element)
                                                  : field->discreteStatistics().loadXML(
                                                        element, field->numberOfValues());
    if (code < 0) return code;
  }
  return kDone;
}

}  // namespace zor
