/*
 * Encodes field values into network slots in two phases. setSourceFields() notes the fields and
 * the target and has setOutputBufferSize() fix an encoding and a slot count for each source;
 * process() then follows that plan for every record, reading the fields where they are. The
 * classification switch affects both phases, so after changing it the sizes must be planned again
 * before the next process(). The static functions translate between a class field's values, class
 * numbers and labels and use none of the object's state.
 */
#include "engines/neural/import_object.h"

#include <algorithm>

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "anacore/text/zor_string.h"
#include "engines/neural/messages.h"

namespace zor {
namespace {

// Discrete numeric fields count as discrete too, not just categorical ones: both kinds identify a
// class by value index, while a continuous field needs histogram buckets.
bool isDiscreteKind(ZOR_FieldType type) { return type != ZOR_FieldType::kContinuous; }

}  // namespace

ZORRImport::ZORRImport(std::string name) : PYXObject(std::move(name), kTypeId) {
  registerParameter(sourceFileName_);
  registerParameter(fieldsPerRecord_);
  registerParameter(delimiters_);
  setStatus(kReady);
}

// An epoch changes only the status. The plan and the output buffer carry over from one epoch to
// the next, and process() does not look at the status.
int ZORRImport::beginEpoch() {
  ZORMsg::trace(ZOR_Component::kMining, 2, neural::msg::kTrace, "Import - beginEpoch()");
  setStatus(kInEpoch);
  return 0;
}

int ZORRImport::endEpoch() {
  setStatus(kReady);
  return 0;
}

int ZORRImport::reset() {
  ZORMsg::trace(ZOR_Component::kMining, 2, neural::msg::kTrace, "Import - reset()");
  return 0;
}

// The encoding and the single slot given to each source are placeholders that
// setOutputBufferSize() replaces. Only pointers are kept, so the fields must outlive their use
// here.
int ZORRImport::setSourceFields(const FieldList& fields, int oneOfN, ZORField* target) {
  sources_.clear();
  for (ZORField* field : fields) sources_.push_back({field, Encoding::kNumber, 1});
  oneOfN_ = oneOfN;
  target_ = target;
  setOutputBufferSize();
  return 1;
}

// The plan of the encoding is made here once, so that process() only follows it.
void ZORRImport::setOutputBufferSize() {
  // The target counts as a field of the record: five sources and a target give 6.
  fieldsPerRecord_.setDiscrete(static_cast<long>(sources_.size()) + (target_ != nullptr ? 1 : 0));
  slotCounts_.clear();
  inputSize_ = 0;
  for (Source& source : sources_) {
    long count = 1;
    source.encoding = Encoding::kNumber;
    source.slots = 1;
    if (source.field->isCategorical()) {
      // With one-of-N on, a field of five categories takes five slots, while one of two categories
      // takes a single slot holding 0 or 1, which already tells them apart.
      if (oneOfN_ != 0) {
        count = source.field->numberOfValues();
        source.encoding = count > 2 ? Encoding::kOneOfN : Encoding::kIndex;
        source.slots = count > 2 ? count : 1;
      } else {
        source.encoding = Encoding::kBinary;
      }
    }
    slotCounts_.push_back(count);
    inputSize_ += source.slots;
  }
  outputSize_ = 0;
  if (target_ != nullptr) {
    outputSize_ = classification != 0 ? nbOfClasses(*target_) : 1;
    slotCounts_.push_back(outputSize_);
  }
  // Inputs and targets share one buffer, targets last. Three numeric fields, a one-of-N field of
  // four categories and a target of two classes make 3 + 4 + 2 = 9 entries, the targets starting
  // at entry 7.
  output_.setSize(inputSize_ + outputSize_);
  if (ZORMsg::cvTraceLevel() != 0) {
    ZORMsg::trace(ZOR_Component::kMining, 1, neural::msg::kTrace, " Input size = ", inputSize_,
                  "  Output size = ", outputSize_);
  }
}

int ZORRImport::process() {
  // A one-of-N block and a class target write at most one slot each, so they rely on this call to
  // clear what the previous record left.
  output_.initialize();
  double* slot = output_.data();
  for (const Source& source : sources_) {
    const ZORField& field = *source.field;
    const long index = field.getValueIndexOrMissing();
    switch (source.encoding) {
      case Encoding::kNumber:
        *slot = field.getNumericValue().value_or(0.5);
        break;
      case Encoding::kOneOfN:
        // The order is reversed: with four slots, category 1 sets slot[2]. A missing or unknown
        // category sets none, which differs from the 0.5 of the one-slot encodings.
        if (index >= 0 && index < source.slots) slot[source.slots - 1 - index] = 1.0;
        break;
      case Encoding::kIndex:
        *slot = index >= 0 ? static_cast<double>(index) : 0.5;
        break;
      // An index of 2 or more is treated like a missing value here, so without one-of-N only the
      // first two categories of a field are told apart.
      case Encoding::kBinary:
        *slot = index == 0 || index == 1 ? static_cast<double>(index) : 0.5;
        break;
    }
    // The step uses the planned width, not what was written, so a missing category cannot shift
    // the fields after it.
    slot += source.slots;
  }
  if (target_ != nullptr) {
    if (classification != 0) {
      const long c = classValue(*target_);
      if (c >= 0 && c < outputSize_) slot[outputSize_ - 1 - c] = 1.0;
    } else {
      *slot = target_->getNumericValue().value_or(0.5);
    }
  }
  return 0;
}

// A continuous value has a class only if the field's statistics hold bucket limits; without them,
// or without a value, the answer is kMissingIndex.
long ZORRImport::classValue(const ZORField& field) {
  if (isDiscreteKind(field.getFieldType())) return field.getValueIndexOrMissing();
  const auto value = field.getNumericValue();
  const ZORContinuousStatistics& statistics = field.continuousStatistics();
  if (!value || !statistics.hasLimits()) return kMissingIndex;
  return statistics.getHistoBucket(*value);
}

// The index is found by storing the text in the field, so the field's former value is lost. A
// continuous field is turned away before it is changed.
long ZORRImport::classValue(ZORField& field, std::string_view text) {
  if (!isDiscreteKind(field.getFieldType())) return kMissingIndex;
  if (ZORNumericField* numeric = field.asNumeric()) {
    numeric->setValue(leadingReal(text));
  } else {
    field.asCategorical()->setValue(text);
  }
  return field.getValueIndexOrMissing();
}

// A continuous field takes the class number itself as its value, and `present` counts only for the
// discrete kinds.
void ZORRImport::setClassValue(ZORField& field, int present, long index) {
  if (!isDiscreteKind(field.getFieldType())) {
    field.asNumeric()->setValue(static_cast<double>(index));
    return;
  }
  field.setValueByIndex(present != 0 ? index : kMissingIndex);
}

long ZORRImport::nbOfClasses(const ZORField& field) {
  if (field.isCategorical()) return static_cast<long>(field.newCategoryRange().size());
  if (!field.isContinuous()) return field.numberOfValues();
  return field.continuousStatistics().getNumberOfHistoBuckets();
}

std::vector<std::string> ZORRImport::classLabels(const ZORField& field) {
  if (!field.isContinuous()) return field.newCategoryRange();
  const ZORContinuousStatistics& statistics = field.continuousStatistics();
  const long n = statistics.getNumberOfHistoBuckets();
  const std::span<const double> limits = statistics.getLimits();
  const double lower = statistics.getLowerValidLimit();
  const double width =
      n > 0 ? (statistics.getUpperValidLimit() - lower) / static_cast<double>(n) : 0.0;
  std::vector<std::string> labels;
  // For a continuous field the labels are bucket boundaries, one more than there are classes: four
  // buckets over 0 to 100 without stored limits give 0, 25, 50, 75 and 100. Stored limits must
  // therefore number at least n + 1.
  for (long i = 0; i <= n; ++i) {
    const double boundary = !limits.empty() ? limits[i] : lower + static_cast<double>(i) * width;
    labels.push_back(ZORString::fromRealC(boundary, 15));
  }
  return labels;
}

// The clone has the type and, for a discrete kind, the values of the original, so that class
// numbers mean the same in both. Its statistics are not copied, and it starts out missing.
std::unique_ptr<ZORField> ZORRImport::cloneClassField(const ZORField& field, std::string name) {
  std::unique_ptr<ZORField> clone = makeField(std::move(name), field.getFieldType());
  if (ZORCategoricalField* categorical = clone->asCategorical()) {
    categorical->setValueRange(field.newCategoryRange());
  } else if (isDiscreteKind(field.getFieldType())) {
    clone->asNumeric()->setValueRange(field.asNumeric()->getNumericRange());
  }
  clone->setMissing();
  return clone;
}

}  // namespace zor
