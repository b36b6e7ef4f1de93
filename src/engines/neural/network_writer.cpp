// The PMML NeuralNetwork document of a back-propagation model: the result's header, dictionary,
// schema and statistics, then the inputs with their normalisation, one NeuralLayer per layer of
// weights and the outputs. Biases are not part of PMML 1.1 layers here; the network itself, with
// its biases, travels in the check section that follows the model.

#include "anacore/messages/message_service.h"
#include "engines/neural/agent.h"
#include "engines/neural/messages.h"
#include "engines/neural/neural_model.h"

namespace zor {

// The first endElem() near the end closes NeuralNetwork and the second PMML, so the footer
// extensions stand inside the document but outside the network. An early return leaves elements
// open; the caller must go by the code and not use the text written so far.
ReturnCode ZORRBkpModel::saveToXML(ZORUXMLostream& xml) const {
  const ZORDBasicDescrStatsResult& stats = result();
  xml.writeXMLdecl().startElem("PMML").writeAttr("version", "1.1");
  stats.writePMMLHeader(xml);
  stats.writeDataDictionary(xml);
  xml.startElem("NeuralNetwork").writeAttr("modelName", stats.getName());
  xml.writeAttr("activationFunction", "logistic");
  if (!xml.good()) return kError;
  stats.writeMiningSchema(xml);
  stats.writeModelStats(xml);
  const ReturnCode code = writeNetworkArchitecture(xml);
  if (code < 0) return code;
  xml.endElem();
  stats.writePMMLFooterExtensions(xml);
  xml.endElem();
  return xml.good() ? code : kError;
}

ReturnCode ZORRBkpModel::writeNetworkArchitecture(ZORUXMLostream& xml) const {
  if (const ReturnCode code = writeInputNormalization(xml); code < 0) return code;
  // Neurons are numbered through the whole network: inputs from 0, then the hidden layers, then
  // the outputs from d3 to n - 1. Four inputs, three hidden neurons and two outputs give d0 = 4,
  // d3 = 7 and n = 9, so the layers cover ids 4 to 6 and 7 to 8. d1 and d2 are used only where
  // there are enough hidden layers.
  const auto [d0, d1, d2, d3] = network->layerBoundaries();
  const long n = network->neuronCount();
  const long h = network->hiddenLayerCount();
  const BackPropNetwork& net = *network;
  switch (h) {
    case 0:
      writeLayer(xml, 0, d3, n, net.weights(1));
      break;
    case 1:
      writeLayer(xml, 0, d0, d3, net.weights(1));
      writeLayer(xml, d0, d3, n, net.weights(2));
      break;
    case 2:
      writeLayer(xml, 0, d0, d1, net.weights(1));
      writeLayer(xml, d0, d1, d3, net.weights(2));
      writeLayer(xml, d1, d3, n, net.weights(3));
      break;
    case 3:
      writeLayer(xml, 0, d0, d1, net.weights(1));
      writeLayer(xml, d0, d1, d2, net.weights(2));
      writeLayer(xml, d1, d2, d3, net.weights(3));
      writeLayer(xml, d2, d3, n, net.weights(4));
      break;
    // More than three hidden layers cannot be written. The inputs are already in the stream by
    // then, so the document is incomplete.
    default:
      return kError;
  }
  // The outputs come last and are written by the derived model, as a predicted value and a class
  // need different elements.
  return writeOutputNormalization(xml);
}

// The ids from firstSource up to firstNeuron are the whole preceding layer, so each neuron is
// connected to all of it. The weights are taken neuron by neuron: with two sources, weights[0] and
// weights[1] belong to the first neuron, weights[2] and weights[3] to the second. The span must
// hold sources times neurons values.
void ZORRBkpModel::writeLayer(ZORUXMLostream& xml, long firstSource, long firstNeuron,
                              long endNeuron, std::span<const double> weights) const {
  xml.startElem("NeuralLayer");
  std::size_t next = 0;
  for (long id = firstNeuron; id < endNeuron; ++id) {
    xml.startElem("Neuron").writeAttr("id", id);
    for (long source = firstSource; source < firstNeuron; ++source) {
      xml.startElem("Con").writeAttr("from", source).writeAttr("weight", weights[next++]).endElem();
    }
    xml.endElem();
  }
  xml.endElem();
}

ReturnCode ZORRBkpModel::writeInputNormalization(ZORUXMLostream& xml) const {
  if (normalizedInputs.empty()) return kError;
  xml.startElem("NeuralInputs");
  for (std::size_t i = 0; i < normalizedInputs.size(); ++i) {
    // These ids are the `from` numbers of the first layer's connections, so the entries must stand
    // in the order of the network's inputs.
    xml.startElem("NeuralInput").writeAttr("id", i);
    normalizedInputs[i].writeNormalizedField(xml);
    xml.endElem();
  }
  xml.endElem();
  return kDone;
}

// Without a normalised output field the error names the field, or gives an empty name when there
// is no output field either, and no output element is begun.
ReturnCode ZORRPredModel::writeOutputNormalization(ZORUXMLostream& xml) const {
  if (!outputNormalizedField) {
    return miningError(neural::msg::kOutputNotNormalized,
                       outputField != nullptr ? outputField->getName() : std::string());
  }
  xml.startElem("NeuralOutputs").startElem("NeuralOutput");
  // The only output neuron is the first id after the hidden layers; in a network of four inputs
  // and three hidden neurons that is 7.
  xml.writeAttr("outputNeuron", network->layerBoundaries()[3]);
  outputNormalizedField->writeNormalizedField(xml);
  xml.endElem().endElem();
  return kDone;
}

ReturnCode ZORRClfModel::writeOutputNormalization(ZORUXMLostream& xml) const {
  // Classes of numbers get no output fields; the import would not take such a model as a
  // classification.
  if (outputNormalizedFields.empty()) {
    return miningError(neural::msg::kNoClassOutputs,
                       outputField != nullptr ? outputField->getName() : std::string());
  }
  const long d3 = network->layerBoundaries()[3];
  xml.startElem("NeuralOutputs");
  for (std::size_t i = 0; i < outputNormalizedFields.size(); ++i) {
    // Entry i describes neuron d3 + i, so the list must follow the order of the output neurons:
    // with d3 = 7 the third entry belongs to neuron 9.
    xml.startElem("NeuralOutput").writeAttr("outputNeuron", d3 + static_cast<long>(i));
    outputNormalizedFields[i].writeNormalizedField(xml);
    xml.endElem();
  }
  xml.endElem();
  return kDone;
}

}  // namespace zor
