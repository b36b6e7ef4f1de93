#include "anacore/results/storage_matrix.h"

#include <gtest/gtest.h>

#include <sstream>

#include "anacore/xml/dom_document.h"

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

}  // namespace
}  // namespace zor
