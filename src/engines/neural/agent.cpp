/*
 * Restores an agent from its saved stream and builds the chain that records are read through.
 * restore keeps the cause of a failure in failure_, and restoreAgentStream turns that cause into
 * the message the caller sees. The model must exist and its fields must be set before
 * openDataInput, because the normalisation filter is built from them and may replace top. Network
 * checks stop at the first bad number, while the check of categorical inputs runs through the
 * whole field list.
 */
#include "engines/neural/agent.h"

#include <cmath>
#include <sstream>

#include "engines/neural/neural_model.h"
#include "neurokit/object_stream.h"

namespace zor {

ZORRAgent::ZORRAgent(std::string name) : PYXAgent(std::move(name), kTypeId) {
  registerParameter(normalizeData_);
  PYXObject::setErrHandler(ZORR_errorHandler);
  setStatus(kCreated);
}

ReturnCode modelNotLoaded() {
  // Severities order like return codes, the lower the worse, so a pending message at or below
  // kError is already an error and is left as the last one raised.
  if (ZORMsg::getInstance().pending().severity <= kError) return kError;
  return miningError(neural::msg::kModelNotLoaded);
}

void ZORR_errorHandler(long code, const std::vector<std::string>& texts) {
  // Texts after the fifth are dropped; with fewer, the smaller count keeps the range inside the
  // vector.
  Tokens tokens(texts.begin(), texts.begin() + std::min<std::size_t>(texts.size(), 5));
  ZORMsg::getInstance().iexception(kError, ZOR_Component::kMining, code, std::move(tokens));
}

int ZORRAgent::restore(std::istream& in) {
  failure_.clear();
  // A stream already at its end passes this test and is left to restoreOwnRecord; one that failed
  // short of its end is refused here.
  if (!in.good() && !in.eof()) {
    failure_ = RestoreFailure::because("the stream cannot be read");
    return 0;
  }
  if (restoreOwnRecord(in) != 1) {
    failure_ = RestoreFailure::because("no readable agent record");
    return 0;
  }
  while (!stream::atEnd(in)) {
    std::unique_ptr<PYXObject> object = CreateZORRObject(in, failure_);
    // Test the failure before the object: null alone is no error, as a connection or header record
    // also gives null and the loop must go on.
    if (!failure_.empty()) return 0;
    if (object != nullptr && !objects().append(object)) {
      failure_ = RestoreFailure::because("more than " + std::to_string(PYXObjectList::kCapacity) +
                                         " objects");
      return 0;
    }
  }
  return 1;
}

ReturnCode ZORRAgent::restoreAgentStream(std::istream& in, std::string_view resultFile) {
  if (restore(in) == 1) return kDone;
  switch (failure_.message) {
    case neural::msg::kRecordNotRestored:
      return miningError(neural::msg::kRecordNotRestored, failure_.record, resultFile);
    case neural::msg::kUnknownRecordType:
      return miningError(neural::msg::kUnknownRecordType, failure_.record, failure_.type,
                         resultFile);
    default:
      return miningError(neural::msg::kAgentNotRestored, failure_.reason, resultFile);
  }
}

ReturnCode ZORRAgent::restoreFromDocument(const ZORDOMDocument& document) {
  const std::optional<std::string> section = getnewV6Section(document);
  if (!section) {
    return miningError(neural::msg::kAgentNotRestored, "X-ZORCheckSection is missing");
  }
  std::istringstream in(*section);
  return restoreAgentStream(in, "");
}

std::optional<std::string> getnewV6Section(const ZORDOMDocument& document) {
  const DOM_Element section = document.getUniqueElementByTagName("X-ZORCheckSection");
  if (!section) return std::nullopt;
  return section.getText();
}

ReturnCode ZORRAgent::requireFiniteNetwork(const BackPropNetwork& network) {
  for (long layer = 1; layer <= network.hiddenLayerCount() + 1; ++layer) {
    const std::span<const double> biases = network.biases(layer);
    const std::span<const double> weights = network.weights(layer);
    // Weights lie unit after unit in one flat span, so the quotient finds the unit and the
    // remainder the weight within it. With 12 weights and 3 biases the fan-in is 4, and position 6
    // is weight 2 of unit 1.
    const std::size_t fanIn = biases.empty() ? 0 : weights.size() / biases.size();
    for (std::size_t at = 0; at < weights.size(); ++at) {
      if (std::isfinite(weights[at])) continue;
      return miningError(neural::msg::kWeightNotFinite, layer, at / fanIn,
                         "weight " + std::to_string(at % fanIn), weights[at], network.getName());
    }
    for (std::size_t unit = 0; unit < biases.size(); ++unit) {
      if (std::isfinite(biases[unit])) continue;
      return miningError(neural::msg::kWeightNotFinite, layer, unit, "bias", biases[unit],
                         network.getName());
    }
  }
  return kDone;
}

void ZORRAgent::setInputFields(const FieldList& fields, int normalize) {
  setInputOutputFields(fields, normalize, nullptr, 0);
}

void ZORRAgent::setInputOutputFields(const FieldList& fields, int normalize, ZORField* outField,
                                     int normalizeOut) {
  myModel()->setInputOutputFields(fields, normalize, outField, normalizeOut);
  setStatus(kReady);
}

ReturnCode ZORRAgent::addNormalization() {
  const ZORRModel& model = *myModel();
  // Without normalisation top is left as the caller set it, so baseInput and top must both point
  // to the record source beforehand.
  if (model.normalize == 0) return checkNormTypes() < 0 ? kError : kDone;
  filter_ = std::make_unique<ZORRNormalizeDataFilter>(*baseInput);
  filter_->setOutlierTreatment(model.outlierTreatment);
  filter_->setInputOutputFields(model.inputFields, model.normalize, model.outputField,
                                model.normalizeOut);
  for (const ZORRNormalizedFieldParams& params : filter_->inputParams()) {
    // A field whose fit is not finite stops the set-up before top moves to the filter, so no
    // record is read through it.
    if (ZORRNormalizeDataFilter::fitOf(params) == ZORRNormalizeDataFilter::Fit::kFinite) continue;
    return miningError(neural::msg::kNormalizationNotFinite, params.field->getName(), params.low,
                       params.high, params.mid);
  }
  top = filter_.get();
  return kDone;
}

// Training adds its look-aside buffer and sample filter above the normalisation filter here.
ReturnCode ZORRAgent::openDataInput() {
  // This comes before the open because it may change which input top is.
  if (addNormalization() < 0) return kError;
  return top->open();
}

ReturnCode ZORRAgent::checkNormTypes() const {
  const ZORRModel& model = *myModel();
  if (model.normalize != 0) return kDone;
  ReturnCode code = kDone;
  for (const ZORField* field : model.inputFields) {
    const long categories = static_cast<long>(field->newCategoryRange().size());
    // Two categories pass and three are refused. The loop goes on after a refusal, so every such
    // field gets its own message.
    if (field->isCategorical() && categories > 2) {
      code = miningError(neural::msg::kCategoricalNotNormalized, field->getName(), categories);
    }
  }
  return code;
}

}  // namespace zor
