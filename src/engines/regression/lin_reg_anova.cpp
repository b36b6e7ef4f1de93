/*
 * Writes the ANOVA table as markup and reads it back, with one element for each row and one
 * attribute for each column. The column names are in the order of the cells of a row, and both
 * directions use a leading part of them: five for regression, three for residual, two for total.
 * The writer and the reader must therefore agree on these widths. Reading stops at the first
 * element or attribute that is absent and raises a message that names it.
 */
#include "engines/regression/lin_reg_anova.h"

#include <optional>
#include <span>
#include <string_view>

#include "anacore/messages/message_service.h"
#include "engines/regression/messages.h"

namespace zor {
namespace {

constexpr std::string_view kAnova = "X-anovaTable";
constexpr std::string_view kRegressionRow = "X-regression";
constexpr std::string_view kResidualRow = "X-residual";
constexpr std::string_view kTotalRow = "X-total";
// The position here is the cell index in a row, so a reordering would change the meaning of the
// stored cells.
constexpr std::string_view kColumns[] = {"x-degreeOfFreedom", "x-sumOfSquares", "x-meanSquares",
                                         "x-fValue", "x-fProbability"};

ReturnCode missing(std::string_view item) {
  return miningError(regression::msg::kItemMissing, item);
}

void writeRow(ZORUXMLostream& xml, std::string_view name, std::span<const double> cells) {
  xml.startElem(name);
  for (std::size_t c = 0; c < cells.size(); ++c) xml.writeAttr(kColumns[c], cells[c]);
  xml.endElem();
}

// Reads the first `cells.size()` columns of the row element `name`.
ReturnCode readRow(const DOM_Node& anova, std::string_view name, std::span<double> cells) {
  const DOM_Node row = anova.getFirstElementChildWithName(name);
  if (!row) return missing(name);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    // An attribute that yields no number counts as missing; cells before it are already filled,
    // which is why loadXML reads into a scratch row.
    const std::optional<double> value = row.getRealAttribute(kColumns[c]);
    if (!value) return missing(kColumns[c]);
    cells[c] = *value;
  }
  return kDone;
}

}  // namespace

void ZORStatLinRegANOVA::printXML(ZORUXMLostream& xml) const {
  xml.startElem(kAnova);
  writeRow(xml, kRegressionRow, std::span(cells_[kRegression]).first(5));
  writeRow(xml, kResidualRow, std::span(cells_[kResidual]).first(3));
  writeRow(xml, kTotalRow, std::span(cells_[kTotal]).first(2));
  xml.endElem();
}

ReturnCode ZORStatLinRegANOVA::loadXML(const DOM_Node& parent) {
  // Old figures are cleared first, so after a failure the table holds only the rows completed
  // before it: with no total row, regression and residual are loaded and total stays at zeros.
  cells_ = {};
  const DOM_Node anova = parent.getFirstElementChildWithName(kAnova);
  if (!anova) return missing(kAnova);
  Row row{};
  if (const ReturnCode code = readRow(anova, kRegressionRow, std::span(row).first(5)); code < 0) {
    return code;
  }
  setRegression(row[0], row[1], row[2], row[3], row[4]);
  row = {};
  if (const ReturnCode code = readRow(anova, kResidualRow, std::span(row).first(3)); code < 0) {
    return code;
  }
  setResidual(row[0], row[1], row[2]);
  row = {};
  if (const ReturnCode code = readRow(anova, kTotalRow, std::span(row).first(2)); code < 0) {
    return code;
  }
  setTotal(row[0], row[1]);
  return kDone;
}

}  // namespace zor
