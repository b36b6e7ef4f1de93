/*
 * Writes an RBF model as attributes and child elements of its PMML element and reads them back.
 * Loading takes the model's own numbers first, then the valid ranges, the predicted values, the
 * quantile lists and last the regions, and stops at the first element it cannot use, with a
 * message naming the place. The small readers at the top decide how strict each number is: what
 * scoring may use must be finite, while error figures may be any number. Saving and loading share
 * the element names, so both must change together.
 */
#include "engines/rbf/prediction_result.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/numbers.h"
#include "anacore/xml/pmml.h"
#include "engines/rbf/messages.h"

namespace zor {
namespace {

// The entries of the two lists below are matched by position with the arrays of vector pointers in
// saveModelXML, loadModelXML and loadRegion. A changed order here without the same change there
// would store or load a vector under another's name.
constexpr std::string_view kRegionElement = "X-Region";
constexpr std::string_view kVectorElements[] = {"X-Centre", "X-Direction", "X-Variance"};
constexpr std::string_view kQuantileElements[] = {"X-QuantileLabels", "X-OriginalQuantiles",
                                                  "X-Quantiles"};

// An empty vector leaves no element behind, which readVector turns back into an empty vector, so
// the round trip keeps it.
void writeVector(ZORUXMLostream& xml, std::string_view element, const std::vector<double>& values) {
  if (values.empty()) return;
  xml.startElem(element);
  writeArray(xml, values);
  xml.endElem();
}

// An absent element is an empty vector; one that holds anything but finite numbers is refused.
std::optional<std::vector<double>> readVector(DOM_Element parent, std::string_view element) {
  const DOM_Element holder = parent.getFirstElementChildWithName(element);
  if (!holder) return std::vector<double>();
  auto values = readRealArray(holder.getFirstElementChildWithName("Array"));
  if (values && !std::ranges::all_of(*values, [](double v) { return std::isfinite(v); })) {
    return std::nullopt;
  }
  return values;
}

// Message 3259 for an attribute that holds what cannot be read; `place` names the element.
ReturnCode unusableNumber(DOM_Element element, const std::string& place,
                          std::string_view attribute) {
  return fileError(rbf::msg::kUnusableNumber, place + "@" + std::string(attribute),
                   element.getAttributeValue(attribute).value_or(""));
}

// A finite number, or `absent` where the attribute is not there; false where it holds text that is
// no number or a number that is not finite.
bool readFinite(DOM_Element element, std::string_view attribute, double absent, double& value) {
  // On failure `value` keeps what it held before; readFigure, in contrast, has already set it to
  // `absent` by then.
  const auto text = element.getAttributeValue(attribute);
  if (!text) {
    value = absent;
    return true;
  }
  const auto number = zorStringToRealC(*text);
  if (!number || !std::isfinite(*number)) return false;
  value = *number;
  return true;
}

// A figure of the model's errors, which nothing scores with: any number stands, text that is no
// number does not.
bool readFigure(DOM_Element element, std::string_view attribute, double absent, double& value) {
  const auto text = element.getAttributeValue(attribute);
  value = absent;
  if (!text) return true;
  const auto number = zorStringToRealC(*text);
  if (number) value = *number;
  return number.has_value();
}

}  // namespace

bool isRootRegion(const ZORDRegion& region) { return leadingInteger(region.parentNumber) == 0; }

ReturnCode checkRootVariances(const ZORDRegion& root) {
  const auto negative = std::ranges::find_if(root.variance, [](double v) { return v < 0.0; });
  if (negative == root.variance.end()) return kDone;
  return miningError(rbf::msg::kNegativeRootVariance, root.number, *negative,
                     negative - root.variance.begin() + 1);
}

// The mining schema repeats the valid range of each continuous field, and is all that a document
// has of it where its statistics leave the field out. Such a field takes the schema's range, so
// that the outlier treatment works within the range that the model was trained on.
ReturnCode ZORDPredictionResult::loadValidLimits(DOM_Element model) {
  // Names of the fields that have statistics of their own; for these the schema's range is ignored
  // below.
  std::set<std::string> described;
  const DOM_Element stats = model.getFirstElementChildWithName("ModelStats");
  for (const DOM_Element element : stats.getElementChildrenWithName("UnivariateStats")) {
    described.insert(element.getAttributeValue("field").value_or(""));
  }
  const DOM_Element schema = model.getFirstElementChildWithName("MiningSchema");
  for (const DOM_Element element : schema.getElementChildrenWithName("MiningField")) {
    const std::string name = element.getAttributeValue("name").value_or("");
    ZORField* field = findFieldByName(name);
    if (field == nullptr || !field->isContinuous() || described.contains(name)) continue;
    // A field with neither limit is passed over, but one limit alone is an error that names the
    // other: with only lowValue present, the message names highValue.
    if (!element.getAttributeValue("lowValue") && !element.getAttributeValue("highValue")) continue;
    for (const char* attribute : {"lowValue", "highValue"}) {
      if (!element.getAttributeValue(attribute)) {
        return fileError(msg::kBadElement, "MiningField " + name, attribute);
      }
    }
    double low = 0.0;
    double high = 0.0;
    const std::string place = "MiningField " + name;
    if (!readFinite(element, "lowValue", 0.0, low)) {
      return unusableNumber(element, place, "lowValue");
    }
    // Equal limits are accepted, so a field with the single value 3 may have the range 3 to 3.
    // Limits in the wrong order are reported against highValue.
    if (!readFinite(element, "highValue", 0.0, high) || high < low) {
      return unusableNumber(element, place, "highValue");
    }
    field->continuousStatistics().updateBucketLimits({low, high});
  }
  return kDone;
}

ZORDPredictionResult::ZORDPredictionResult()
    : ZORDBasicDescrStatsResult(ZORV6ResultKind::kRBF, "", "") {}

ZORDPredictionResult::ZORDPredictionResult(std::string name, std::string fileName)
    : ZORDBasicDescrStatsResult(ZORV6ResultKind::kRBF, std::move(name), std::move(fileName)) {}

// The object exists whatever happens, so the caller learns of a failure only from `rc`. A stream
// that is already in a failed state is reported as a file that could not be opened, without an
// attempt to read it.
ZORDPredictionResult::ZORDPredictionResult(ReturnCode& rc, std::istream& in, std::string_view name)
    : ZORDPredictionResult() {
  rc = in ? load(in, name) : fileError(msg::kFileNotOpened, name);
}

ZORDPredictionResult::ZORDPredictionResult(ReturnCode& rc, const std::string& path)
    : ZORDPredictionResult("", path) {
  rc = load(path);
}

ReturnCode ZORDPredictionResult::loadResultXML(const ZORDMemData& text,
                                               const ZORLangContext* context) {
  return loadResults(text, context);
}

// The number is stored as given, apart from the labels, because only the leading ones may count:
// with four labels and the number 2, the first two count as 1.0.
void ZORDPredictionResult::setPredictedValues(std::vector<std::string> labels, long number) {
  predictedValues_ = std::move(labels);
  numberOfPredictedValues_ = number;
}

// Apart from functionName, loadModelXML reads every attribute written here under the same name.
void ZORDPredictionResult::writeModelAttributes(ZORUXMLostream& xml) const {
  xml.writeAttr("functionName", "regression");
  xml.writeAttr("x-offset", offset_);
  xml.writeAttr("x-numberOfPredictedValues", numberOfPredictedValues_);
  xml.writeAttr("x-passes", figures_.passes).writeAttr("x-useMode", figures_.useMode);
  xml.writeAttr("x-rootMeanSquaredError", figures_.rootMeanSquaredError);
  xml.writeAttr("x-meanAbsoluteError", figures_.meanAbsoluteError);
  xml.writeAttr("x-largestError", figures_.largestError);
  xml.writeAttr("x-normalisedError", figures_.normalisedError);
}

// The regions are written in list order, and loading appends them as it meets them. The order
// matters because the first root in the list is the root of the model.
ReturnCode ZORDPredictionResult::saveModelXML(ZORUXMLostream& xml) const {
  for (const std::string& label : predictedValues_) {
    xml.startElem("X-PredictedValue").writeAttr("value", label).endElem();
  }
  const std::vector<double>* quantileLists[] = {&quantileLabels_, &originalQuantiles_, &quantiles_};
  for (int i = 0; i < 3; ++i) writeVector(xml, kQuantileElements[i], *quantileLists[i]);
  for (const auto& region : regions_) {
    // All attributes of a region come before its vectors, since in XML they belong to the start
    // tag and cannot follow a child element.
    xml.startElem(kRegionElement).writeAttr("number", region->number);
    xml.writeAttr("parent", region->parentNumber).writeAttr("type", region->type);
    xml.writeAttr("offset", region->offset).writeAttr("weight", region->weight);
    xml.writeAttr("x-rootMeanSquaredError", region->rootMeanSquaredError);
    xml.writeAttr("x-meanAbsoluteError", region->meanAbsoluteError);
    xml.writeAttr("x-errorRange", region->errorRange);
    xml.writeAttr("x-relativeError", region->relativeError);
    writeVector(xml, kVectorElements[0], region->centre);
    writeVector(xml, kVectorElements[1], region->direction);
    writeVector(xml, kVectorElements[2], region->variance);
    xml.endElem();
  }
  return kDone;
}

// A negative return does not undo anything: members read before the error hold the new values,
// those after it still hold the old ones.
ReturnCode ZORDPredictionResult::loadModelXML(DOM_Element model) {
  const std::string place(model.getTagName());
  if (!readFinite(model, "x-offset", 0.0, offset_)) return unusableNumber(model, place, "x-offset");
  // Only the first entry spells out std::pair; the list takes its element type from it, and the
  // braces after it convert to that type.
  for (const auto& [attribute, figure] :
       {std::pair{"x-rootMeanSquaredError", &figures_.rootMeanSquaredError},
        {"x-meanAbsoluteError", &figures_.meanAbsoluteError},
        {"x-largestError", &figures_.largestError},
        {"x-normalisedError", &figures_.normalisedError}}) {
    if (!readFigure(model, attribute, 0.0, *figure)) return unusableNumber(model, place, attribute);
  }
  // These two fall back to 0 instead of failing the load, unlike the error figures above.
  figures_.passes = model.getIntegerAttribute("x-passes").value_or(0);
  figures_.useMode = model.getIntegerAttribute("x-useMode").value_or(0);
  if (const ReturnCode code = loadValidLimits(model); code < 0) return code;

  // Cleared first, so that loading into a result already in use replaces its labels instead of
  // adding to them.
  predictedValues_.clear();
  for (const DOM_Element element : model.getElementChildrenWithName("X-PredictedValue")) {
    auto label = element.getAttributeValue("value");
    if (!label) return fileError(msg::kBadElement, "X-PredictedValue", "value");
    predictedValues_.push_back(std::move(*label));
  }
  // Without the attribute all labels count: three X-PredictedValue elements give 3.
  numberOfPredictedValues_ =
      model.getIntegerAttribute("x-numberOfPredictedValues").value_or(std::ssize(predictedValues_));

  std::vector<double>* quantileLists[] = {&quantileLabels_, &originalQuantiles_, &quantiles_};
  for (int i = 0; i < 3; ++i) {
    auto values = readVector(model, kQuantileElements[i]);
    if (!values) return fileError(msg::kBadElement, kQuantileElements[i], "Array");
    *quantileLists[i] = std::move(*values);
  }

  regions_.clear();
  for (const DOM_Element element : model.getElementChildrenWithName(kRegionElement)) {
    if (const ReturnCode code = loadRegion(element); code < 0) return code;
  }
  return kDone;
}

// The region is built on its own and joins the list only when every part has been read, so a
// failure never leaves a half-filled region behind. Number, parent, type and weight are required;
// the offset, the error figures and the vectors may be absent.
ReturnCode ZORDPredictionResult::loadRegion(DOM_Element element) {
  auto region = std::make_unique<ZORDRegion>();
  auto number = element.getAttributeValue("number");
  auto parent = element.getAttributeValue("parent");
  if (!number || !parent || !element.getAttributeValue("type") ||
      !element.getAttributeValue("weight")) {
    // Names the first missing attribute in this fixed order: a region without parent and weight is
    // reported for its parent.
    const char* what = !number                              ? "number"
                       : !parent                            ? "parent"
                       : !element.getAttributeValue("type") ? "type"
                                                            : "weight";
    return fileError(msg::kBadElement, kRegionElement, what);
  }
  const std::string place = std::string(kRegionElement) + " " + *number;
  // The attribute is known to be there, so no value here means text that cannot be used as an
  // integer. Numbers outside ZOR_RegionType are kept, as they stand for inner regions.
  const auto type = element.getIntegerAttribute("type");
  if (!type) return unusableNumber(element, place, "type");
  if (!readFinite(element, "weight", 0.0, region->weight)) {
    return unusableNumber(element, place, "weight");
  }
  if (!readFinite(element, "offset", 0.0, region->offset)) {
    return unusableNumber(element, place, "offset");
  }
  for (const auto& [attribute, figure] :
       {std::pair{"x-rootMeanSquaredError", &region->rootMeanSquaredError},
        {"x-meanAbsoluteError", &region->meanAbsoluteError},
        {"x-errorRange", &region->errorRange},
        {"x-relativeError", &region->relativeError}}) {
    // An absent figure becomes -1.0, the mark for not known, whereas the model's own figures
    // default to 0.0.
    if (!readFigure(element, attribute, -1.0, *figure)) {
      return unusableNumber(element, place, attribute);
    }
  }
  // `place` holds its own copy of the number, so the messages below can still name the region
  // after this move.
  region->number = std::move(*number);
  region->parentNumber = std::move(*parent);
  region->type = *type;
  std::vector<double>* vectors[] = {&region->centre, &region->direction, &region->variance};
  for (int i = 0; i < 3; ++i) {
    auto values = readVector(element, kVectorElements[i]);
    if (!values) {
      return fileError(msg::kBadElement, std::string(kVectorElements[i]) + " of " + place, "Array");
    }
    *vectors[i] = std::move(*values);
  }
  regions_.push_back(std::move(region));
  return kDone;
}

}  // namespace zor
