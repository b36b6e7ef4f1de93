// The base of the three neural agents. An agent holds the runtime objects restored from the saved
// stream of a model (the import object, filters, the network), its model (the fields and their
// normalisation), and the record pipeline: the base input, then the normalisation filter, whose
// top the engines read records from.
//
// The agent owns its objects, its model (through the subclass) and its filter; the base input is
// borrowed. The saved stream carries the agent's "NormalizeData" flag, so a model trained without
// normalisation is scored without it; a stream that lacks it is normalised. One thread at a time.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "anacore/data/data_input.h"
#include "anacore/data/lookaside_buffer.h"
#include "anacore/data/sample_filter.h"
#include "anacore/messages/message_service.h"
#include "anacore/messages/return_code.h"
#include "anacore/results/basic_result.h"
#include "anacore/xml/dom_document.h"
#include "engines/neural/messages.h"
#include "engines/neural/normalize_filter.h"
#include "neurokit/agent.h"
#include "neurokit/backprop_network.h"

namespace zor {

class ZORRModel;

// Why a saved stream cannot be restored. A statement's message holds only so much of its tokens,
// the file's name among them: so a reason of 4002 is at most 26 characters, and a record's
// failure is a message of its own, whose token is only the record's name.
struct RestoreFailure {
  long message = 0;    // 0: restored
  std::string reason;  // message 4002's
  std::string record;  // the name of the record, for 4458 and 4459
  long type = 0;       // its type id, for 4459

  static RestoreFailure because(std::string reason) {
    RestoreFailure failure;
    failure.message = neural::msg::kAgentNotRestored;
    failure.reason = std::move(reason);
    return failure;
  }
  static RestoreFailure ofRecord(long message, std::string record, long type = 0) {
    RestoreFailure failure;
    failure.message = message;
    failure.record = std::move(record);
    failure.type = type;
    return failure;
  }

  bool empty() const { return message == 0; }
  void clear() { *this = RestoreFailure(); }
};

class ZORRAgent : public PYXAgent {
 public:
  static constexpr long kTypeId = 1122;

  explicit ZORRAgent(std::string name);

  // 1 when the agent and every object of the stream were restored, else 0 with restoreFailure()
  // saying why. A record that does not restore, an unknown type id and an eleventh object fail.
  int restore(std::istream& in) override;
  const RestoreFailure& restoreFailure() const { return failure_; }

  virtual ZORRModel* myModel() const = 0;

  void setInputFields(const FieldList& fields, int normalize);
  void setInputOutputFields(const FieldList& fields, int normalize, ZORField* outField,
                            int normalizeOut);
  ReturnCode openDataInput();
  ReturnCode checkNormTypes() const;

  long normalizeData() const { return normalizeData_.getDiscrete(); }
  void setNormalizeData(long flag) { normalizeData_.setDiscrete(flag); }

  ZORDataInput* baseInput = nullptr;
  ZORDataInput* top = nullptr;
  long inputSize = -1;
  ZORRNormalizeDataFilter* normalizationFilter() const { return filter_.get(); }

  // The training half, defined in training/agent_training.cpp. Scoring reaches none of it.

  // openDataInput, then a look-aside buffer in the working directory (when one is set) over the
  // fields and the target, then the sample filter (when the out fraction is positive) as the top.
  ReturnCode openTrainingInput(ZORField* target);
  // Sets the model's outlier treatment from "-outliers VALUE" in the option text.
  void optionalOutlierTreatment(std::string_view optionText);
  static ReturnCode initializeStatsResult(ZORDBasicDescrStatsResult& result,
                                          const NumericFieldList& continuous,
                                          const FieldList& discrete, const FieldList& supplementary,
                                          ZORField* target, long targetUsage);
  static FieldList concatContDiscr(const NumericFieldList& continuous, const FieldList& discrete);
  static ReturnCode setLABInputFields(ZORLookasideBuffer& buffer, const FieldList& fields,
                                      ZORField* outField);
  // Appends the saved stream to the file; an error when it cannot be written whole.
  ReturnCode appendToFile(const std::string& path) const;
  static void pause(int seconds);
  // One pass that gives the named fields their statistics (two when continuous fields need their
  // histograms), ending rewound. The number of records, or -1 when the input fails.
  static long computeStatistics(ZORDataInput& input, const NameList& statisticsFields);

  long recordCount = 0;
  std::string workingDirectory;
  std::string options;
  long inFraction = 0;
  long outFraction = 0;
  std::unique_ptr<ZORLookasideBuffer> lookaside;
  std::unique_ptr<ZORInSampleFilter> sampleFilter;

 protected:
  // Restores the stream, raising 4002, 4458 or 4459 on failure. `resultFile` names the source in
  // the message.
  ReturnCode restoreAgentStream(std::istream& in, std::string_view resultFile);
  // The same for the stream kept in a model document.
  ReturnCode restoreFromDocument(const ZORDOMDocument& document);
  // The restored object of that name and class, or null with message 4003 raised.
  template <typename T>
  T* requireObject(std::string_view name, std::string_view kind) const;
  // Refuses, with message 4016 naming the layer and the unit, a network that holds a weight or a
  // bias that is no finite number: every record would score NaN, or one class whatever it holds.
  static ReturnCode requireFiniteNetwork(const BackPropNetwork& network);

 private:
  // The pipeline's first step: without normalisation the check of the categorical inputs, with it
  // the normalisation filter over the base input as the top.
  ReturnCode addNormalization();

  PYXDiscreteParameter normalizeData_{"NormalizeData", 1220, 1, 0, 1};
  std::unique_ptr<ZORRNormalizeDataFilter> filter_;
  RestoreFailure failure_;
};

// The text of the document's Extension / X-ZORCheckSection, or nothing when it has none.
std::optional<std::string> getnewV6Section(const ZORDOMDocument& document);

// Creates the next object of a saved stream by its type id, with its data restored. Null for a
// connection or header record, and for the end of the stream; `failure` is set when the record
// cannot be used.
std::unique_ptr<PYXObject> CreateZORRObject(std::istream& in, RestoreFailure& failure);

// The code of a model document whose data dictionary, mining schema or statistics cannot be read.
// A statement reports the last message raised, so an error in which the reader named the place and
// what it holds stays the last one; message 4405 says it only where nothing did.
ReturnCode modelNotLoaded();

// Raises a runtime error as a message of the mining engines.
void ZORR_errorHandler(long code, const std::vector<std::string>& texts);

template <typename T>
T* ZORRAgent::requireObject(std::string_view name, std::string_view kind) const {
  T* object = find<T>(name);
  if (object == nullptr) miningError(neural::msg::kObjectMissing, getName(), name, kind);
  return object;
}

}  // namespace zor
