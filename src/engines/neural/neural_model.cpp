/*
 * Turns a model's field lists into the normalised fields that describe its network neurons, and
 * ties the import object to the network. setInputOutputFields records the fields, sorts them into
 * the derived lists and rebuilds the normalised fields; setDefaultInputLinks hands the recorded
 * inputs to the import object and checks the count against the network. The limits come from
 * ZORRNormalizeDataFilter under the outlierTreatment in force at that moment, so the treatment has
 * to be set before the fields. The clustering model also copies the map's weights into its result
 * before that result is written.
 */
#include "engines/neural/neural_model.h"

#include "anacore/messages/message_service.h"
#include "engines/neural/agent.h"
#include "engines/neural/import_object.h"
#include "engines/neural/messages.h"
#include "engines/neural/normalize_filter.h"

namespace zor {

ReturnCode ZORRModel::saveToXML(ZORUXMLostream& /*xml*/) const { return kError; }

void ZORRModel::setInputOutputFields(const FieldList& fields, int normalizeInputs,
                                     ZORField* outField, int normalizeOutput) {
  // Stored first because initImportNormalization reads the member, not the argument.
  inputFields = fields;
  normalize = normalizeInputs;
  outputField = outField;
  normalizeOut = normalizeOutput;
  activeContinuous.clear();
  activeDiscrete.clear();
  numericInputs.clear();
  categoricalInputs.clear();
  for (ZORField* field : fields) {
    // The two pairs of lists split by different tests: a numeric field that is not continuous
    // lands in both activeDiscrete and numericInputs.
    if (field->isContinuous()) {
      activeContinuous.push_back(field->asNumeric());
    } else {
      activeDiscrete.push_back(field);
    }
    if (ZORNumericField* numeric = field->asNumeric()) {
      numericInputs.push_back(numeric);
    } else {
      categoricalInputs.push_back(field);
    }
  }
  initImportNormalization(outField);
}

namespace {

// Fields and usage are matched by position, and an excess in the longer list is ignored: usage {0,
// -2, 1} keeps the first and third fields.
template <typename Field>
std::vector<Field*> activeOnly(const std::vector<Field*>& fields, const std::vector<long>& usage) {
  std::vector<Field*> active;
  for (std::size_t i = 0; i < fields.size() && i < usage.size(); ++i) {
    if (usage[i] >= 0) active.push_back(fields[i]);
  }
  return active;
}

}  // namespace

NumericFieldList ZORRModel::getnewActiveContFields(const ZORDBasicDescrStatsResult& result) const {
  return activeOnly(result.getContinuousFields(), result.getContinuousUsage());
}

FieldList ZORRModel::getnewActiveDiscrFields(const ZORDBasicDescrStatsResult& result) const {
  return activeOnly(result.getDiscreteFields(), result.getDiscreteUsage());
}

// Needs a model built with a result, since a default-constructed one holds a null result_.
FieldList ZORRModel::getnewAllActiveFieldsFromStats() const {
  const NumericFieldList continuous = getnewActiveContFields(*result_);
  FieldList fields(continuous.begin(), continuous.end());
  const FieldList discrete = getnewActiveDiscrFields(*result_);
  fields.insert(fields.end(), discrete.begin(), discrete.end());
  return fields;
}

ReturnCode ZORRModel::setDefaultInputLinks(ZORField* target) {
  import->setSourceFields(inputFields, normalize, target);
  if (import->inputSize() != networkInputCount()) {
    return miningError(neural::msg::kSizesDiffer, networkName(), networkInputCount(),
                       import->inputSize());
  }
  PYXFloatBuffer& buffer = import->outputBuffer();
  // Linked last, so a refused network keeps its earlier link. The link takes the buffer's size and
  // address as they are now.
  networkInput().setDataLink(buffer.getSize(), buffer.data());
  return kDone;
}

void ZORRModel::setNorm(ZORDNormalizedField& field, const ZORNumericField& numeric, double t0,
                        double t1, double t2) const {
  ZORRNormalizedFieldParams params;
  // The cast only fits the member's type: computeLimits reads the field and writes nothing but the
  // three limits.
  params.field = const_cast<ZORNumericField*>(&numeric);
  ZORRNormalizeDataFilter::computeLimits(outlierTreatment, params);
  field.setNumMap(params.low, t0);
  field.setNumMap(params.mid, t1);
  field.setNumMap(params.high, t2);
}

ZORDNormalizedField ZORRModel::makenewNumNormField(const ZORNumericField& field,
                                                   bool isOutput) const {
  ZORDNormalizedField normalized(field);
  const auto targets =
      isOutput ? ZORRNormalizeDataFilter::kOutputTargets : ZORRNormalizeDataFilter::kInputTargets;
  setNorm(normalized, field, targets.t0, targets.t1, targets.t2);
  return normalized;
}

std::vector<ZORDNormalizedField> ZORRModel::makenewCatNormFields(const ZORField& field,
                                                                 bool isInput) const {
  const std::vector<std::string> categories = field.newCategoryRange();
  const long k = static_cast<long>(categories.size());
  std::vector<ZORDNormalizedField> fields;
  // An input of two categories takes a single neuron, tied to the second category, while a target
  // of two gets one for each.
  if (isInput && k < 3) {
    fields.emplace_back(field).linkToCategory(k == 2 ? categories[1] : "");
    return fields;
  }
  // Last category first: a, b, c give fields for c, b, a. The order of normalizedInputs, and so
  // its match with the import slots, depends on it.
  for (long i = k - 1; i >= 0; --i) fields.emplace_back(field).linkToCategory(categories[i]);
  return fields;
}

// One normalised field per input neuron, in the order of the import object's slots.
void ZORRModel::initImportNormalization(ZORField* outField) {
  normalizedInputs.clear();
  outputNormalizedFields.clear();
  outputNormalizedField.reset();
  for (const ZORField* field : inputFields) {
    // Tested by asNumeric and not isContinuous, so a discrete numeric field gives one field here,
    // not one per category.
    if (const ZORNumericField* numeric = field->asNumeric()) {
      normalizedInputs.push_back(makenewNumNormField(*numeric, false));
    } else {
      for (ZORDNormalizedField& normalized : makenewCatNormFields(*field, true)) {
        normalizedInputs.push_back(std::move(normalized));
      }
    }
  }
  // Without a target both output members stay empty; with one, only the member for its kind is
  // set.
  if (outField == nullptr) return;
  if (const ZORNumericField* numeric = outField->asNumeric()) {
    outputNormalizedField = makenewNumNormField(*numeric, true);
  } else {
    outputNormalizedFields = makenewCatNormFields(*outField, false);
  }
}

// The result must not be null. The base takes ownership first, so the typed pointer is read from
// result_ and not from the moved-from argument; neither it nor the back pointer owns anything.
ZORRPredModel::ZORRPredModel(std::unique_ptr<ZORDNeuralPredictionResult> result)
    : ZORRBkpModel(std::move(result)),
      predictionResult(static_cast<ZORDNeuralPredictionResult*>(result_.get())) {
  predictionResult->model = this;
}

ZORRClfModel::ZORRClfModel(std::unique_ptr<ZORDNeuralClassificationResult> result)
    : ZORRBkpModel(std::move(result)),
      classificationResult(static_cast<ZORDNeuralClassificationResult*>(result_.get())) {
  classificationResult->model = this;
}

ZORRCluModel::ZORRCluModel(std::unique_ptr<ZORDNeuralClusteringResult> result)
    : ZORRModel(std::move(result)),
      clusteringResult(static_cast<ZORDNeuralClusteringResult*>(result_.get())) {
  clusteringResult->model = this;
}

ReturnCode ZORRCluModel::storeCentersInCluResult() const {
  clusteringResult->setAndManageCenterFields(normalizedInputs);
  const long m = map->numberOfInputs();
  const std::span<const double> weights = map->weights();
  for (ZORDNeuralCluster& cluster : clusteringResult->getClusters()) {
    if (cluster.unit < 0 || cluster.unit >= map->numberOfUnits()) {
      return miningError(neural::msg::kClusterWithoutUnit, cluster.unit, map->getName(),
                         map->numberOfUnits());
    }
    // Weights lie unit after unit, m apiece: with m = 4, unit 2 has values 8 to 11. The unit
    // number counts, not the cluster's position, since the two differ once empty clusters are
    // dropped.
    const auto centre = weights.subspan(static_cast<std::size_t>(cluster.unit * m), m);
    cluster.centre.assign(centre.begin(), centre.end());
  }
  return kDone;
}

ReturnCode ZORRCluModel::saveToXML(ZORUXMLostream& xml) const {
  // A refused cluster stops the save before anything is written, though the clusters ahead of it
  // already have their new centres.
  if (const ReturnCode code = storeCentersInCluResult(); code < 0) return code;
  return clusteringResult->saveResultsXML(xml);
}

}  // namespace zor
