// Version-6 neural result files: the result's section, then the agent's saved stream, read from
// one stream; and their conversion into PMML documents, which the models write.

#include <fstream>
#include <sstream>

#include "anacore/messages/messages.h"
#include "anacore/text/files.h"
#include "engines/neural/classify_agent.h"
#include "engines/neural/cluster_agent.h"
#include "engines/neural/import_object.h"
#include "engines/neural/neural_engines.h"
#include "engines/neural/prediction_agent.h"

namespace zor {
namespace {

// The two reads depend on each other: loadOldResult() takes the result's section and leaves the
// stream where the agent's saved data begins, and loadV6ResultPYX() goes on from there. The stream
// must not be rewound or read in between. A null name becomes an empty one, since a string_view
// may not be built from a null pointer.
template <typename Result, typename Agent>
ReturnCode loadOldFile(Agent& agent, std::istream& stream, const char* name) {
  auto result = std::make_unique<Result>();
  if (result->loadOldResult(stream, name != nullptr ? name : "") < 0) return modelNotLoaded();
  return agent.loadV6ResultPYX(std::move(result), stream, name != nullptr ? name : "");
}

// Goes back through the agent's own loadV6Result(), which knows the result type that belongs to
// it. Binary mode keeps the platform from translating line ends in the saved stream.
template <typename Agent>
ReturnCode loadOldFileAt(Agent& agent, const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return miningError(neural::msg::kModelNotLoaded);
  return agent.loadV6Result(in, path);
}

// A writer failure, or a file that could not be written completely, is passed on.
ReturnCode writeDocument(const ZORRModel* model, const char* xmlFile) {
  // Tested before the file is opened, because opening truncates it: an agent without a model
  // leaves an existing file as it was.
  if (model == nullptr) return kError;
  std::ofstream out(xmlFile, std::ios::binary | std::ios::trunc);
  ZORUXMLostream xml(out);
  const ReturnCode code = model->saveToXML(xml);
  const bool written = xml.flushPendingStuff();
  // Closing writes out what the stream still buffers and marks the stream as failed if that does
  // not succeed, so `out` is tested only afterwards; a full disk may show up no earlier. A
  // writer's own error code takes precedence over the file error.
  out.close();
  if (code < 0) return code;
  return written && out ? code : fileError(msg::kFileNotWritten, xmlFile, systemReason());
}

}  // namespace

// Only the result type has to be named; the agent type is deduced. The same pattern serves all
// three agents.
ReturnCode ZORRPredictionAgent::loadV6Result(std::istream& stream, const char* name) {
  return loadOldFile<ZORDNeuralPredictionResult>(*this, stream, name);
}
ReturnCode ZORRPredictionAgent::loadV6ResultFile(const char* path) {
  return loadOldFileAt(*this, path);
}
ReturnCode ZORRPredictionAgent::loadV6ResultMem(std::string_view text, const char* name) {
  // The text is copied by its length, so it needs no terminating zero, and the stream does not
  // depend on the caller's memory.
  std::istringstream in{std::string(text)};
  return loadV6Result(in, name);
}
ReturnCode ZORRPredictionAgent::saveResult(const char* xmlFile) const {
  return writeDocument(myModel(), xmlFile);
}

ReturnCode ZORRClassifyAgent::loadV6Result(std::istream& stream, const char* name) {
  return loadOldFile<ZORDNeuralClassificationResult>(*this, stream, name);
}
ReturnCode ZORRClassifyAgent::loadV6ResultFile(const char* path) {
  return loadOldFileAt(*this, path);
}
ReturnCode ZORRClassifyAgent::loadV6ResultMem(std::string_view text, const char* name) {
  std::istringstream in{std::string(text)};
  return loadV6Result(in, name);
}
ReturnCode ZORRClassifyAgent::saveResult(const char* xmlFile) const {
  return writeDocument(myModel(), xmlFile);
}

ReturnCode ZORRClusterAgent::loadV6Result(std::istream& stream, const char* name) {
  return loadOldFile<ZORDNeuralClusteringResult>(*this, stream, name);
}
ReturnCode ZORRClusterAgent::loadV6ResultFile(const char* path) {
  return loadOldFileAt(*this, path);
}
ReturnCode ZORRClusterAgent::loadV6ResultMem(std::string_view text, const char* name) {
  std::istringstream in{std::string(text)};
  return loadV6Result(in, name);
}
ReturnCode ZORRClusterAgent::saveResult(const char* xmlFile) const {
  return writeDocument(myModel(), xmlFile);
}

}  // namespace zor

using zor::ReturnCode;

// Each conversion also checks that the stored network fits the model's fields, so that a
// document is never written for a model that scoring would have to refuse.
ReturnCode zorNeuralPredConvertV6XML(const char* v6File, const char* xmlFile) {
  zor::ZORRPredictionAgent agent;
  if (agent.loadV6ResultFile(v6File) < 0) return zor::kError;
  zor::ZORRPredModel& model = *agent.myModel();
  // No records are scored here, so the active fields come from the model's statistics. The agent's
  // model is present, since a failed load has already returned.
  const zor::FieldList fields = model.getnewAllActiveFieldsFromStats();
  agent.setInputOutputFields(fields, model.normalize, model.predictedField, model.normalize);
  if (const ReturnCode code = model.setDefaultInputLinks(model.predictedField); code < 0) {
    return code;
  }
  return agent.saveResult(xmlFile);
}

ReturnCode zorNeuralClassConvertV6XML(const char* v6File, const char* xmlFile) {
  zor::ZORRClassifyAgent agent;
  if (agent.loadV6ResultFile(v6File) < 0) return zor::kError;
  zor::ZORRClfModel& model = *agent.myModel();
  const zor::FieldList fields = model.getnewAllActiveFieldsFromStats();
  // The last argument is 0, whereas the value prediction passes its normalisation setting there: a
  // class target is encoded as one slot per class, not as a scaled number.
  agent.setInputOutputFields(fields, model.normalize, model.classField, 0);
  // Without the switch the import plans one output slot whatever the number of classes. It is set
  // before the links are made, so that the size compared below is the class count.
  model.import->classification = 1;
  if (const ReturnCode code = model.setDefaultInputLinks(model.classField); code < 0) return code;
  // A network of three outputs for a class field of four values ends here with message 4004,
  // before the output file is opened.
  if (model.network->numberOfOutputs() != model.import->outputSize()) {
    return zor::miningError(zor::neural::msg::kSizesDiffer, model.network->getName(),
                            model.network->numberOfOutputs(), model.import->outputSize());
  }
  return agent.saveResult(xmlFile);
}

ReturnCode zorNeuralClusterConvertV6XML(const char* v6File, const char* xmlFile) {
  zor::ZORRClusterAgent agent;
  if (agent.loadV6ResultFile(v6File) < 0) return zor::kError;
  zor::ZORRCluModel& model = *agent.myModel();
  const zor::FieldList fields = model.getnewAllActiveFieldsFromStats();
  agent.setInputFields(fields, model.normalize);
  // There is no target, and so no output size to compare as in the classification.
  if (const ReturnCode code = model.setDefaultInputLinks(nullptr); code < 0) return code;
  // Must come before saving: saveResult() is const and writes the map as it finds it.
  model.map->computeGaussianParms();
  return agent.saveResult(xmlFile);
}
