// A table of named columns, each of texts or of decimals: the model-fitting table of a regression
// result, observed against predicted values.
//
// An empty table has nothing; setSize makes room for its columns, and each column is then given
// its kind before values are appended to it or read from it. The columns are as many as the
// headings set, and the rows as many as the values of the last column that has a kind. Written and
// read as the markup element X-StatTable, which brings every column back as text. A table is a
// value and is used by one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "anacore/fields/zor_array.h"
#include "anacore/messages/return_code.h"
#include "anacore/xml/dom_node.h"
#include "anacore/xml/markup_writer.h"

namespace zor {

class ZORStatTable {
 public:
  ZORStatTable() = default;

  void clear() { sized_.reset(); }
  // Clears, then makes room for n columns.
  void setSize(long n);

  void setColumnHeading(long column, std::string_view text);
  std::string getColumnHeading(long column) const;

  void setStringColumn(long column);
  void setDecimalColumn(long column);
  bool isStringColumn(long column) const { return kind(column) == kText; }
  bool isDecimalColumn(long column) const { return kind(column) != kText; }

  // Each is ignored for a column of the other kind.
  void append(long column, std::string_view text);
  void append(long column, double value);

  // 0.0 for a text column.
  double getDecimal(long row, long column) const;
  // Nothing for a decimal column.
  std::optional<std::string_view> getString(long row, long column) const;

  long getNumberOfRows() const;
  long getNumberOfColumns() const { return sized_ ? sized_->headings.numberOfElements() : 0; }
  void getSize(long& rows, long& columns) const {
    rows = getNumberOfRows();
    columns = getNumberOfColumns();
  }

  void printXML(ZORUXMLostream& xml) const;
  // Reads the X-StatTable child of `parent`: kDone, or kError with its message raised.
  ReturnCode loadXML(const DOM_Node& parent);

 private:
  static constexpr int kText = 0;
  static constexpr int kDecimal = 1;

  using Texts = std::vector<std::string>;
  using Decimals = std::vector<double>;
  // A column that has not been given its kind holds nothing.
  using Column = std::variant<std::monostate, Texts, Decimals>;

  struct Columns {
    Columns() : kinds({}, kDecimal) {}
    // The library's variant copy leaves a broken variant behind when the copy of its value runs
    // out of memory, so each column is copied into a variant of its own.
    Columns(const Columns& other);
    Columns(Columns&&) = default;
    Columns& operator=(const Columns&) = delete;
    Columns& operator=(Columns&&) = default;
    ~Columns() = default;

    ZORArray<std::string> headings;
    ZORArray<int> kinds;
    std::vector<Column> values;
  };

  int kind(long column) const { return sized_ ? sized_->kinds.get(column) : kDecimal; }
  const Column* column(long index) const;
  Column* column(long index);
  Column& columnToSet(long index);
  ReturnCode loadHeadings(const DOM_Node& table, long count);
  ReturnCode loadRows(const DOM_Node& table);

  std::optional<Columns> sized_;
};

}  // namespace zor
