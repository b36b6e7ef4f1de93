/*
 * Binds the fields of a data source to the stored fields of a mining result, and writes and reads
 * the section that opens a version-6 result file. Two field lists run parallel to two lists of
 * usage indicators, and a name map over both serves the lookups. The check methods find a field's
 * stored counterpart by name or by indicator and leave the pair to bindField. Saving builds the
 * document in memory because its byte count goes ahead of it. Loading reads that many bytes and
 * hands them to the PMML reader. A negative code ends each of these operations at the first
 * failure.
 */
#include "anacore/results/basic_result.h"
#include "anacore/text/files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"

namespace zor {
namespace {

// Continuous and discrete numeric fields both count as numeric here, so one can be bound to the
// other; only categorical against numeric is refused. The test comes first, so that a refused
// field keeps its own description.
ReturnCode bindField(ZORField& field, const ZORField& stored) {
  if (field.isCategorical() != stored.isCategorical()) {
    const auto kind = [](const ZORField& f) {
      return f.isCategorical() ? "categorical" : "numeric";
    };
    return fileError(msg::kFieldTypeDiffers, field.getName(), kind(field), kind(stored));
  }
  field.adoptDescription(stored);
  return kDone;
}

// Binds the data's fields to the active ones of one of the result's lists.
template <typename Field>
ReturnCode bindActive(const FieldList& data, const std::vector<Field*>& stored,
                      const std::vector<long>& indicators, std::vector<Field*>& bound) {
  bound.clear();
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // Negative indicators mark fields that need not come from the data. With indicators 0, -2 and
    // 3, the first and third fields are looked up and the second is passed over.
    if (indicators[i] < 0) continue;
    const auto found = std::ranges::find(data, stored[i]->getName(), &ZORField::getName);
    if (found == data.end()) return fileError(msg::kFieldNotInData, stored[i]->getName());
    if (const ReturnCode code = bindField(**found, *stored[i]); code < 0) return code;
    (*found)->allValuesAreValid(false);
    // bindField has made sure that both fields are categorical or both numeric, so the cast to the
    // list's field type holds.
    bound.push_back(static_cast<Field*>(*found));
  }
  return kDone;
}

// Reads piece by piece, so that a false length costs no more memory than the file has bytes.
std::optional<std::string> readBytes(std::istream& in, long length) {
  std::string bytes;
  std::array<char, 8192> piece{};
  // A length of 20000 is read as 8192, 8192 and 3616 bytes. If the stream ends sooner, the read
  // fails and the bytes gathered so far are dropped. A length of zero or less gives an empty
  // string.
  while (std::ssize(bytes) < length) {
    if (!in.read(piece.data(), std::min(length - std::ssize(bytes), std::ssize(piece)))) {
      return std::nullopt;
    }
    bytes.append(piece.data(), in.gcount());
  }
  return bytes;
}

}  // namespace

ZORDBasicDescrStatsResult::ZORDBasicDescrStatsResult(ZORV6ResultKind type, std::string name,
                                                     std::string fileName)
    : type_(type), name_(std::move(name)), fileName_(std::move(fileName)) {}

ReturnCode ZORDBasicDescrStatsResult::initialize(NumericFieldList continuous, FieldList discrete,
                                                 std::vector<long> continuousUsage,
                                                 std::vector<long> discreteUsage) {
  continuous_ = std::move(continuous);
  discrete_ = std::move(discrete);
  continuousUsage_ = std::move(continuousUsage);
  discreteUsage_ = std::move(discreteUsage);
  fieldsByName_.clear();
  for (ZORField* field : concatFields(continuous_, discrete_)) {
    // The map spans both lists, so a name shared by a continuous and a discrete field is refused
    // too. The new lists are already in place by then.
    if (!fieldsByName_.emplace(field->getName(), field).second) {
      return fileError(msg::kFieldTwice, field->getName());
    }
  }
  return kDone;
}

// Field and indicator must be appended together: findFieldByIndicator uses a position in the
// indicator list as the index into the field list.
void ZORDBasicDescrStatsResult::addField(ZORField* field, long indicator) {
  if (field->isContinuous()) {
    continuous_.push_back(field->asNumeric());
    continuousUsage_.push_back(indicator);
  } else {
    discrete_.push_back(field);
    discreteUsage_.push_back(indicator);
  }
  fieldsByName_.emplace(field->getName(), field);
}

ZORField* ZORDBasicDescrStatsResult::findFieldByName(std::string_view name) const {
  const auto found = fieldsByName_.find(name);
  return found != fieldsByName_.end() ? found->second : nullptr;
}

ZORField* ZORDBasicDescrStatsResult::findFieldByIndicator(long indicator) const {
  if (const auto at = std::ranges::find(continuousUsage_, indicator);
      at != continuousUsage_.end()) {
    return continuous_[at - continuousUsage_.begin()];
  }
  const auto at = std::ranges::find(discreteUsage_, indicator);
  return at != discreteUsage_.end() ? discrete_[at - discreteUsage_.begin()] : nullptr;
}

ReturnCode ZORDBasicDescrStatsResult::checkFieldsForApplication(
    const FieldList& fields, FieldList& discrete, NumericFieldList& continuous) const {
  const ReturnCode code = bindActive(fields, continuous_, continuousUsage_, continuous);
  return code < 0 ? code : bindActive(fields, discrete_, discreteUsage_, discrete);
}

ReturnCode ZORDBasicDescrStatsResult::checkFieldsForStatistic(const FieldList& fields) const {
  for (ZORField* field : fields) {
    const ZORField* stored = findFieldByName(field->getName());
    if (stored == nullptr) return fileError(msg::kFieldNotInResult, field->getName());
    if (const ReturnCode code = bindField(*field, *stored); code < 0) return code;
  }
  return kDone;
}

ReturnCode ZORDBasicDescrStatsResult::checkPredictedField(ZORField& target) const {
  // Only the exact indicator kPredicted counts; a field marked kClass is not found here.
  const ZORField* stored = findFieldByIndicator(usage::kPredicted);
  if (stored == nullptr) return fileError(msg::kFieldNotInResult, target.getName());
  return bindField(target, *stored);
}

ReturnCode ZORDBasicDescrStatsResult::save() const {
  // A failed open is not tested here. It leaves the stream in a failed state, which the flush in
  // the other overload reports.
  std::ofstream out(fileName_, std::ios::binary);
  return save(out);
}

ReturnCode ZORDBasicDescrStatsResult::save(std::ostream& out) const {
  std::ostringstream document;
  ZORUXMLostream xml(document);
  // A document that is refused here has put nothing on `out` yet.
  if (const ReturnCode code = writeDocument(xml, false); code < 0) return code;
  if (!xml.good()) return kError;
  std::string nameLine = name_;
  // The name must stay on one line, or the reader would take its second half for the length.
  std::ranges::replace_if(
      nameLine, [](char c) { return c == '\n' || c == '\r'; }, ' ');
  // The count is taken after trimming, from the very text that is written. The line feed after the
  // text is not counted, which is why load leaves it unread.
  const std::string_view text = trim(document.view());
  out << resultMarker(type_) << '\n' << nameLine << '\n' << std::to_string(text.size()) << '\n';
  out << text << '\n';
  return out.flush() ? kDone : fileError(msg::kFileNotWritten, fileName_, systemReason());
}

ReturnCode ZORDBasicDescrStatsResult::load(std::istream& in, std::string_view path) {
  const ZORV6ResultKind kind = ZORDResTypeCheck(in);
  // A result without a type accepts any known kind and takes it over.
  if (kind == ZORV6ResultKind::kNone || (type_ != ZORV6ResultKind::kNone && kind != type_)) {
    return fileError(msg::kBadResultFile, path);
  }
  type_ = kind;
  // The rest of the first line, the name, which the document repeats, and the length.
  std::string line;
  // Each read overwrites `line`, so the length is what remains. One test of the stream afterwards
  // is enough, since a failed stream stays failed.
  for (int i = 0; i < 3; ++i) readLine(in, line);
  const auto length = in ? zorStringToInteger(line) : std::nullopt;
  const auto text = length ? readBytes(in, *length) : std::nullopt;
  if (!text) return fileError(msg::kBadResultFile, path);
  return loadResults({text->data(), text->size()}, nullptr);
}

ReturnCode ZORDBasicDescrStatsResult::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? load(in, path) : fileError(msg::kFileNotOpened, path);
}

}  // namespace zor
