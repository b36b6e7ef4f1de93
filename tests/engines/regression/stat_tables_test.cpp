/*
 * Checks the containers that hold regression results: tables, an analysis of variance, zero-filled
 * storage, vectors and matrices. For XML, an object prints itself through written(), the bytes are
 * parsed into a document, and a second object loads from its root element. Literal documents with
 * parts left out go through parsed() instead. Failures show in two places, the return code of
 * loadXML and the pending message of a ZORMsg service whose Scope was opened before the load.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "anacore/messages/message_service.h"
#include "anacore/xml/dom_document.h"
#include "engines/regression/lin_reg_anova.h"
#include "engines/regression/lin_reg_table.h"
#include "engines/regression/stat_table.h"
#include "engines/regression/statistics_containers.h"
#include "engines/regression/zero_storage.h"

namespace zor {
namespace {

// Writes an element with `write` inside a root and parses it back.
template <typename Write>
ZORDOMDocument written(Write write) {
  std::ostringstream text;
  ZORUXMLostream xml(text);
  xml.startElem("root");
  write(xml);
  // The root is not ended here, so the text is taken only after the flush; the parse below then
  // expects a complete document.
  EXPECT_TRUE(xml.flushPendingStuff());
  ZORDOMDocument document;
  const std::string bytes = text.str();
  EXPECT_EQ(ZORDOMDocument::parseDocument({bytes.data(), bytes.size(), 0}, nullptr, document),
            kDone);
  return document;
}

// A parse failure is recorded with EXPECT because the ASSERT macros return without a value and
// cannot be used in a function that returns one.
ZORDOMDocument parsed(const std::string& text) {
  ZORDOMDocument document;
  EXPECT_EQ(ZORDOMDocument::parseDocument({text.data(), text.size(), 0}, nullptr, document), kDone);
  return document;
}

TEST(StatTable, ComesBackAsTextColumns) {
  ZORStatTable table;
  table.setSize(2);
  table.setColumnHeading(0, "observed");
  table.setColumnHeading(1, "label");
  table.setDecimalColumn(0);
  table.setStringColumn(1);
  table.append(0, 0.1);
  table.append(1, "a b");
  table.append(0, 2.0);
  table.append(1, " ");
  // A value of the wrong kind is dropped: text for decimal column 0 and a number for string column
  // 1 leave two rows. Reading a column as the wrong kind gives nullopt for text and 0.0 for a
  // number.
  table.append(0, "ignored");
  table.append(1, 9.0);
  EXPECT_EQ(table.getNumberOfRows(), 2);
  EXPECT_EQ(table.getString(0, 0), std::nullopt);
  EXPECT_EQ(table.getDecimal(0, 1), 0.0);

  const ZORDOMDocument document = written([&](ZORUXMLostream& xml) { table.printXML(xml); });
  ZORStatTable loaded;
  ASSERT_EQ(loaded.loadXML(document.getDocumentElement()), kDone);
  EXPECT_EQ(loaded.getNumberOfColumns(), 2);
  EXPECT_EQ(loaded.getNumberOfRows(), 2);
  // The kind of a column is lost on the way through XML: decimal column 0 loads as text, with 2.0
  // as "2".
  EXPECT_TRUE(loaded.isStringColumn(0));
  EXPECT_EQ(loaded.getColumnHeading(0), "observed");
  EXPECT_EQ(loaded.getString(0, 0), "0.1");
  EXPECT_EQ(loaded.getString(1, 0), "2");
  EXPECT_EQ(loaded.getString(0, 1), "a b");
  EXPECT_EQ(loaded.getString(1, 1), "");  // Blanks are stripped.
}

TEST(StatTable, ReadsBackTablesWithoutRows) {
  ZORMsg service;
  ZORMsg::Scope scope(service);
  // With no columns at all the load must still succeed, although NamesWhatItLacks expects an error
  // for a heading row that has neither cells nor a column count.
  for (const long columns : {2, 0}) {
    ZORStatTable table;
    table.setSize(columns);
    for (long c = 0; c < columns; ++c) {
      table.setColumnHeading(c, "h");
      table.setDecimalColumn(c);
    }
    const ZORDOMDocument document = written([&](ZORUXMLostream& xml) { table.printXML(xml); });
    ZORStatTable loaded;
    EXPECT_EQ(loaded.loadXML(document.getDocumentElement()), kDone) << columns;
    EXPECT_EQ(loaded.getNumberOfColumns(), columns);
    EXPECT_EQ(loaded.getNumberOfRows(), 0);
  }
  EXPECT_EQ(service.pending().number, 0);
}

TEST(StatTable, CountsHeadingsWithoutColumnCount) {
  // Without x-numberOfColumns the three X-THD cells set the width. The empty cells must keep their
  // place, or "c" and "x" would slide from column 2 to column 1.
  const ZORDOMDocument document = parsed(R"(<root><X-StatTable>
      <X-TH><X-THD>  a  </X-THD><X-THD/><X-THD>c</X-THD></X-TH>
      <X-TR><X-TRD> 1 </X-TRD><X-TRD/><X-TRD>x</X-TRD></X-TR></X-StatTable></root>)");
  ZORStatTable table;
  ASSERT_EQ(table.loadXML(document.getDocumentElement()), kDone);
  EXPECT_EQ(table.getNumberOfColumns(), 3);
  EXPECT_TRUE(table.isStringColumn(2));
  EXPECT_EQ(table.getColumnHeading(0), "a");
  EXPECT_EQ(table.getColumnHeading(1), "");
  EXPECT_EQ(table.getString(0, 0), "1");
  EXPECT_EQ(table.getString(0, 1), "");
}

TEST(StatTable, NamesWhatItLacks) {
  // Each document goes one step further than the one before, and the message must name the first
  // part that is absent. The last has a column count and a heading, but its row lacks the cell.
  const struct {
    const char* document;
    const char* missing;
  } cases[] = {
      {"<root/>", "X-StatTable"},
      {"<root><X-StatTable/></root>", "X-TH"},
      {"<root><X-StatTable><X-TH/></X-StatTable></root>", "X-THD"},
      {R"(<root><X-StatTable x-numberOfColumns="1"><X-TH><X-THD>a</X-THD></X-TH>
          <X-TR/></X-StatTable></root>)",
       "X-TRD"},
  };
  for (const auto& c : cases) {
    ZORMsg service;
    ZORMsg::Scope scope(service);
    ZORStatTable table;
    EXPECT_EQ(table.loadXML(parsed(c.document).getDocumentElement()), kError) << c.document;
    EXPECT_EQ(service.pending().number, 7500);
    EXPECT_EQ(service.pending().tokens, Tokens{c.missing}) << c.document;
  }
}

TEST(StatTable, KnowsNothingBeforeItsHeadings) {
  ZORStatTable table;
  table.setSize(3);
  // setSize alone does not make columns visible; the count stays 0 until headings are set. A
  // column whose kind was not chosen is decimal.
  EXPECT_EQ(table.getNumberOfColumns(), 0);
  EXPECT_EQ(table.getNumberOfRows(), 0);
  for (long c = 0; c < 3; ++c) table.setColumnHeading(c, "h");
  EXPECT_TRUE(table.isDecimalColumn(1));
}

TEST(LinRegAnova, ComesBackFromItsElement) {
  ZORStatLinRegANOVA anova;
  double r[5] = {1, 1, 1, 1, 1};
  anova.getRegression(r[0], r[1], r[2], r[3], r[4]);
  EXPECT_EQ(r[0] + r[1] + r[2] + r[3] + r[4], 0.0);
  // 10.0 / 3 has no short decimal form. The exact comparison after loading holds only if the XML
  // carries enough digits to restore the same double.
  anova.setRegression(2, 10.0 / 3, 5, 4, 0.01);
  anova.setResidual(10, 12.5, 1.25);
  anova.setTotal(12, 22.5);
  const ZORDOMDocument document = written([&](ZORUXMLostream& xml) { anova.printXML(xml); });
  ZORStatLinRegANOVA loaded;
  ASSERT_EQ(loaded.loadXML(document.getDocumentElement()), kDone);
  loaded.getRegression(r[0], r[1], r[2], r[3], r[4]);
  EXPECT_EQ(r[1], 10.0 / 3);
  EXPECT_EQ(r[4], 0.01);
  loaded.getTotal(r[0], r[1]);
  EXPECT_EQ(r[0], 12);
  EXPECT_EQ(r[1], 22.5);

  ZORMsg service;
  ZORMsg::Scope scope(service);
  const ZORDOMDocument lacking = parsed(R"(<root><X-anovaTable><X-regression x-degreeOfFreedom="2"
      x-sumOfSquares="1" x-meanSquares="1" x-fValue="1" x-fProbability="1"/>
      <X-residual x-degreeOfFreedom="1" x-sumOfSquares="1"/></X-anovaTable></root>)");
  EXPECT_EQ(loaded.loadXML(lacking.getDocumentElement()), kError);
  EXPECT_EQ(service.pending().tokens, Tokens{"x-meanSquares"});
  loaded.getRegression(r[0], r[1], r[2], r[3], r[4]);
  EXPECT_EQ(r[0], 2);  // What was read before stays.
}

TEST(LinRegTable, TakesTermsWithoutVariablesAsNumeric) {
  ZORStatLinRegTable table;
  table.setSize(2);
  table.setIndependentVariableName(0, "AGE**2");
  table.setIndependentVariableName(1, "REGION");
  table.setNumericVariable(0, "AGE", 2);
  table.setCategoricalVariable(1, "REGION", "N");
  std::string field;
  std::string member;
  long exponent = 0;
  EXPECT_TRUE(table.isCategoricalVariable(1));
  table.getCategoricalVariable(1, field, member);
  EXPECT_EQ(member, "N");
  table.getNumericVariable(0, field, exponent);
  EXPECT_EQ(field + std::to_string(exponent), "AGE2");

  // Clearing drops field, member and exponent but keeps the term names. Term 1 then reads as
  // numeric, with its name REGION as the field and an exponent of 1.
  table.clearTermVariables();
  EXPECT_TRUE(table.isNumericVariable(1));
  EXPECT_FALSE(table.isCategoricalVariable(1));
  table.getNumericVariable(1, field, exponent);
  EXPECT_EQ(field + std::to_string(exponent), "REGION1");
}

TEST(ZeroStorage, HandsOutZerosAndFreesWhatIsLeft) {
  ZeroMatrix matrix = grabmat(3, 4);
  ASSERT_NE(matrix, nullptr);
  double sum = 0.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) sum += matrix[r][c];
  EXPECT_EQ(sum, 0.0);
  // One row is freed early, so freemat must cope with a null row among the three.
  matrix[1].reset();
  freemat(matrix, 3);  // The sanitizer build tells whether anything leaks.
  EXPECT_EQ(matrix, nullptr);
  EXPECT_NE(grabmat(0, 4), nullptr);
  EXPECT_EQ(igrabvec(-1), nullptr);
  EXPECT_EQ(rgrabvec(2)[1], 0.0);
}

}  // namespace
}  // namespace zor

namespace zor::test {
namespace {

TEST(StatisticsContainers, SizeZeroFillAndCopy) {
  // One triangle is stored, 3 * 4 / 2 = 6 values, and (0, 2) and (2, 0) are the same cell.
  ZORStSymMatrix sym(3);
  sym(0, 2) = 2.5;
  EXPECT_EQ(sym(2, 0), 2.5);
  EXPECT_EQ(sym(1, 1), 0.0);
  EXPECT_EQ(sym.storedValues(), 6);
  ZORStSymMatrix copy;
  copy = sym;
  sym(2, 0) = 1.0;
  EXPECT_EQ(copy(0, 2), 2.5);
  EXPECT_THROW(sym(3, 0), std::out_of_range);

  ZORStMatrix m(4, 4);
  m.at(3, 3) = 7.0;
  // Bounds follow the new 2 by 3 shape, so row 2, valid in the 4 by 4 matrix, now throws.
  EXPECT_EQ(m.DefineRowColumn(2, 3), 0);
  EXPECT_EQ(m.GetNumberOfRows(), 2);
  EXPECT_EQ(m.GetNumberOfCols(), 3);
  EXPECT_EQ(m.at(1, 2), 0.0);
  EXPECT_THROW(m.at(2, 0), std::out_of_range);

  ZORStRVector five(5), two(2);
  for (long i = 0; i < 5; ++i) five[i] = static_cast<double>(i) + 0.5;
  two = five;
  EXPECT_EQ(two.GetNumberOfRows(), 5);
  EXPECT_EQ(two[4], 4.5);
  EXPECT_EQ(ZORStIVector(0).GetNumberOfRows(), 0);
  EXPECT_EQ(ZORStSymMatrix(0).GetNumberOfRows(), 0);
}

}  // namespace
}  // namespace zor::test
