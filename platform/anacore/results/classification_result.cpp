/*
 * Keeps the class labels of a classification run with a table that counts, for each actual class,
 * how often each class was predicted, and stores both inside the model element. A label's position
 * is its class index, and labels_ and predictions_ stay equally long, one row for each label. The
 * base class calls the overrides while it writes or reads the document.
 */
#include "anacore/results/classification_result.h"

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/xml/pmml.h"

namespace zor {

void ZORDClassificationResult::setLabels(std::vector<std::string> labels) {
  labels_ = std::move(labels);
  // Each label starts with an empty row, even if the same label was there before.
  predictions_.assign(labels_.size(), {});
}

void ZORDClassificationResult::addLabel(std::string label) {
  // The row is added before the label, so that an index checked against labels_ always has a row.
  predictions_.emplace_back();
  labels_.push_back(std::move(label));
}

void ZORDClassificationResult::updatePrediction(long actual, long predicted) {
  // With three labels, 0 to 2 are known; a record with class 3 or -1 on either side is not
  // counted.
  const auto known = [this](long index) { return index >= 0 && index < std::ssize(labels_); };
  if (known(actual) && known(predicted)) ++predictions_[actual].at(predicted);
}

long ZORDClassificationResult::getPredictions(long actual, long predicted) const {
  // Only `actual` is checked here, since it picks the row; `predicted` is left to the row's get.
  return actual >= 0 && actual < std::ssize(labels_) ? predictions_[actual].get(predicted) : 0;
}

void ZORDClassificationResult::setSensitivity(std::vector<std::string> names,
                                              std::vector<double> values) {
  sensitivityNames_ = std::move(names);
  sensitivities_ = ZORArray<double>(std::move(values));
}

void ZORDClassificationResult::writeModelAttributes(ZORUXMLostream& xml) const {
  xml.writeAttr("x-classField", classFieldName_);
}

ReturnCode ZORDClassificationResult::saveModelXML(ZORUXMLostream& xml) const {
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    xml.startElem("X-Predictions").writeAttr("actual", labels_[i]);
    writeArray(xml, predictions_[i].elements());
    xml.endElem();
  }
  // Names and values are paired by position, and the names set the count.
  for (long i = 0; i < std::ssize(sensitivityNames_); ++i) {
    xml.startElem("X-Sensitivity").writeAttr("field", sensitivityNames_[i]);
    xml.writeAttr("value", sensitivities_.get(i)).endElem();
  }
  return kDone;
}

// The sensitivities are written for people and are not read back.
ReturnCode ZORDClassificationResult::loadModelXML(DOM_Element model) {
  classFieldName_ = model.getAttributeValue("x-classField").value_or("");
  // Cleared first, so that loading replaces the labels and does not add to them.
  setLabels({});
  for (const DOM_Element element : model.getElementChildrenWithName("X-Predictions")) {
    auto label = element.getAttributeValue("actual");
    auto counts = readIntegerArray(element.getFirstElementChildWithName("Array"));
    if (!label || !counts) {
      return fileError(msg::kBadElement, "X-Predictions", label ? "Array" : "actual");
    }
    // The order of the elements becomes the order of the class indexes. addLabel has just appended
    // an empty row, which the next line fills.
    addLabel(std::move(*label));
    predictions_.back() = ZORArray<long>(std::move(*counts));
  }
  return kDone;
}

}  // namespace zor
