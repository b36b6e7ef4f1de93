// A new SQLite table as the output of a run. It borrows the database, whose transaction decides
// whether the table stays, and the data source, whose columns keep their declared types.
#pragma once

#include <string>

#include "anacore/data/output_cursor.h"
#include "zormine/database.h"
#include "zormine/table_input.h"

namespace zor::tool {

class TableOutput final : public ZOROutputCursor {
 public:
  TableOutput(const Database& database, std::string table, const ZORDataSourceInput& source)
      : database_(database), table_(std::move(table)), source_(source) {}

  // An error when the name is taken. It spares a long run that could only fail.
  ReturnCode checkNameIsFree();

  ReturnCode open(const FieldList& fields) override;
  ReturnCode putRecord() override;
  ReturnCode close() override { return kDone; }

  bool hasEverFailed() const { return everFailed_; }

 private:
  std::string columnType(const ZORField& field) const;
  ReturnCode fail();

  const Database& database_;
  std::string table_;
  const ZORDataSourceInput& source_;
  FieldList fields_;
  Statement insert_;
  bool everFailed_ = false;
};

}  // namespace zor::tool
