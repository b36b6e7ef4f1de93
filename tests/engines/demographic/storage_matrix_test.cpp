#include "anacore/results/storage_matrix.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "anacore/xml/dom_document.h"
#include "engines/demographic/similarity_matrix.h"
#include "engines/demographic/value_similarity.h"

namespace zor {
namespace {

ZORDOMDocument parse(const std::string& text) {
  ZORDOMDocument document;
  EXPECT_EQ(ZORDOMDocument::parseDocument({text.data(), text.size(), 0}, nullptr, document), 0);
  return document;
}

std::string written(const ZORDMatrix<double>& matrix) {
  std::ostringstream out;
  ZORUXMLostream xml(out);
  matrix.saveXML(xml);
  xml.flushPendingStuff();
  return out.str();
}

// 10 × 10 symmetric: the threshold is 10·11/6 = 18, so seventeen cells stay sparse and the
// eighteenth value packs the matrix; every value reads back, from either side.
TEST(StorageMatrix, GoesFromCellsToPackedStorage) {
  ZORDSymmMatrix<double> matrix(10);
  int stored = 0;
  for (long i = 1; i < 10 && stored < 18; ++i) {
    for (long j = 0; j < i && stored < 18; ++j) {
      matrix.setElement(i, j, 0.01 * ++stored);
      EXPECT_EQ(matrix.storageKind(), stored < 18 ? ZORMATTYPE::kSparse : ZORMATTYPE::kPacked);
    }
  }
  stored = 0;
  for (long i = 1; i < 10 && stored < 18; ++i) {
    for (long j = 0; j < i && stored < 18; ++j) {
      EXPECT_EQ(matrix.getElement(j, i), 0.01 * ++stored);
    }
  }
  EXPECT_EQ(matrix.getElement(9, 9), 1.0);
}

TEST(StorageMatrix, ReadsBackWhatItWrites) {
  ZORDSymmMatrix<double> untouched(3);
  ZORDSymmMatrix<double> sparse(6);
  sparse.setElement(4, 1, 0.25);
  for (const ZORDSymmMatrix<double>* original : {&untouched, &sparse}) {
    const ZORDOMDocument document = parse(written(*original));
    ZORDSymmMatrix<double> read(original->rows());
    ASSERT_EQ(read.loadXML(document.getDocumentElement()), 0) << written(*original);
    for (long i = 0; i < original->rows(); ++i) {
      for (long j = 0; j < original->rows(); ++j) {
        EXPECT_EQ(read.getElement(i, j), original->getElement(i, j));
      }
    }
  }
}

// A row set as given: values equal to their position's default store nothing, the others go to
// cells (or the diagonal array) until the threshold, then the matrix is packed. Column 2 of row 1
// lies above the diagonal, so a symmetric matrix held in cells does not read it back.
TEST(StorageMatrix, SetsARowAsGiven) {
  ZORDSymmMatrix<double> cells(10);  // Threshold 18.
  cells.setSymm(3, ZORArray<double>({0.1, 0.0, 0.3, 1.0}));
  EXPECT_EQ(cells.storageKind(), ZORMATTYPE::kSparse);
  EXPECT_EQ(cells.cellCount(), 2);
  EXPECT_EQ(cells.getElement(0, 3), 0.1);
  EXPECT_EQ(cells.getElement(3, 2), 0.3);
  EXPECT_EQ(cells.getElement(3, 3), 1.0);
  cells.setSymm(1, ZORArray<double>({0.0, 1.0, 0.7}));
  EXPECT_EQ(cells.cellCount(), 3);
  EXPECT_EQ(cells.getElement(2, 1), 0.0);
  cells.setSymm(3, ZORArray<double>({0.0, 0.0, 0.0}));
  EXPECT_EQ(cells.cellCount(), 1);

  ZORDSymmMatrix<double> diagonal(10);
  diagonal.setElement(4, 4, 2.0);
  ASSERT_EQ(diagonal.storageKind(), ZORMATTYPE::kDiagonal);
  diagonal.setSymm(4, ZORArray<double>({0.0, 0.0, 0.0, 0.0, 3.0}));
  EXPECT_EQ(diagonal.storageKind(), ZORMATTYPE::kDiagonal);
  EXPECT_EQ(diagonal.getElement(4, 4), 3.0);
  diagonal.setSymm(4, ZORArray<double>({0.5}));
  EXPECT_EQ(diagonal.storageKind(), ZORMATTYPE::kDiagonalSparse);
  EXPECT_EQ(diagonal.getElement(0, 4), 0.5);

  ZORDSymmMatrix<double> packed(4);  // Threshold 3: the third value packs the matrix.
  packed.setSymm(3, ZORArray<double>({0.1, 0.2, 0.3, 0.4}));
  EXPECT_EQ(packed.storageKind(), ZORMATTYPE::kPacked);
  EXPECT_EQ(packed.getElement(0, 3), 0.1);
  EXPECT_EQ(packed.getElement(1, 3), 0.2);
  EXPECT_EQ(packed.getElement(3, 2), 0.3);
  EXPECT_EQ(packed.getElement(3, 3), 0.4);
  EXPECT_EQ(packed.getElement(2, 2), 1.0);
  packed.setSymm(2, ZORArray<double>({0.6}));
  EXPECT_EQ(packed.getElement(0, 2), 0.6);

  ZORDSymmMatrix<double> full(3);
  full.changeState(ZORMATTYPE::kFull);
  full.setSymm(2, ZORArray<double>({0.5}));
  EXPECT_EQ(full.getElement(2, 0), 0.0);
}

// The columns whose element, as read, differs from a value: the off-diagonal default unless
// another is given; the diagonal counts with its own default.
TEST(StorageMatrix, FindsTheColumnsThatDifferFromAValue) {
  ZORDSymmMatrix<double> matrix(5);
  matrix.setElement(3, 1, 0.5);
  matrix.setElement(4, 3, 0.2);
  EXPECT_EQ(matrix.getIndicesOfNonDefault(3), (std::vector<long>{1, 3, 4}));
  EXPECT_EQ(matrix.getIndicesOfNonDefault(3, 1.0), (std::vector<long>{0, 1, 2, 4}));
  EXPECT_EQ(matrix.getIndicesOfNonDefault(0), (std::vector<long>{0}));
}

TEST(StorageMatrix, RefusesPositionsOutsideTheMatrix) {
  const char* documents[] = {
      R"(<Matrix kind="symmetric" nbRows="2" nbCols="2"><MatCell row="5" col="0">1</MatCell></Matrix>)",
      R"(<Matrix kind="symmetric"><Array n="3" type="real">1 2 3</Array><Array n="1" type="real">1</Array></Matrix>)",
      R"(<Matrix kind="symmetric" nbRows="3" nbCols="3"/>)",
  };
  for (const char* text : documents) {
    ZORDSymmMatrix<double> matrix(2);
    EXPECT_LT(matrix.loadXML(parse(text).getDocumentElement()), 0) << text;
  }
}

// Hours with a period of 24: 1 and 23 are two hours apart, which at a unit of 2 is a similarity of
// exp(-ln 2) = 0.5. Scaling value 1 by 2 doubles its similarity to the others and quadruples its
// own; a matrix that holds values already is not filled again.
TEST(SimilarityMatrix, ComparesCyclicValuesAcrossThePeriod) {
  ZORNumericField hour("hour", ZOR_FieldType::kDiscreteNumeric);
  hour.setValueRange({1.0, 23.0});
  hour.setCycle(0.0, 24.0);
  ZORSimilarityMatrix matrix(hour);
  ASSERT_EQ(matrix.setCmpFctGauss(2.0), kDone);
  EXPECT_NEAR(matrix.getElement(1, 0), 0.5, 1e-9);
  EXPECT_EQ(matrix.getElement(0, 0), 1.0);
  EXPECT_LT(matrix.setCmpFctGauss(2.0), 0);
  ZORDSymmMatrix<double> table(2);
  EXPECT_LT(matrix.setCmpFctTable(table), 0);
  ASSERT_EQ(matrix.multiplySimOfValue(1, 2.0), kDone);
  EXPECT_NEAR(matrix.getElement(0, 1), 1.0, 2e-9);
  EXPECT_EQ(matrix.getElement(1, 1), 4.0);
  EXPECT_EQ(matrix.getElement(0, 0), 1.0);

  ZORCategoricalField colour("colour");
  colour.setValueRange(std::vector<std::string>{"red", "blue"});
  EXPECT_LT(ZORSimilarityMatrix(colour).setCmpFctGauss(1.0), 0);
  ZORSimilarityMatrix fromTable(colour);
  table.setElement(1, 0, 0.25);
  ASSERT_EQ(fromTable.setCmpFctTable(table), kDone);
  EXPECT_EQ(fromTable.getElement(0, 1), 0.25);
}

// Values one unit apart are similar by one half; 21 units still give a tiny similarity (exponent
// -305.7) and 22 none (below -307). The table gives 0 for a bucket far above x, one
// from x up is half the whole, one around x the whole u·2.12893403886. The table-free variant uses
// Abramowitz and Stegun 26.2.18: Φ(1) = 0.841123835270517, and over [-1, 3] at u = 2 around 0
// the integral is 2.911107687474552 (both worked out apart from this code).
TEST(ValueSimilarity, MatchesTheGaussianAndItsIntegrals) {
  EXPECT_EQ(calcSimilarity(4.0, 4.0, 2.0), 1.0);
  EXPECT_NEAR(calcSimilarity(4.0, 6.0, 2.0), 0.5, 1e-9);
  EXPECT_GT(calcSimilarity(0.0, 21.0, 1.0), 0.0);
  EXPECT_EQ(calcSimilarity(0.0, 22.0, 1.0), 0.0);
  const GaussIntegralTable table = scaleGaussIntegralTable(createGaussIntegralTable(), 2.0);
  EXPECT_DOUBLE_EQ(table[kNormalTableSize], 2.0 * 2.12893403886);
  EXPECT_EQ(calcSimIntFast(0.0, 100.0, 200.0, table), 0.0);
  EXPECT_DOUBLE_EQ(calcSimIntFast(0.0, -100.0, 100.0, table), table[kNormalTableSize]);
  EXPECT_NEAR(calcSimIntFast(0.0, 0.0, 100.0, table), table[kNormalTableSize] / 2.0, 1e-8);
  EXPECT_NEAR(integrate(1.0), 0.841123835270517, 1e-12);
  EXPECT_NEAR(integrate(-1.0), 1.0 - 0.841123835270517, 1e-12);
  EXPECT_NEAR(calcSimInt(0.0, 2.0, -1.0, 3.0), 2.911107687474552, 1e-9);
}

// NaN has no place in the table: neither a NaN value nor a NaN distance (an infinite scale times
// 0) may index it. A unit whose table overflows, or whose scale does, has no usable table.
TEST(ValueSimilarity, ReadsNoTableEntryForNaN) {
  const GaussIntegralTable table = scaleGaussIntegralTable(createGaussIntegralTable(), 2.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(calcSimIntFast(nan, -1.0, 1.0, table), 0.0);
  EXPECT_EQ(calcSimIntFast(0.0, nan, nan, table), 0.0);
  EXPECT_EQ(getGaussIntegral(nan, table), 0.0);
  EXPECT_TRUE(hasFiniteGaussTable(2.0));
  EXPECT_TRUE(hasFiniteGaussTable(1e300));
  EXPECT_FALSE(hasFiniteGaussTable(1e308));
  EXPECT_FALSE(hasFiniteGaussTable(1e-320));
  EXPECT_FALSE(hasFiniteGaussTable(std::numeric_limits<double>::infinity()));
}

// A larger matrix takes what a smaller one holds and keeps its defaults elsewhere, in every kind
// of storage; a smaller one takes the part of a larger one that fits.
TEST(StorageMatrix, CopiesWhatFitsFromAMatrixOfAnotherSize) {
  ZORDSymmMatrix<double> diagonal(3), sparse(4), packed(2);
  diagonal.setElement(1, 1, 3.0);
  sparse.setElement(2, 1, 0.5);
  packed.setElement(1, 0, 0.25);
  ASSERT_EQ(diagonal.storageKind(), ZORMATTYPE::kDiagonal);
  ASSERT_EQ(sparse.storageKind(), ZORMATTYPE::kSparse);
  ASSERT_EQ(packed.storageKind(), ZORMATTYPE::kPacked);
  for (const ZORDSymmMatrix<double>* small : {&diagonal, &sparse, &packed}) {
    ZORDSymmMatrix<double> large(6);
    large.copyFrom(*small);
    EXPECT_EQ(large.storageKind(), small->storageKind());
    for (long i = 0; i < 6; ++i) {
      for (long j = 0; j < 6; ++j) {
        const bool inside = i < small->rows() && j < small->rows();
        EXPECT_EQ(large.getElement(i, j), inside   ? small->getElement(i, j)
                                          : i == j ? 1.0
                                                   : 0.0)
            << i << ", " << j;
      }
    }
    large.setElement(5, 4, 0.75);
    EXPECT_EQ(large.getElement(4, 5), 0.75);
  }
  ZORDSymmMatrix<double> small(2);
  small.copyFrom(sparse);
  EXPECT_EQ(small.getElement(1, 0), 0.0);
  small.copyFrom(packed);
  EXPECT_EQ(small.getElement(0, 1), 0.25);
}

TEST(TriangularMatrix, KeepsItsValuesWhenEnlargedAndKnowsTheIdentity) {
  ZORTriangularMatrix matrix(2);
  matrix.setElement(0, 0, 1.0);
  matrix.setElement(1, 1, 1.0);
  EXPECT_TRUE(matrix.checkIfIdentityMatrix());
  matrix.setElement(0, 1, 0.3);
  EXPECT_FALSE(matrix.checkIfIdentityMatrix());
  matrix.enlarge(4);
  ASSERT_EQ(matrix.size(), 4);
  EXPECT_EQ(matrix.getElement(1, 0), 0.3);
  EXPECT_EQ(matrix.getElement(1, 1), 1.0);
  EXPECT_EQ(matrix.getElement(3, 2), 0.0);
  EXPECT_EQ(matrix.setElement(3, 2, 0.7), kDone);
  EXPECT_LT(matrix.setElement(4, 0, 0.1), 0);
  matrix.enlarge(3);
  EXPECT_EQ(matrix.size(), 4);

  ZORDSymmMatrix<double> source(3);
  source.setElement(2, 1, 0.6);
  ZORTriangularMatrix copy(3);
  copy.convertToTriangularMatrix(source);
  EXPECT_EQ(copy.getElement(1, 2), 0.6);
  EXPECT_EQ(copy.getElement(2, 2), 1.0);
  EXPECT_EQ(copy.getElement(1, 0), 0.0);
  EXPECT_EQ(copy.convertToFullMatrix(),
            (std::vector<double>{1.0, 0.0, 0.0, 0.0, 1.0, 0.6, 0.0, 0.6, 1.0}));
}

}  // namespace
}  // namespace zor
