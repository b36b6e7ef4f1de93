// What every result of a mining run holds: a name, and the fields with their usage, ranges and
// statistics. The result of a model kind derives from it and adds the model.
//
// A result has two stored forms. One is a PMML document. The other is the first section of a
// version-6 result file: a line that tells the kind, a line with the name, a line with a byte
// count, and that many bytes of the same document, without its footer. An engine appends its own
// sections after that.
//
// A result that was read owns its fields. One that is being filled borrows them from the run.
// Every failure raises a message. One thread at a time.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/fields/field.h"
#include "anacore/results/result_kind.h"
#include "anacore/xml/dom_document.h"
#include "anacore/xml/markup_writer.h"

namespace zor {

// A field's usage indicator is one of these, or not negative for an active input.
namespace usage {
enum : long { kActive = 0, kSupplementary = -1, kPredicted = -2, kErrorField = -3, kClass = -4 };
}

class ZORDBasicDescrStatsResult {
 public:
  // The version of the results written here. It is not PMML's.
  static constexpr double kCurrentVersion = 6.2;

  ZORDBasicDescrStatsResult() = default;
  ZORDBasicDescrStatsResult(ZORV6ResultKind type, std::string name, std::string fileName);
  ZORDBasicDescrStatsResult(const ZORDBasicDescrStatsResult&) = delete;
  ZORDBasicDescrStatsResult& operator=(const ZORDBasicDescrStatsResult&) = delete;
  virtual ~ZORDBasicDescrStatsResult() = default;

  // Gives the result its fields, each list with one usage indicator for each field.
  ReturnCode initialize(NumericFieldList continuous, FieldList discrete,
                        std::vector<long> continuousUsage, std::vector<long> discreteUsage);

  ZORV6ResultKind getResultType() const { return type_; }
  const std::string& getName() const { return name_; }
  double getVersion() const { return version_; }
  ZOR_OutlierTreatment getOutlierTreatment() const { return outlierTreatment_; }
  void setOutlierTreatment(ZOR_OutlierTreatment treatment) { outlierTreatment_ = treatment; }
  void setMiningSettings(std::string settings) { miningSettings_ = std::move(settings); }

  const NumericFieldList& getContinuousFields() const { return continuous_; }
  const FieldList& getDiscreteFields() const { return discrete_; }
  const std::vector<long>& getContinuousUsage() const { return continuousUsage_; }
  const std::vector<long>& getDiscreteUsage() const { return discreteUsage_; }

  // The first such field, continuous ones before discrete ones, or null.
  ZORField* findFieldByName(std::string_view name) const;
  ZORField* findFieldByIndicator(long indicator) const;

  // Binding the fields of a data source to a result that was read. They are found by name and take
  // the type, range and statistics of the result's fields, so that value indexes agree.

  // Binds the result's active fields, which must all be among `fields`, closes their ranges and
  // gives them in the result's order.
  ReturnCode checkFieldsForApplication(const FieldList& fields, FieldList& discrete,
                                       NumericFieldList& continuous) const;
  // Binds `fields`, which must all be in the result.
  ReturnCode checkFieldsForStatistic(const FieldList& fields) const;
  // Binds `target` to the predicted field, whatever its name.
  ReturnCode checkPredictedField(ZORField& target) const;

  // The version-6 file.

  // Writes a new file under the result's file name.
  ReturnCode save() const;
  ReturnCode save(std::ostream& out) const;
  // Reads the section and stops before the line feed that ends it. `path` names it in messages. A
  // result that was given a type accepts no other.
  ReturnCode load(std::istream& in, std::string_view path);
  ReturnCode load(const std::string& path);

  // The PMML document.

  ReturnCode loadResults(const ZORDMemData& text, const ZORLangContext* context);
  ReturnCode loadResults(const ZORDOMDocument& document);
  ReturnCode saveResultsXML(ZORUXMLostream& xml) const;
  ReturnCode saveResultsXMLFile(const std::string& path) const;

  // Its pieces, for a model that lays out the document itself.

  void writePMMLHeader(ZORUXMLostream& xml) const;
  void writeDataDictionary(ZORUXMLostream& xml) const;
  void writeMiningSchema(ZORUXMLostream& xml) const;
  void writeModelStats(ZORUXMLostream& xml) const;
  // What follows the model element.
  virtual void writePMMLFooterExtensions(ZORUXMLostream& /*xml*/) const {}

 protected:
  // What a derived result adds: the model element's name, its attributes beside modelName, and its
  // content after the statistics. Loading is called with fields and statistics in place.
  virtual std::string_view modelElementName() const { return "X-Statistics"; }
  virtual void writeModelAttributes(ZORUXMLostream& /*xml*/) const {}
  virtual ReturnCode saveModelXML(ZORUXMLostream& /*xml*/) const { return kDone; }
  virtual ReturnCode loadModelXML(DOM_Element /*model*/) { return kDone; }
  // Refuses, before anything is written, statistics that the model element holds, such as its
  // clusters', whose figures no number can hold.
  virtual ReturnCode checkModelStatistics() const { return kDone; }

 private:
  void addField(ZORField* field, long indicator);
  // Refuses a document that would hold inf or nan for a field's statistics, naming the field.
  ReturnCode checkStatistics() const;
  ReturnCode writeDocument(ZORUXMLostream& xml, bool withFooter) const;
  ReturnCode readDataDictionaryMiningSchemaModelStats(DOM_Element dictionary, DOM_Element model);
  ReturnCode readMiningSchema(DOM_Element schema, TextMap<long>& indicators);
  ReturnCode readModelStats(DOM_Element stats);

  ZORV6ResultKind type_ = ZORV6ResultKind::kNone;
  std::string name_;
  std::string fileName_;
  std::string miningSettings_;
  double version_ = kCurrentVersion;
  ZOR_OutlierTreatment outlierTreatment_ = ZOR_OutlierTreatment::kValidValues;

  NumericFieldList continuous_;
  FieldList discrete_;
  std::vector<long> continuousUsage_;
  std::vector<long> discreteUsage_;
  TextMap<ZORField*> fieldsByName_;
  std::vector<std::unique_ptr<ZORField>> ownFields_;
};

}  // namespace zor
