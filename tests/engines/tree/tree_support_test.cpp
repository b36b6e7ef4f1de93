// The tree code's small value types: the category dictionary, the dense matrix, category sets and
// tests, against hand calculations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "engines/tree/hash_table.h"
#include "engines/tree/matrix.h"
#include "engines/tree/split_test.h"

namespace zor::tree {
namespace {

// "A" hashes to 65 × 2 = 130, slot 30 of 50; "B" to 132, slot 32; "AB" to 130 + 66 × 20 = 1450,
// slot 0. The listing goes by slot, the map by value.
TEST(HashTable, ListsMapsAndCopiesItsEntries) {
  HashTable table(50, 0.8F);
  // Values are given out in order of insertion, from 0, which is why the map by value reads A, B,
  // AB while the listing by slot starts with AB.
  for (const char* key : {"A", "B", "AB"}) table.convert(key, HashTable::kInsert);
  std::ostringstream listing;
  table.display(listing);
  EXPECT_EQ(listing.str(), "3 items. \n(AB -> 2)\t(A -> 0)\t(B -> 1)\t\n");
  EXPECT_EQ(table.gen_map(), (std::vector<std::string>{"A", "B", "AB"}));

  HashTable copy = table;
  // C takes value 3 in the copy only. The original does not find it and gives its own next value,
  // again 3, to 2.5 below.
  EXPECT_EQ(copy.convert("C", HashTable::kInsert), 3);
  EXPECT_EQ(table.lookup("C"), -1);
  EXPECT_EQ(copy.lookup("AB"), 2);
  EXPECT_EQ(copy.size(), 50);

  // A number is entered as its text with six decimals; -0.1 as a float is -0.100000001….
  EXPECT_EQ(table.convert(2.5F, HashTable::kInsert), 3);
  EXPECT_EQ(table.lookup("2.500000"), 3);
  EXPECT_EQ(table.convert(-0.1F, HashTable::kInsert), 4);
  EXPECT_EQ(table.lookup(4), "-0.100000");
  // An absent number gives 6 here, with five entries holding the values 0 to 4, whereas lookup
  // answers an absent key with -1.
  EXPECT_EQ(table.convert(7.0F, HashTable::kLookup), 6);
}

// The first row sets the number of columns, so there must be at least one row and none may be
// shorter than the first.
Matrix matrixOf(const std::vector<std::vector<double>>& rows) {
  Matrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (int i = 0; i < m.rows(); ++i) {
    for (int j = 0; j < m.columns(); ++j) m.val(i, j) = rows[i][j];
  }
  return m;
}

TEST(Matrix, MultipliesScalesAndSums) {
  const Matrix a = matrixOf({{1, 2, 3}, {4, 5, 6}});
  const Matrix b = matrixOf({{7, 8}, {9, 10}, {11, 12}});
  std::ostringstream out;
  const auto product = Matrix::Multiply(a, b, out);
  ASSERT_TRUE(product);
  ASSERT_EQ(product->rows(), 2);
  ASSERT_EQ(product->columns(), 2);
  // 1·7 + 2·9 + 3·11, 1·8 + 2·10 + 3·12; 4·7 + 5·9 + 6·11, 4·8 + 5·10 + 6·12.
  EXPECT_EQ(product->val(0, 0), 58.0);
  EXPECT_EQ(product->val(0, 1), 64.0);
  EXPECT_EQ(product->val(1, 0), 139.0);
  EXPECT_EQ(product->val(1, 1), 154.0);
  EXPECT_EQ(out.str(), "");
  // Three columns cannot meet two rows: the result is empty and the reason goes to the stream,
  // which a successful product leaves untouched.
  EXPECT_FALSE(Matrix::Multiply(a, matrixOf({{1, 2}, {3, 4}}), out));
  EXPECT_EQ(out.str(), "Error: cols of multiplicand (3) != rows of multiplier (2)");

  out.str("");
  const float values[] = {1.0F, 0.5F, 2.0F};
  // Row 1 is the second row: 4 × 1 + 5 × 0.5 + 6 × 2 = 18.5. A row out of range gives 0.0, which
  // could also be a real product, so only the stream tells them apart.
  EXPECT_EQ(a.rowMultiply(values, 1, out), 4.0 + 2.5 + 12.0);
  EXPECT_EQ(a.rowMultiply(values, 2, out), 0.0);
  EXPECT_EQ(out.str(), "ERROR: in rowMultiply, row (2) not in bounds (1,2)\n");

  out.str("");
  matrixOf({{1, 2.5}, {-3, 0}}).print("costs", out);
  EXPECT_EQ(out.str(),
            "matrix costs size - 2 rows, 2 columns\n    values:\n"
            "        row 1  1.000000 2.500000\n        row 2  -3.000000 0.000000\n");

  Matrix scaled = matrixOf({{1, 2}, {3, 4}});
  const double factors[] = {2.0, 4.0};
  EXPECT_EQ(scaled.scale(false, factors), 0);
  EXPECT_EQ(scaled.val(1, 1), 4.0);
  // With true each column is divided by its factor: 1 / 2 and 3 / 2, 2 / 4 and 4 / 4. The call
  // with false before it changed nothing, or these quotients would differ.
  EXPECT_EQ(scaled.scale(true, factors), 0);
  EXPECT_EQ(scaled.val(0, 0), 0.5);
  EXPECT_EQ(scaled.val(0, 1), 0.5);
  EXPECT_EQ(scaled.val(1, 0), 1.5);
  EXPECT_EQ(scaled.val(1, 1), 1.0);

  // Each element is truncated before it is added: 0.9 + 1.9 is 0 + 1.
  const Matrix sums = matrixOf({{0.9, 2.5}, {1.9, -1.5}});
  // Truncation goes toward zero, so the matrix counts as {0, 2}, {1, -1}: the second row adds up
  // to 0, the whole to 2, and the elements off the diagonal to 2 + 1.
  EXPECT_EQ(sums.columnSum(0), 1);
  EXPECT_EQ(sums.rowSum(0), 2);
  EXPECT_EQ(sums.rowSum(1), 0);
  EXPECT_EQ(sums.matrixSum(), 2);
  EXPECT_EQ(sums.nonDiagonalSum(), 3);
}

TEST(Matrix, VectorGuardsItsIndexes) {
  ZORMsg service;
  std::vector<long> numbers;
  service.onMessage = [&](const Message& m) { numbers.push_back(m.number); };
  ZORMsg::Scope scope(service);
  Vector v(3);
  v[1] = 2.0;
  EXPECT_EQ(v.val(1), 2.0);
  // A vector is a matrix of one row, and its single index is the column.
  EXPECT_EQ(v.rows(), 1);
  const double values[] = {4.0, 5.0};
  EXPECT_EQ(Vector(values).val(1), 5.0);
  EXPECT_TRUE(numbers.empty());
  EXPECT_THROW(v[3], TreeRunAborted);
  EXPECT_THROW(v.val(-1), TreeRunAborted);
  EXPECT_EQ(numbers, (std::vector<long>{msg::kMatrixIndex, msg::kMatrixIndex}));
}

TEST(Set, ReadsAndPrintsItsElements) {
  Set set;
  set.insert(8);
  std::istringstream in("4 7 9");
  // Reading replaces the contents, so the 8 inserted before is gone.
  EXPECT_EQ(set.read(in, 3), 0);
  std::ostringstream out;
  set.print(out);
  EXPECT_EQ(out.str(), " [ 4 7 9 ]");
  EXPECT_FALSE(set.contains(8));
  EXPECT_TRUE(set.contains(7));

  std::istringstream bad("1 x 3");
  testing::internal::CaptureStderr();
  // The failure at x keeps the 1 read before it, so after an error the set holds neither its old
  // contents nor the complete new ones.
  EXPECT_EQ(set.read(bad, 3), -2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Set::read -  read error\n");
  EXPECT_TRUE(bad.fail());
  EXPECT_EQ(std::vector<int>(set.elements().begin(), set.elements().end()), std::vector<int>{1});
}

TEST(SplitTest, IndexTruncatesTheRecordsValue) {
  MemoryBudget budget(67108864, 1.2F);
  Feature colour("colour", Categorical);
  colour.index = 1;
  // The qualification is needed: inside a TEST body plain Test would name the googletest base
  // class.
  const tree::Test test(colour, Set{}, budget);
  const float record[] = {0.0F, 3.9F};
  // The feature's index selects the record's element, here 3.9, and the truncated value is the
  // category number 3.
  EXPECT_EQ(test.index(record), 3);
  const float missing[] = {0.0F, std::numeric_limits<float>::quiet_NaN()};
  EXPECT_EQ(test.index(missing), std::numeric_limits<int>::min());
}

}  // namespace
}  // namespace zor::tree
