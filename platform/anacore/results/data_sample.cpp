/*
 * Appends sections of tab-separated lines to a file, one section for each run of initialize,
 * putRecord and close. The chart settings must be made before initialize, which writes them.
 * putRecord takes whatever values the borrowed fields hold at that moment.
 */
#include "anacore/results/data_sample.h"
#include "anacore/text/files.h"

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"

namespace zor {

void ZORDDataSample::setChartingInformation(ZOR_ChartingType type,
                                            std::vector<std::string> axisLabels) {
  chartingType_ = type;
  axisLabels_ = std::move(axisLabels);
}

ReturnCode ZORDDataSample::initialize(FieldList fields) {
  fields_ = std::move(fields);
  out_.open(fileName_, std::ios::binary | std::ios::app);
  // Ends a line that earlier content may have left open, so that the section's key starts a line.
  out_ << '\n';
  writeLine("ZOR-DATA-SAMPLE", {name_});
  if (chartingType_ != ZOR_ChartingType::kNone) {
    writeLine("chart", makeTokens(static_cast<int>(chartingType_)));
  }
  if (!title_.empty()) writeLine("title", {title_});
  if (!axisLabels_.empty()) writeLine("axes", axisLabels_);
  std::vector<std::string> names;
  for (const ZORField* field : fields_) names.push_back(field->getName());
  writeLine("fields", names);
  return outcome();
}

ReturnCode ZORDDataSample::putRecord() {
  std::vector<std::string> values;
  for (const ZORField* field : fields_) values.push_back(field->getValueText());
  writeLine("record", values);
  return outcome();
}

ReturnCode ZORDDataSample::close() {
  // Closing flushes buffered text, so a write error may first show here.
  out_.close();
  return outcome();
}

// Every line begins with its key, so that no value can pose as the start of another section.
void ZORDDataSample::writeLine(std::string_view key, const std::vector<std::string>& values) {
  out_ << key;
  for (const std::string& value : values) {
    out_ << '\t';
    // "a<tab>b" becomes "a b", which keeps the value in one column.
    for (const char c : value) out_ << (isSpace(c) ? ' ' : c);
  }
  out_ << '\n';
}

ReturnCode ZORDDataSample::outcome() const {
  return out_ ? kDone : fileError(msg::kFileNotWritten, fileName_, systemReason());
}

}  // namespace zor
