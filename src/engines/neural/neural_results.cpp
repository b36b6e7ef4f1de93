/*
 * Loads, fills and writes the results of the neural models. For prediction and classification,
 * loading lets the base class read first, then looks up the target by its usage indicator and
 * fails if there is none. Clusters are either read from Cluster elements or built by a training
 * run, in the order createClusters, updateStatistics for the records, completeStatistics,
 * removeEmptyClusters. On writing, the footer of all three kinds adds the agent's saved stream,
 * reached through the model back pointer.
 */
#include "engines/neural/neural_results.h"

#include <new>
#include <sstream>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/xml/pmml.h"
#include "engines/neural/agent.h"
#include "engines/neural/neural_model.h"

namespace zor {

void writeCheckSection(ZORUXMLostream& xml, const ZORRModel* model) {
  // A result without a model or an agent simply gets no check section.
  if (model == nullptr || model->agent == nullptr) return;
  // The agent is saved to memory before any element is opened, so the throw below leaves no
  // half-written section in the document.
  std::ostringstream stream;
  model->agent->save(stream);
  // A string stream that cannot grow fails instead of throwing: the section would be cut short.
  if (stream.bad()) throw std::bad_alloc();
  xml.startElem("Extension").startElem("X-ZORCheckSection");
  xml.writeCDATA(stream.view());
  xml.endElem().endElem();
}

ReturnCode ZORDNeuralPredictionResult::findTarget() {
  const ZORField* target = findFieldByIndicator(usage::kPredicted);
  if (target == nullptr) return kError;
  predictedFieldName_ = target->getName();
  return kDone;
}

ReturnCode ZORDNeuralPredictionResult::loadResults(const ZORDOMDocument& document) {
  // The base must load first, because findTarget searches the fields by indicator.
  if (const ReturnCode code = ZORDBasicDescrStatsResult::loadResults(document); code < 0) {
    return code;
  }
  const DOM_Element network = document.getUniqueElementByTagName("NeuralNetwork");
  if (!network || !network.getAttributeValue("modelName")) return kError;
  return findTarget();
}

ReturnCode ZORDNeuralPredictionResult::loadOldResult(std::istream& in, std::string_view path) {
  const ReturnCode code = load(in, path);
  // A non-negative code from load is not passed on: the caller then gets findTarget's answer.
  return code < 0 ? code : findTarget();
}

void ZORDNeuralPredictionResult::writePMMLFooterExtensions(ZORUXMLostream& xml) const {
  writeCheckSection(xml, model);
}

// The class indicator wins when both are present; the predicted one is only the fallback.
ZORField* ZORDNeuralClassificationResult::findClassField() const {
  ZORField* field = findFieldByIndicator(usage::kClass);
  return field != nullptr ? field : findFieldByIndicator(usage::kPredicted);
}

ReturnCode ZORDNeuralClassificationResult::findTarget() {
  const ZORField* target = findClassField();
  if (target == nullptr) return kError;
  setClassFieldName(target->getName());
  return kDone;
}

ReturnCode ZORDNeuralClassificationResult::loadResults(const ZORDOMDocument& document) {
  if (const ReturnCode code = ZORDClassificationResult::loadResults(document); code < 0) {
    return code;
  }
  const DOM_Element network = document.getUniqueElementByTagName("NeuralNetwork");
  if (!network || !network.getAttributeValue("modelName")) return kError;
  return findTarget();
}

ReturnCode ZORDNeuralClassificationResult::loadOldResult(std::istream& in, std::string_view path) {
  const ReturnCode code = load(in, path);
  return code < 0 ? code : findTarget();
}

void ZORDNeuralClassificationResult::writePMMLFooterExtensions(ZORUXMLostream& xml) const {
  writeCheckSection(xml, model);
}

void ZORDNeuralClusteringResult::writeModelAttributes(ZORUXMLostream& xml) const {
  xml.writeAttr("modelClass", "centerBased").writeAttr("numberOfClusters", clusters_.size());
  // loadModelXML reads these two back and takes 0 for either when it is absent.
  xml.writeAttr("x-numberOfPasses", passes_).writeAttr("x-accuracy", accuracy_);
}

ReturnCode ZORDNeuralClusteringResult::checkModelStatistics() const {
  for (const ZORDNeuralCluster& cluster : clusters_) {
    if (const ReturnCode code = cluster.partition.checkStatistics(*this, cluster.name); code < 0) {
      return code;
    }
  }
  return kDone;
}

ReturnCode ZORDNeuralClusteringResult::saveModelXML(ZORUXMLostream& xml) const {
  xml.startElem("ComparisonMeasure").writeAttr("kind", "distance");
  xml.startElem("squaredEuclidean").endElem().endElem();
  if (!centerFields_.empty()) {
    xml.startElem("CenterFields");
    for (const ZORDNormalizedField& field : centerFields_) field.writeNormalizedField(xml);
    xml.endElem();
  }
  for (const ZORDNeuralCluster& cluster : clusters_) {
    xml.startElem("Cluster").writeAttr("name", cluster.name).writeAttr("x-unit", cluster.unit);
    // What is not known is left out: a size of -1, an empty centre, an empty partition.
    // loadModelXML turns each absence back into the same value.
    if (cluster.size >= 0) xml.writeAttr("size", cluster.size);
    if (!cluster.centre.empty()) writeArray(xml, cluster.centre);
    if (!cluster.partition.continuous.empty() || !cluster.partition.discrete.empty()) {
      cluster.partition.saveXML(xml, *this, cluster.name, cluster.size);
    }
    xml.endElem();
  }
  return kDone;
}

ReturnCode ZORDNeuralClusteringResult::loadModelXML(DOM_Element model) {
  // Earlier clusters are dropped at once, so a failure further down leaves those read so far, the
  // last perhaps incomplete. The centre fields are not read here; the clustering model sets them
  // again before it saves.
  clusters_.clear();
  passes_ = model.getIntegerAttribute("x-numberOfPasses").value_or(0);
  accuracy_ = model.getRealAttribute("x-accuracy").value_or(0.0);
  for (const DOM_Element element : model.getElementChildrenWithName("Cluster")) {
    ZORDNeuralCluster& cluster = clusters_.emplace_back();
    // emplace_back has already counted this cluster, so names default from 1 but units from 0: a
    // third Cluster without attributes gets the name 3 and unit 2.
    cluster.name = element.getAttributeValue("name").value_or(std::to_string(clusters_.size()));
    const std::optional<long> unit = element.getIntegerAttribute("x-unit");
    cluster.unit = unit.value_or(static_cast<long>(clusters_.size()) - 1);
    cluster.size = element.getIntegerAttribute("size").value_or(-1);
    if (const DOM_Element array = element.getFirstElementChildWithName("Array")) {
      auto centre = readRealArray(array);
      if (!centre) return fileError(msg::kBadElement, "Cluster", "Array");
      cluster.centre = std::move(*centre);
    }
    if (const DOM_Element partition = element.getFirstElementChildWithName("Partition")) {
      if (const ReturnCode code = cluster.partition.loadXML(partition, *this); code < 0) {
        return code;
      }
    }
  }
  return kDone;
}

// Puts each cluster at the index of its unit, which updateStatistics relies on. Sizes stay 0 until
// completeStatistics, whatever has been added to the partitions.
void ZORDNeuralClusteringResult::createClusters(long units) {
  clusters_.clear();
  for (long unit = 0; unit < units; ++unit) {
    clusters_.push_back({std::to_string(unit), unit, {}, 0, ZORDPartition::emptyFor(*this)});
  }
}

void ZORDNeuralClusteringResult::updateStatistics(long unit) {
  // Indexes by unit, so it must run before removeEmptyClusters: once unit 1 of 0, 1, 2 is dropped,
  // index 1 holds unit 2. A unit out of range is ignored.
  if (unit >= 0 && unit < std::ssize(clusters_)) clusters_[unit].partition.addRecord(*this);
}

void ZORDNeuralClusteringResult::completeStatistics() {
  for (ZORDNeuralCluster& cluster : clusters_) cluster.size = cluster.partition.numberOfRecords();
}

void ZORDNeuralClusteringResult::removeEmptyClusters() {
  // Before completeStatistics this would drop every cluster of a training run, as all sizes are
  // still 0. Clusters of unknown size, -1, are kept.
  std::erase_if(clusters_, [](const ZORDNeuralCluster& cluster) { return cluster.size == 0; });
}

void ZORDNeuralClusteringResult::writePMMLFooterExtensions(ZORUXMLostream& xml) const {
  writeCheckSection(xml, model);
}

}  // namespace zor
