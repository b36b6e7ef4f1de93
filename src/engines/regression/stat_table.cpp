/*
 * Keeps a table as one list of texts or decimals per column, and converts it to and from markup.
 * All state sits in one optional block that setSize creates; before that, setters and appends do
 * nothing and reads find nothing. A kind code and a variant describe each column, and a column
 * takes values only after a kind setter has set both. Loading sizes the table, makes its columns
 * texts, then fills headings before rows, while printing goes through the public getters.
 */
#include "engines/regression/stat_table.h"

#include <algorithm>
#include <utility>

#include "anacore/messages/message_service.h"
#include "anacore/text/words.h"
#include "engines/regression/messages.h"

namespace zor {
namespace {

constexpr std::string_view kTable = "X-StatTable";
constexpr std::string_view kHeadingRow = "X-TH";
constexpr std::string_view kHeading = "X-THD";
constexpr std::string_view kRow = "X-TR";
constexpr std::string_view kCell = "X-TRD";

ReturnCode missing(std::string_view item) {
  return miningError(regression::msg::kItemMissing, item);
}

}  // namespace

ZORStatTable::Columns::Columns(const Columns& other)
    : headings(other.headings), kinds(other.kinds) {
  // A column without a kind matches neither branch below and stays empty in the copy, so the later
  // columns keep their index.
  values.reserve(other.values.size());
  for (const Column& column : other.values) {
    Column& copy = values.emplace_back();
    if (const auto* texts = std::get_if<Texts>(&column)) {
      copy.emplace<Texts>(*texts);
    } else if (const auto* decimals = std::get_if<Decimals>(&column)) {
      copy.emplace<Decimals>(*decimals);
    }
  }
}

// Replacing the block drops the headings, kinds and values of an earlier table.
void ZORStatTable::setSize(long /*n*/) {
  // The arrays grow as they are written, so the number of columns needs no room set aside.
  sized_.emplace();
}

void ZORStatTable::setColumnHeading(long column, std::string_view text) {
  if (sized_ && column >= 0) sized_->headings.at(column) = text;
}

std::string ZORStatTable::getColumnHeading(long column) const {
  return sized_ ? sized_->headings.get(column) : std::string();
}

// The caller must have checked that the table is sized and the index is not negative. Columns
// skipped over are made without a kind: index 2 on an empty table makes three, of which 0 and 1
// hold nothing. Growing may move the columns, so the reference holds only until the next growth.
ZORStatTable::Column& ZORStatTable::columnToSet(long index) {
  auto& values = sized_->values;
  if (std::ssize(values) <= index) values.resize(static_cast<std::size_t>(index) + 1);
  return values[static_cast<std::size_t>(index)];
}

// Sets the kind code and the stored alternative as a pair, since append tests both. Values already
// in the column are dropped, even if they were texts.
void ZORStatTable::setStringColumn(long column) {
  if (!sized_ || column < 0) return;
  sized_->kinds.at(column) = kText;
  columnToSet(column).emplace<Texts>();
}

void ZORStatTable::setDecimalColumn(long column) {
  if (!sized_ || column < 0) return;
  sized_->kinds.at(column) = kDecimal;
  columnToSet(column).emplace<Decimals>();
}

const ZORStatTable::Column* ZORStatTable::column(long index) const {
  if (!sized_ || index < 0 || index >= std::ssize(sized_->values)) return nullptr;
  return &sized_->values[static_cast<std::size_t>(index)];
}

ZORStatTable::Column* ZORStatTable::column(long index) {
  return const_cast<Column*>(std::as_const(*this).column(index));
}

// The value goes to the end of its own column and no row is named, so rows line up only while each
// column gets one value per row.
void ZORStatTable::append(long column, std::string_view text) {
  if (Column* values = this->column(column); values != nullptr && isStringColumn(column)) {
    if (auto* texts = std::get_if<Texts>(values)) texts->emplace_back(text);
  }
}

void ZORStatTable::append(long column, double value) {
  if (Column* values = this->column(column); values != nullptr && isDecimalColumn(column)) {
    if (auto* decimals = std::get_if<Decimals>(values)) decimals->push_back(value);
  }
}

// A row that is not there gives 0.0 too, just like a stored zero.
double ZORStatTable::getDecimal(long row, long column) const {
  const Column* values = this->column(column);
  const auto* decimals =
      values != nullptr && isDecimalColumn(column) ? std::get_if<Decimals>(values) : nullptr;
  if (decimals == nullptr || row < 0 || row >= std::ssize(*decimals)) return 0.0;
  return (*decimals)[static_cast<std::size_t>(row)];
}

// A text column without that row gives an empty text, not nothing. The view points into the stored
// string, so it must not outlive an append to the column, a change of its kind or a clear.
std::optional<std::string_view> ZORStatTable::getString(long row, long column) const {
  if (isDecimalColumn(column)) return std::nullopt;
  const Column* values = this->column(column);
  const auto* texts = values != nullptr ? std::get_if<Texts>(values) : nullptr;
  if (texts == nullptr || row < 0 || row >= std::ssize(*texts)) return std::string_view();
  return (*texts)[static_cast<std::size_t>(row)];
}

// Searches back from the last column. With 5 texts, then 4 decimals, then a column without a kind,
// the answer is 4; a last column that has a kind but no values gives 0.
long ZORStatTable::getNumberOfRows() const {
  if (!sized_) return 0;
  const auto& values = sized_->values;
  for (auto column = values.rbegin(); column != values.rend(); ++column) {
    if (const auto* texts = std::get_if<Texts>(&*column)) return std::ssize(*texts);
    if (const auto* decimals = std::get_if<Decimals>(&*column)) return std::ssize(*decimals);
  }
  return 0;
}

// The headings set the width, so values in a column beyond them are not written. Where a column is
// shorter than the row count, its getter fills the cell with 0.0 or an empty text.
void ZORStatTable::printXML(ZORUXMLostream& xml) const {
  long rows = 0;
  long columns = 0;
  getSize(rows, columns);
  xml.startElem(kTable).writeAttr("x-numberOfRows", rows).writeAttr("x-numberOfColumns", columns);
  xml.startElem(kHeadingRow);
  for (long c = 0; c < columns; ++c)
    xml.startElem(kHeading).writePCDATA(getColumnHeading(c)).endElem();
  xml.endElem();
  for (long r = 0; r < rows; ++r) {
    xml.startElem(kRow);
    for (long c = 0; c < columns; ++c) {
      xml.startElem(kCell);
      if (isDecimalColumn(c)) {
        xml.writePCDATA(getDecimal(r, c));
      } else {
        xml.writePCDATA(getString(r, c).value_or(std::string_view()));
      }
      xml.endElem();
    }
    xml.endElem();
  }
  xml.endElem();
}

namespace {

// The number of headings in the table's heading row; nothing without a heading row.
std::optional<long> headingCount(const DOM_Node& table) {
  const DOM_Node headings = table.getFirstElementChildWithName(kHeadingRow);
  if (!headings) return std::nullopt;
  long count = 0;
  for (DOM_Node heading = headings.getFirstElementChildWithName(kHeading); heading;
       heading = heading.getNextElementSiblingWithName(kHeading)) {
    ++count;
  }
  return count;
}

}  // namespace

// An error found before setSize leaves the earlier table as it was; a later one leaves the new
// table partly filled.
ReturnCode ZORStatTable::loadXML(const DOM_Node& parent) {
  const DOM_Node table = parent.getFirstElementChildWithName(kTable);
  if (!table) return missing(kTable);
  const std::optional<long> headed = headingCount(table);
  std::optional<long> count = table.getIntegerAttribute("x-numberOfColumns");
  // Without a written count the headings supply it, and at least one is required, so a table of no
  // columns is accepted only with a count of 0.
  if (!count) {
    if (!headed) return missing(kHeadingRow);
    if (*headed == 0) return missing(kHeading);
    count = headed;
  }
  // Every column has a heading: a count beyond them is not believed, so that a short document
  // cannot make for a large table.
  const long columns = std::min(*count, headed.value_or(0));
  setSize(columns);
  // Going from the last column down makes the first call create all the columns, so the others
  // need no growth.
  for (long c = columns - 1; c >= 0; --c) setStringColumn(c);
  // Passes the written count, not the reduced one: with 3 written and an empty heading row,
  // columns is 0 and would pass for a table without columns.
  if (const ReturnCode code = loadHeadings(table, *count); code != kDone) return code;
  return loadRows(table);
}

ReturnCode ZORStatTable::loadHeadings(const DOM_Node& table, long count) {
  const DOM_Node headings = table.getFirstElementChildWithName(kHeadingRow);
  if (!headings) return missing(kHeadingRow);
  DOM_Node heading = headings.getFirstElementChildWithName(kHeading);
  // A table without columns is written with no heading at all.
  if (!heading) return count == 0 ? kDone : missing(kHeading);
  for (long c = 0; heading; heading = heading.getNextElementSiblingWithName(kHeading), ++c) {
    setColumnHeading(c, trim(heading.getText()));
  }
  return kDone;
}

ReturnCode ZORStatTable::loadRows(const DOM_Node& table) {
  // A table without rows is written with no row at all, and is read back as such.
  for (DOM_Node row = table.getFirstElementChildWithName(kRow); row;
       row = row.getNextElementSiblingWithName(kRow)) {
    DOM_Node cell = row.getFirstElementChildWithName(kCell);
    if (!cell) return missing(kCell);
    // Cells beyond the columns made by loadXML are dropped, as append finds no column for them:
    // with two columns, a third cell is ignored.
    for (long c = 0; cell; cell = cell.getNextElementSiblingWithName(kCell), ++c) {
      append(c, trim(cell.getText()));
    }
  }
  return kDone;
}

}  // namespace zor
