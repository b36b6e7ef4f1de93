// Records that a run appends to its result file for people to look at, such as the points of a
// chart or the most typical members of a cluster. Nothing reads them back.
//
// Each initialize ... close writes one section: a line "ZOR-DATA-SAMPLE" with the name, lines that
// describe the chart, a "fields" line, and a "record" line for each record. Values are separated by
// tabs. The fields are borrowed until the section is closed, and failures raise their message.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "anacore/fields/field.h"
#include "anacore/messages/return_code.h"

namespace zor {

enum class ZOR_ChartingType { kNone = 0, kClassGains = 1, kPredictedAgainstActual = 2, kGains = 3 };

class ZORDDataSample {
 public:
  ZORDDataSample(std::string name, std::string fileName)
      : name_(std::move(name)), fileName_(std::move(fileName)) {}

  // Both hold for the sections that follow.
  void setChartingInformation(ZOR_ChartingType type, std::vector<std::string> axisLabels = {});
  void setTitle(std::string title) { title_ = std::move(title); }

  ReturnCode initialize(FieldList fields);
  ReturnCode putRecord();
  ReturnCode close();

 private:
  void writeLine(std::string_view key, const std::vector<std::string>& values);
  ReturnCode outcome() const;

  std::string name_;
  std::string fileName_;
  std::string title_;
  ZOR_ChartingType chartingType_ = ZOR_ChartingType::kNone;
  std::vector<std::string> axisLabels_;
  FieldList fields_;
  std::ofstream out_;
};

}  // namespace zor
