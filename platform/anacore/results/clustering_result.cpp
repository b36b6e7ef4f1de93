/*
 * Saves and loads a clustering model as a PMML ClusteringModel and keeps the field statistics of
 * each cluster's members. For saving, checkModelStatistics looks for figures that cannot be
 * written, writeModelAttributes gives the attributes and saveModelXML the children, with
 * writeCluster and ZORDPartition::saveXML doing one cluster's part. loadModelXML goes the other
 * way through loadClusteringField, loadCluster and ZORDPartition::loadXML. In memory, statistics
 * match the result's field lists by index, while the XML matches them by field name, so the field
 * lists must be in place before a model is loaded. A negative code ends a load at once.
 */
#include "anacore/results/clustering_result.h"

#include <algorithm>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/xml/pmml.h"

namespace zor {
namespace {

// An X- element holding an Array of each list.
void writeLists(ZORUXMLostream& xml, std::string_view name, const std::vector<double>& continuous,
                const std::vector<double>& discrete) {
  // With both lists empty the element is left out. With one empty, both arrays are still written,
  // because readLists tells the lists apart by position and insists on exactly two.
  if (continuous.empty() && discrete.empty()) return;
  xml.startElem(name);
  writeArray(xml, continuous);
  writeArray(xml, discrete);
  xml.endElem();
}

// Counterpart of writeLists. A missing element is no error and leaves both lists as they were;
// false means that the element is there but malformed.
bool readLists(DOM_Element element, std::vector<double>& continuous,
               std::vector<double>& discrete) {
  if (!element) return true;
  const DOM_NodeList arrays = element.getElementChildrenWithName("Array");
  if (arrays.size() != 2) return false;
  auto first = readRealArray(arrays[0]);
  auto second = readRealArray(arrays[1]);
  // Both arrays are parsed before either list is assigned, so a failure changes neither.
  if (!first || !second) return false;
  continuous = std::move(*first);
  discrete = std::move(*second);
  return true;
}

}  // namespace

// Copies each continuous field's own statistics and resets the copy, which keeps the bucket layout
// while dropping the counts. Discrete statistics start out default-constructed, one for each
// discrete field.
ZORDPartition ZORDPartition::emptyFor(const ZORDBasicDescrStatsResult& result) {
  ZORDPartition partition;
  for (const ZORNumericField* field : result.getContinuousFields()) {
    ZORContinuousStatistics& stats =
        partition.continuous.emplace_back(field->continuousStatistics());
    stats.resetAll();
  }
  partition.discrete.resize(result.getDiscreteFields().size());
  return partition;
}

// Reads the values that the fields hold at this moment, so the caller must have put the record
// into the fields first. Every field is updated once per record, either with a value or as
// missing, which keeps the record counts of all the fields equal.
void ZORDPartition::addRecord(const ZORDBasicDescrStatsResult& result) {
  const auto& continuousFields = result.getContinuousFields();
  for (std::size_t i = 0; i < continuous.size() && i < continuousFields.size(); ++i) {
    const auto value = continuousFields[i]->getNumericValue();
    // The test asks whether there is a value, not whether it is nonzero: a value of 0.0 goes to
    // update.
    value ? continuous[i].update(*value) : continuous[i].updateMissing();
  }
  const auto& discreteFields = result.getDiscreteFields();
  for (std::size_t i = 0; i < discrete.size() && i < discreteFields.size(); ++i) {
    discrete[i].update(discreteFields[i]->getValueIndexOrMissing());
  }
}

// Looking at one field is enough because addRecord counts a record in every field, missing values
// included.
long ZORDPartition::numberOfRecords() const {
  if (!continuous.empty()) return continuous.front().getNumberOfRecords();
  if (!discrete.empty()) return discrete.front().getNumberOfRecords();
  return 0;
}

// Looks at continuous statistics only and stops at the first field with unwritable values. The
// message gives the field, the cluster name, its lowest and highest value, and the offending
// figures.
ReturnCode ZORDPartition::checkStatistics(const ZORDBasicDescrStatsResult& result,
                                          std::string_view name) const {
  for (std::size_t i = 0; i < continuous.size() && i < result.getContinuousFields().size(); ++i) {
    if (const auto values = continuous[i].unwritableValues()) {
      return miningError(msg::kClusterStatisticsBeyondNumbers,
                         result.getContinuousFields()[i]->getName(), name,
                         continuous[i].getLowestValue(), continuous[i].getHighestValue(),
                         values->low, values->high);
    }
  }
  return kDone;
}

void ZORDPartition::saveXML(ZORUXMLostream& xml, const ZORDBasicDescrStatsResult& result,
                            std::string_view name, long size) const {
  xml.startElem("Partition").writeAttr("name", name);
  // A size of 0 is written; only a negative one, meaning unknown, is left out. loadCluster turns
  // the missing attribute back into -1, so an unknown size survives saving and loading.
  if (size >= 0) xml.writeAttr("size", size);
  for (std::size_t i = 0; i < continuous.size() && i < result.getContinuousFields().size(); ++i) {
    const ZORNumericField* field = result.getContinuousFields()[i];
    xml.startElem("PartitionFieldStats").writeAttr("field", field->getName());
    // The field's own statistics go along as the reference here and again in loadXML; both sides
    // must be given the same ones.
    continuous[i].saveXML(xml, &field->continuousStatistics());
    xml.endElem();
  }
  for (std::size_t i = 0; i < discrete.size() && i < result.getDiscreteFields().size(); ++i) {
    xml.startElem("PartitionFieldStats")
        .writeAttr("field", result.getDiscreteFields()[i]->getName());
    discrete[i].saveXML(xml);
    xml.endElem();
  }
  xml.endElem();
}

// Rebuilds both lists in the order of the result's fields, whatever order the elements have.
// Elements for fields that the result lacks are never looked up and so have no effect. An error
// returns with the lists partly filled, which is why loadCluster reads into a local partition.
ReturnCode ZORDPartition::loadXML(DOM_Element partition, const ZORDBasicDescrStatsResult& result) {
  TextMap<DOM_Element> statsByField;
  for (const DOM_Element stats : partition.getElementChildrenWithName("PartitionFieldStats")) {
    // For two elements with the same field name, emplace keeps the first.
    statsByField.emplace(stats.getAttributeValue("field").value_or(""), stats);
  }
  const auto statsOf = [&](const ZORField* field) {
    const auto it = statsByField.find(field->getName());
    // An empty DOM_Element tests false, which sends the callers below to the case without
    // statistics.
    return it != statsByField.end() ? it->second : DOM_Element();
  };
  continuous.assign(result.getContinuousFields().size(), ZORContinuousStatistics());
  for (std::size_t i = 0; i < continuous.size(); ++i) {
    const ZORNumericField* field = result.getContinuousFields()[i];
    if (const DOM_Element stats = statsOf(field)) {
      if (const ReturnCode code = continuous[i].loadXML(stats, &field->continuousStatistics());
          code < 0) {
        return code;
      }
    } else {
      // The same steps as in emptyFor: the field's buckets with no members, so that the entry
      // still lines up with its field.
      continuous[i] = field->continuousStatistics();
      continuous[i].resetAll();
    }
  }
  discrete.assign(result.getDiscreteFields().size(), ZORDiscreteStatistics());
  for (std::size_t i = 0; i < discrete.size(); ++i) {
    const ZORField* field = result.getDiscreteFields()[i];
    if (const DOM_Element stats = statsOf(field)) {
      if (const ReturnCode code = discrete[i].loadXML(stats, field->numberOfValues()); code < 0) {
        return code;
      }
    }
  }
  return kDone;
}

// A pure lookup that adds no entry, unlike clusteringField. The pointer leads into fieldsByName_,
// which loadModelXML clears, so it must not be kept across a load.
const ZORDClusteringField* ZORDClusteringResult::findClusteringField(
    const std::string& name) const {
  const auto it = fieldsByName_.find(name);
  return it != fieldsByName_.end() ? &it->second : nullptr;
}

ZORDClusteringField& ZORDClusteringResult::clusteringField(const std::string& name) {
  // The test must come before operator[], which inserts the entry and would make every name look
  // known. Asking twice for the same name therefore lists it once.
  if (!fieldsByName_.contains(name)) clusteringFieldNames_.push_back(name);
  return fieldsByName_[name];
}

// An entry alone does not count: clusteringField may have created it without a distance unit. The
// same holds for the two methods below.
bool ZORDClusteringResult::hasDistanceUnits() const {
  return std::ranges::any_of(
      fieldsByName_, [](const auto& entry) { return entry.second.distanceUnit.has_value(); });
}
bool ZORDClusteringResult::hasFieldWeights() const {
  return std::ranges::any_of(
      fieldsByName_, [](const auto& entry) { return entry.second.fieldWeight.has_value(); });
}
bool ZORDClusteringResult::hasWeightingTypes() const {
  return std::ranges::any_of(
      fieldsByName_, [](const auto& entry) { return entry.second.weightingType.has_value(); });
}

void ZORDClusteringResult::writeModelAttributes(ZORUXMLostream& xml) const {
  // A demographic model describes its clusters by their members' statistics, whatever centres it
  // also gives them.
  const bool distributionBased =
      centerFields_.empty() || getResultType() == ZORV6ResultKind::kDemographicClustering;
  // loadModelXML accepts only distributionBased, so this choice also decides whether the model can
  // be read back by this class.
  xml.writeAttr("modelClass", distributionBased ? "distributionBased" : "centerBased");
  xml.writeAttr("numberOfClusters", clusters_.size());
  xml.writeAttr("x-numberOfPasses", passes_).writeAttr("x-accuracy", accuracy_);
  // The attribute is written only when a value was set, so that an unknown Condorcet value is not
  // taken for 0.
  if (condorcet_) xml.writeAttr("x-condorcet", *condorcet_);
}

// Stops at the first cluster that has a figure no number can hold, and passes on the code and
// message of its partition.
ReturnCode ZORDClusteringResult::checkModelStatistics() const {
  for (const ZORDCluster& cluster : clusters_) {
    if (const ReturnCode code = cluster.partition().checkStatistics(*this, cluster.getName());
        code < 0) {
      return code;
    }
  }
  return kDone;
}

ReturnCode ZORDClusteringResult::saveModelXML(ZORUXMLostream& xml) const {
  xml.startElem("ComparisonMeasure").writeAttr("kind", "similarity").endElem();
  const auto writeField = [&](const ZORField* field, long usage) {
    // A negative usage marks a field that does not take part in the clustering; it gets no
    // ClusteringField, although its statistics still appear in each Partition.
    if (usage < 0) return;
    xml.startElem("ClusteringField").writeAttr("field", field->getName());
    const ZORDClusteringField* stored = findClusteringField(field->getName());
    // An active field with nothing stored still gets its element, only without the optional
    // attributes. The attributes must be written before Comparisons, since they belong to the
    // start tag.
    if (stored != nullptr) {
      if (stored->fieldWeight) xml.writeAttr("fieldWeight", *stored->fieldWeight);
      if (stored->distanceUnit) xml.writeAttr("x-distanceUnit", *stored->distanceUnit);
      if (stored->weightingType) xml.writeAttr("x-weightingType", *stored->weightingType);
      if (stored->comparisons) {
        xml.startElem("Comparisons");
        stored->comparisons->saveXML(xml);
        xml.endElem();
      }
    }
    xml.endElem();
  };
  for (std::size_t i = 0; i < getContinuousFields().size(); ++i) {
    // Usages are a list parallel to the fields, so both must be read with the same index.
    writeField(getContinuousFields()[i], getContinuousUsage()[i]);
  }
  for (std::size_t i = 0; i < getDiscreteFields().size(); ++i) {
    writeField(getDiscreteFields()[i], getDiscreteUsage()[i]);
  }
  if (!centerFields_.empty()) {
    xml.startElem("CenterFields");
    for (const ZORDNormalizedField& field : centerFields_) field.writeNormalizedField(xml);
    xml.endElem();
  }
  for (const ZORDCluster& cluster : clusters_) writeCluster(xml, cluster);
  if (!similarities_.empty()) {
    xml.startElem("X-ClusterSimilarities");
    const std::size_t n = clusters_.size();
    // Writes one Array of n values for each cluster, and only rows that are complete. With n = 3
    // and 6 values, rows 0 and 1 pass (3 <= 6, 6 <= 6) and row 2 stops the loop (9 > 6), so
    // subspan stays within the vector.
    for (std::size_t i = 0; i < n && (i + 1) * n <= similarities_.size(); ++i) {
      writeArray(xml, std::span(similarities_).subspan(i * n, n));
    }
    xml.endElem();
  }
  writeLists(xml, "X-FieldCondorcets", contCondorcets_, discCondorcets_);
  return kDone;
}

void ZORDClusteringResult::writeCluster(ZORUXMLostream& xml, const ZORDCluster& cluster) const {
  xml.startElem("Cluster").writeAttr("name", cluster.getName());
  if (cluster.getCondorcet()) xml.writeAttr("x-condorcet", *cluster.getCondorcet());
  // The centre is an Array directly under Cluster, where loadCluster looks for it. The Condorcet
  // arrays are wrapped in their own element and so cannot be mistaken for it.
  if (!cluster.getCenterVector().empty()) writeArray(xml, cluster.getCenterVector());
  writeLists(xml, "X-FieldCondorcets", cluster.getContFieldCondorcetValues(),
             cluster.getDiscrFieldCondorcetValues());
  cluster.partition().saveXML(xml, *this, cluster.getName(), cluster.getFrequency());
  xml.endElem();
}

ReturnCode ZORDClusteringResult::loadModelXML(DOM_Element model) {
  // What a former load or run left must go first, because the loaders below append to these
  // containers.
  clusters_.clear();
  fieldsByName_.clear();
  clusteringFieldNames_.clear();
  // The clusters are read from the members' statistics, which a model of another kind, or a
  // clustering model of centres, does not have: read as this one, it would assign rows at random
  // or to no cluster.
  if (!model.elementHasTagName("ClusteringModel")) {
    return fileError(msg::kElementMissing, "ClusteringModel");
  }
  // A missing modelClass is read as distributionBased; any other value is refused.
  if (model.getAttributeValue("modelClass").value_or("distributionBased") != "distributionBased") {
    return fileError(msg::kBadElement, "ClusteringModel", "modelClass");
  }
  passes_ = model.getIntegerAttribute("x-numberOfPasses").value_or(0);
  accuracy_ = model.getRealAttribute("x-accuracy").value_or(0.0);
  condorcet_ = model.getRealAttribute("x-condorcet");
  for (const DOM_Element element : model.getElementChildrenWithName("ClusteringField")) {
    if (const ReturnCode code = loadClusteringField(element); code < 0) return code;
  }
  // Clusters must be read before the similarities, whose rows are checked against the number of
  // clusters.
  for (const DOM_Element element : model.getElementChildrenWithName("Cluster")) {
    if (const ReturnCode code = loadCluster(element); code < 0) return code;
  }
  if (const DOM_Element element = model.getFirstElementChildWithName("X-ClusterSimilarities")) {
    similarities_.clear();
    for (const DOM_Element row : element.getElementChildrenWithName("Array")) {
      const auto values = readRealArray(row);
      // Each row must hold one value for every cluster: with 4 clusters, a row of 3 fails the
      // load. Rows are joined end to end, so a short one would shift all that follow.
      if (!values || values->size() != clusters_.size()) {
        return fileError(msg::kBadElement, "X-ClusterSimilarities", "Array");
      }
      similarities_.insert(similarities_.end(), values->begin(), values->end());
    }
  }
  if (!readLists(model.getFirstElementChildWithName("X-FieldCondorcets"), contCondorcets_,
                 discCondorcets_)) {
    return fileError(msg::kBadElement, "X-FieldCondorcets", "Array");
  }
  return kDone;
}

// A ClusteringField of a field that the result does not have stores nothing; only its name is kept.
ReturnCode ZORDClusteringResult::loadClusteringField(DOM_Element element) {
  const std::string name = element.getAttributeValue("field").value_or("");
  const ZORField* field = findFieldByName(name);
  if (field == nullptr) {
    clusteringFieldNames_.push_back(name);
    return kDone;
  }
  ZORDClusteringField& stored = clusteringField(name);
  // Tells a missing attribute from a malformed one. Without fieldWeight the optional stays empty
  // and the load goes on; with fieldWeight="abc" no number results and the load fails.
  const auto real = [&](std::string_view attribute, std::optional<double>& into) {
    if (!element.getAttributeValue(attribute)) return true;
    into = element.getRealAttribute(attribute);
    return into.has_value();
  };
  if (!real("fieldWeight", stored.fieldWeight)) {
    return fileError(msg::kBadElement, "ClusteringField", "fieldWeight");
  }
  if (!real("x-distanceUnit", stored.distanceUnit)) {
    return fileError(msg::kBadElement, "ClusteringField", "x-distanceUnit");
  }
  if (element.getAttributeValue("x-weightingType")) {
    const auto type = element.getIntegerAttribute("x-weightingType");
    // Types 0 to 4 are accepted; -1, 5 or text that is no integer fails the load. The check comes
    // before the cast to int, so the narrowing cannot change the value.
    if (!type || *type < 0 || *type > 4) {
      return fileError(msg::kBadElement, "ClusteringField", "x-weightingType");
    }
    stored.weightingType = static_cast<int>(*type);
  }
  if (const DOM_Element comparisons = element.getFirstElementChildWithName("Comparisons")) {
    // The matrix is indexed by value index, which only a discrete field has.
    if (field->isContinuous()) return fileError(msg::kBadElement, "ClusteringField", "Comparisons");
    // The size comes from the field, so loadXML refuses a Matrix that declares another one. The
    // matrix starts as the identity, and pairs that the file does not mention keep its defaults.
    // It is handed to the field only once it has been read completely.
    auto matrix = std::make_unique<ZORDSymmMatrix<double>>(field->numberOfValues());
    if (matrix->loadXML(comparisons.getFirstElementChildWithName("Matrix")) < 0) {
      return fileError(msg::kBadElement, "Comparisons", "Matrix");
    }
    stored.comparisons = std::move(matrix);
  }
  return kDone;
}

// Loads the statistics into a local partition first, so that a bad Partition adds no cluster. The
// reference stays valid to the end because nothing else is appended to clusters_ here.
ReturnCode ZORDClusteringResult::loadCluster(DOM_Element element) {
  const std::string name = element.getAttributeValue("name").value_or("");
  const DOM_Element partitionElement = element.getFirstElementChildWithName("Partition");
  ZORDPartition partition;
  if (const ReturnCode code = partition.loadXML(partitionElement, *this); code < 0) return code;
  ZORDCluster& cluster =
      clusters_.emplace_back(name, partitionElement.getIntegerAttribute("size").value_or(-1),
                             std::move(partition.continuous), std::move(partition.discrete));
  if (const auto condorcet = element.getRealAttribute("x-condorcet")) {
    cluster.setCondorcet(*condorcet);
  }
  // The centre is optional: without a readable Array the vector stays empty, and writeCluster then
  // writes none.
  if (const auto center = readRealArray(element.getFirstElementChildWithName("Array"))) {
    cluster.setCenterVector(*center);
  }
  std::vector<double> contCondorcets, discCondorcets;
  if (!readLists(element.getFirstElementChildWithName("X-FieldCondorcets"), contCondorcets,
                 discCondorcets)) {
    return fileError(msg::kBadElement, "X-FieldCondorcets", "Array");
  }
  cluster.setFieldCondorcetValues(std::move(contCondorcets), std::move(discCondorcets));
  return kDone;
}

}  // namespace zor
