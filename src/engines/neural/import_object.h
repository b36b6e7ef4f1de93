// The runtime object that turns the current values of a model's fields into the network's input
// vector and, while training, its targets. The network's input buffer reads this object's output
// buffer in place, so one process() here and one of the network score one record.
//
// Encoding: a numeric field takes one slot, its value or 0.5 when missing. With one-of-N on, a
// categorical field of k > 2 categories takes k slots, category i setting slot k - 1 - i to 1.0;
// otherwise a categorical field takes one slot holding its index (0 or 1) or 0.5. The target
// follows: one slot, or with the classification switch one slot per class, class c setting slot
// K - 1 - c. The fields are borrowed from the model.
//
// The static functions serve the class field of the neural engines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anacore/fields/field.h"
#include "neurokit/object.h"

namespace zor {

class ZORRImport final : public PYXObject {
 public:
  static constexpr long kTypeId = 1120;

  explicit ZORRImport(std::string name);

  int beginEpoch() override;
  int process() override;
  int endEpoch() override;
  int reset() override;

  int setSourceFields(const FieldList& fields, int oneOfN, ZORField* target);
  void setOutputBufferSize();

  PYXFloatBuffer& outputBuffer() { return output_; }
  long inputSize() const { return inputSize_; }
  long outputSize() const { return outputSize_; }
  int classification = 0;

  // The class of the field's value: its value index, or for a continuous field its bucket;
  // negative when it has none.
  static long classValue(const ZORField& field);
  static long classValue(ZORField& field, std::string_view text);
  static void setClassValue(ZORField& field, int present, long index);
  static long nbOfClasses(const ZORField& field);
  static std::vector<std::string> classLabels(const ZORField& field);
  static std::unique_ptr<ZORField> cloneClassField(const ZORField& field, std::string name);

 private:
  enum class Encoding { kNumber, kOneOfN, kIndex, kBinary };
  struct Source {
    ZORField* field;
    Encoding encoding;
    long slots;
  };

  PYXStringParameter sourceFileName_{"SourceFileName", 1210};
  PYXDiscreteParameter fieldsPerRecord_{"NumFieldsPerRecord", 1211, 0, 0, 2147483647};
  PYXStringParameter delimiters_{"Delimiters", 1212};
  PYXFloatBuffer output_;

  std::vector<Source> sources_;
  ZORField* target_ = nullptr;
  int oneOfN_ = 0;
  long inputSize_ = 0;
  long outputSize_ = 0;
  std::vector<long> slotCounts_;
};

}  // namespace zor
