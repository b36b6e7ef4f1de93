// Square matrices of similarities that choose their storage by how many values differ from the
// defaults: nothing but a diagonal and an off-diagonal default at first, then an explicit diagonal,
// sorted sparse cells, and finally a packed lower triangle (symmetric) or a full array.
//
// Results hold them for the similarities of a field's values (the PMML `Comparisons` of a
// clustering field) and read and write them as the PMML `Matrix` element. A matrix is a plain value
// owned by whoever holds it; one thread at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anacore/fields/zor_array.h"
#include "anacore/messages/return_code.h"
#include "anacore/text/numbers.h"
#include "anacore/xml/dom_node.h"
#include "anacore/xml/markup_writer.h"
#include "anacore/xml/pmml.h"

namespace zor {

// Each kind says which members are in use. kDefaults uses neither vector; kDiagonal keeps the
// diagonal in values_; kDiagonalSparse adds cells_ for the rest; kSparse keeps everything that
// deviates in cells_, the diagonal included; kPacked and kFull hold all elements in values_.
enum class ZORMATTYPE {
  kDefaults = 0,
  kDiagonal = 1,
  kDiagonalSparse = 2,
  kSparse = 3,
  kPacked = 4,
  kFull = 5,
};

// The base chooses and changes the storage, while a derived class lays out the dense form and sets
// the threshold at which cells give way to it. setElement moves towards denser kinds as deviating
// values come in and back when the last cell goes, but leaves dense storage dense.
template <typename T>
class ZORDMatrix {
 public:
  // Cells are sorted by row, then column, with one cell for a position; findIndexSparse depends on
  // both.
  struct Cell {
    long row;
    long col;
    T value;
  };

  ZORDMatrix(const ZORDMatrix&) = delete;
  ZORDMatrix& operator=(const ZORDMatrix&) = delete;
  virtual ~ZORDMatrix() = default;

  long rows() const { return rows_; }
  long cols() const { return cols_; }
  ZORMATTYPE storageKind() const { return kind_; }
  long cellCount() const { return std::ssize(cells_); }

  // Indices must lie within the matrix; nothing checks them.
  const T& getElement(long i, long j) const {
    // For a symmetric matrix (1, 4) is looked up as (4, 1). The returned reference points into the
    // storage or at a default, so a later change to the matrix may invalidate it.
    exchange(i, j);
    switch (kind_) {
      case ZORMATTYPE::kDiagonal:
        if (i == j) return values_[i];
        break;
      case ZORMATTYPE::kDiagonalSparse:
        if (i == j) return values_[i];
        // Off the diagonal, this kind is searched like a sparse one.
        [[fallthrough]];
      case ZORMATTYPE::kSparse:
        if (const long k = findIndexSparse(i, j); k >= 0) return cells_[k].value;
        break;
      case ZORMATTYPE::kPacked:
      case ZORMATTYPE::kFull:
        return getElementBig(i, j);
      case ZORMATTYPE::kDefaults:
        break;
    }
    return defaultOf(i, j);
  }

  void setElement(long i, long j, const T& v) {
    exchange(i, j);
    const bool diagonal = i == j && rows_ == cols_;
    switch (kind_) {
      case ZORMATTYPE::kDefaults:
        // Setting a default on an untouched matrix stores nothing.
        if (v == defaultOf(i, j)) return;
        // Asks whether even one stored value stays below the threshold. For a symmetric matrix of
        // size 2 the threshold is 2 * 3 / 6 = 1, so it becomes packed at once; size 3 gives 2 and
        // starts with a diagonal or a cell.
        if (calcThreshold() > 1) {
          if (diagonal) {
            changeState(ZORMATTYPE::kDiagonal);
            values_[i] = v;
          } else {
            changeState(ZORMATTYPE::kSparse);
            setElementSparse(i, j, v);
          }
        } else {
          goFull(i, j, v);
        }
        return;
      case ZORMATTYPE::kDiagonal:
        if (diagonal) {
          values_[i] = v;
        } else if (v != offDiagDefault_) {
          // The explicit diagonal counts as rows_ stored values, the new cell as one more.
          // Symmetric size 6 has threshold 7, and 6 + 1 reaches it, so the matrix is packed; size
          // 7 has threshold 9, and 8 still allows cells.
          if (rows_ + 1 >= calcThreshold()) {
            goFull(i, j, v);
          } else {
            changeState(ZORMATTYPE::kDiagonalSparse);
            setElementSparse(i, j, v);
          }
        }
        return;
      case ZORMATTYPE::kDiagonalSparse:
      case ZORMATTYPE::kSparse:
        setSparseKind(i, j, v, diagonal);
        return;
      case ZORMATTYPE::kPacked:
      case ZORMATTYPE::kFull:
        setElementBig(i, j, v);
        return;
    }
  }

  // Value k goes to (k, k).
  void setDiagonal(const ZORArray<T>& diagonal) {
    switch (kind_) {
      case ZORMATTYPE::kDefaults:
        changeState(ZORMATTYPE::kDiagonal);
        [[fallthrough]];
      case ZORMATTYPE::kDiagonal:
      case ZORMATTYPE::kDiagonalSparse:
        for (long k = 0; k < rows_; ++k) values_[k] = diagonal.get(k);
        return;
      case ZORMATTYPE::kSparse:
        // The count includes diagonal cells, although changeState is about to move those into
        // values_. If the sum reaches the threshold, the matrix turns dense and the diagonal is
        // written by the last case.
        if (cellCount() + rows_ < calcThreshold()) {
          changeState(ZORMATTYPE::kDiagonalSparse);
          for (long k = 0; k < rows_; ++k) values_[k] = diagonal.get(k);
          return;
        }
        changeState(symmetric_ ? ZORMATTYPE::kPacked : ZORMATTYPE::kFull);
        [[fallthrough]];
      case ZORMATTYPE::kPacked:
      case ZORMATTYPE::kFull:
        for (long k = 0; k < rows_; ++k) setElementBig(k, k, diagonal.get(k));
        return;
    }
  }

  // Changes the representation while keeping the elements, except where cells are dropped on the
  // way back to a simpler kind. Dense kinds are final here: a request to leave them does nothing.
  void changeState(ZORMATTYPE to) {
    const ZORMATTYPE from = kind_;
    if (to == from || from == ZORMATTYPE::kPacked || from == ZORMATTYPE::kFull) return;
    const bool big = to == ZORMATTYPE::kPacked || to == ZORMATTYPE::kFull;
    if (big) {
      std::vector<T> diagonal;
      if (from == ZORMATTYPE::kDiagonal || from == ZORMATTYPE::kDiagonalSparse) {
        // Taken out before values_ is reused, because the same vector holds the diagonal now and
        // the dense elements next.
        diagonal = std::move(values_);
      }
      std::vector<Cell> cells = std::move(cells_);
      cells_.clear();
      kind_ = to;
      values_.assign(to == ZORMATTYPE::kPacked ? rows_ * (cols_ + 1) / 2 : rows_ * cols_,
                     offDiagDefault_);
      // Defaults and the old diagonal go in first and the cells on top, since the cells hold the
      // deviations. In the other order the defaults would wipe them out.
      for (long i = 0; i < rows_; ++i) {
        for (long j = 0; j < (to == ZORMATTYPE::kPacked ? i + 1 : cols_); ++j) {
          T v = defaultOf(i, j);
          if (i == j && !diagonal.empty()) v = diagonal[i];
          setElementBig(i, j, v);
        }
      }
      for (const Cell& cell : cells) setElementBig(cell.row, cell.col, cell.value);
      return;
    }
    if (from == ZORMATTYPE::kDefaults && to == ZORMATTYPE::kDiagonal) {
      // Filling with the default keeps each element's value as it was.
      values_.assign(rows_, diagDefault_);
    } else if ((from == ZORMATTYPE::kDefaults && to == ZORMATTYPE::kSparse) ||
               (from == ZORMATTYPE::kDiagonal && to == ZORMATTYPE::kDiagonalSparse)) {
      cells_.clear();
      cells_.reserve((rows_ + cols_) / 2);
    } else if ((from == ZORMATTYPE::kDiagonalSparse && to == ZORMATTYPE::kDiagonal) ||
               (from == ZORMATTYPE::kSparse && to == ZORMATTYPE::kDefaults)) {
      // Drops whatever cells are left. setSparseKind and setSymm come here only once cells_ is
      // empty, so they lose nothing.
      cells_.clear();
    } else if (from == ZORMATTYPE::kSparse && to == ZORMATTYPE::kDiagonalSparse) {
      // Diagonal cells move into values_ and leave cells_. getElement would no longer look at them
      // there, and saveXML would write their positions twice. Erasing keeps the order of the rest.
      values_.assign(rows_, diagDefault_);
      std::erase_if(cells_, [this](const Cell& cell) {
        if (cell.row != cell.col) return false;
        values_[cell.row] = cell.value;
        return true;
      });
    } else if (static_cast<int>(to) > 5) {
      kind_ = to;
      return;
    } else {
      // Other pairs are ignored and the kind stays as it is. kDefaults to kDiagonalSparse, for
      // example, takes two calls, by way of kDiagonal or kSparse.
      return;
    }
    kind_ = to;
  }

  // The index of the cell, or -1. With col < 0, the first cell of the row.
  long findIndexSparse(long row, long col) const {
    // A binary search by row and then column, the order in which setElementSparse inserts.
    const auto before = [](const Cell& cell, std::pair<long, long> key) {
      return cell.row < key.first || (cell.row == key.first && cell.col < key.second);
    };
    if (col < 0) {
      const auto it = std::lower_bound(cells_.begin(), cells_.end(), std::pair(row, 0L), before);
      return it != cells_.end() && it->row == row ? it - cells_.begin() : -1;
    }
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), std::pair(row, col), before);
    return it != cells_.end() && it->row == row && it->col == col ? it - cells_.begin() : -1;
  }
  // The caller has made sure that no cell holds the position.
  void setElementSparse(long row, long col, T v) {
    // Finds the first cell that lies after the position and inserts before it, which keeps the
    // order. Should the position already have a cell, a second one would be added, and
    // findIndexSparse would return only the first.
    const auto it = std::find_if(cells_.begin(), cells_.end(), [&](const Cell& cell) {
      return cell.row > row || (cell.row == row && cell.col > col);
    });
    cells_.insert(it, Cell{row, col, v});
  }
  // Leaves the kind alone even if this was the last cell; the callers see to that.
  void removeElementSparse(long index) { cells_.erase(cells_.begin() + index); }

  // The columns j of the row, ascending, whose element as getElement gives it differs from the
  // value; without one, from the off-diagonal default.
  std::vector<long> getIndicesOfNonDefault(long row, T value) const {
    std::vector<long> indices;
    indices.reserve(cols_);
    for (long j = 0; j < cols_; ++j) {
      // Goes through getElement, so it works in every storage kind and sees both halves of a
      // symmetric matrix.
      if (getElement(row, j) != value) indices.push_back(j);
    }
    return indices;
  }
  std::vector<long> getIndicesOfNonDefault(long row) const {
    // The diagonal is compared with the off-diagonal default too: in an untouched ZORDSymmMatrix,
    // row 2 gives {2}, because its 1 differs from 0.
    return getIndicesOfNonDefault(row, offDiagDefault_);
  }

  // The sizes and the symmetric flag stay this matrix's own. Of a matrix of another size, what lies
  // within this one is copied; positions that the other lacks keep their defaults.
  void copyFrom(const ZORDMatrix& other) {
    if (&other == this) return;
    diagDefault_ = other.diagDefault_;
    offDiagDefault_ = other.offDiagDefault_;
    kind_ = other.kind_;
    cells_.clear();
    for (const Cell& cell : other.cells_) {
      // Filtering in order keeps the cells sorted.
      if (cell.row < rows_ && cell.col < cols_) cells_.push_back(cell);
    }
    values_.clear();
    switch (kind_) {
      case ZORMATTYPE::kDiagonal:
      case ZORMATTYPE::kDiagonalSparse:
        values_.assign(rows_, diagDefault_);
        // Copies the shorter of the two diagonals. From size 5 into size 3 the first 3 values are
        // taken; from 3 into 5, entries 3 and 4 keep the default.
        std::copy_n(other.values_.begin(), std::min(rows_, std::ssize(other.values_)),
                    values_.begin());
        break;
      case ZORMATTYPE::kPacked:
      case ZORMATTYPE::kFull: {
        const bool packed = kind_ == ZORMATTYPE::kPacked;
        values_.assign(packed ? rows_ * (cols_ + 1) / 2 : rows_ * cols_, offDiagDefault_);
        for (long i = 0; i < rows_; ++i) {
          for (long j = 0; j < (packed ? i + 1 : cols_); ++j) {
            // Copied by position and not as a block, because the place of an element in a full
            // array depends on the number of columns.
            setElementBig(
                i, j,
                i < other.rows_ && j < other.cols_ ? other.getElementBig(i, j) : defaultOf(i, j));
          }
        }
        break;
      }
      case ZORMATTYPE::kDefaults:
      case ZORMATTYPE::kSparse:
        break;
    }
  }

  // The PMML Matrix element.
  ZORUXMLostream& saveXML(ZORUXMLostream& xml) const {
    xml.startElem("Matrix");
    // Only pure diagonal storage is written as "diagonal". A diagonal with cells is named after
    // the symmetric flag, which loadXML compares with that of the matrix it fills.
    xml.writeAttr("kind", kind_ == ZORMATTYPE::kDiagonal ? "diagonal"
                          : symmetric_                   ? "symmetric"
                                                         : "any");
    xml.writeAttr("nbRows", rows_).writeAttr("nbCols", cols_);
    const auto defaults = [&](bool withDiagonal) {
      if (withDiagonal && rows_ == cols_) xml.writeAttr("diagDefault", diagDefault_);
      xml.writeAttr("offDiagDefault", offDiagDefault_);
    };
    switch (kind_) {
      case ZORMATTYPE::kDefaults:
        defaults(true);
        break;
      case ZORMATTYPE::kDiagonal:
        // The whole diagonal follows as an Array, so its default is left out.
        defaults(false);
        // The span takes a vector of double only, so saveXML can be used only where T is double.
        writeArray(xml, std::span<const double>(values_));
        break;
      case ZORMATTYPE::kDiagonalSparse:
        defaults(true);
        for (long i = 0; i < rows_; ++i) {
          if (values_[i] != diagDefault_) writeMatCellXML(xml, i, i, values_[i]);
        }
        for (const Cell& cell : cells_) writeMatCellXML(xml, cell.row, cell.col, cell.value);
        break;
      case ZORMATTYPE::kSparse:
        defaults(true);
        for (const Cell& cell : cells_) writeMatCellXML(xml, cell.row, cell.col, cell.value);
        break;
      case ZORMATTYPE::kPacked:
        for (long i = 0; i < rows_; ++i) {
          // Row i of the triangle starts at i * (i + 1) / 2 and has i + 1 values: row 2 is the 3
          // values from index 3. loadXML accepts such rows because they may be shorter than cols_.
          writeArray(xml, std::span<const double>(values_).subspan(i * (i + 1) / 2, i + 1));
        }
        break;
      case ZORMATTYPE::kFull:
        for (long i = 0; i < rows_; ++i) {
          writeArray(xml, std::span<const double>(values_).subspan(i * cols_, cols_));
        }
        break;
    }
    return xml.endElem();
  }

  // Reads into a matrix of the right size. A mismatch, or a position outside the matrix, is -2;
  // values stored before it stay.
  ReturnCode loadXML(DOM_Element matrix) {
    if (!matrix.elementHasTagName("Matrix")) return kError;
    // A Matrix without a kind counts as "any", which a symmetric matrix refuses.
    const std::string kind = matrix.getAttributeValue("kind").value_or("any");
    if ((kind == "symmetric" && !symmetric_) || (kind == "any" && symmetric_)) return kError;
    if (matrix.getAttributeValue("nbRows") &&
        matrix.getIntegerAttribute("nbRows").value_or(-1) != rows_) {
      return kError;
    }
    if (matrix.getAttributeValue("nbCols") &&
        matrix.getIntegerAttribute("nbCols").value_or(-1) != cols_) {
      return kError;
    }
    // Defaults are taken over only while nothing is stored. Later, changing them would alter every
    // element that is held only by being absent.
    if (kind_ == ZORMATTYPE::kDefaults) {
      if (const auto v = matrix.getRealAttribute("diagDefault")) diagDefault_ = *v;
      if (const auto v = matrix.getRealAttribute("offDiagDefault")) offDiagDefault_ = *v;
      if ((matrix.getAttributeValue("diagDefault") && !matrix.getRealAttribute("diagDefault")) ||
          (matrix.getAttributeValue("offDiagDefault") &&
           !matrix.getRealAttribute("offDiagDefault"))) {
        return kError;
      }
    }
    const DOM_NodeList arrays = matrix.getElementChildrenWithName("Array");
    if (kind == "diagonal") {
      if (arrays.size() != 1) return kError;
      const auto values = readRealArray(arrays.front());
      // A shorter diagonal is accepted; a longer one would not fit.
      if (!values || std::ssize(*values) > rows_) return kError;
      setDiagonal(ZORArray<T>(*values, diagDefault_));
      return kDone;
    }
    if (!arrays.empty()) {
      if (std::ssize(arrays) != rows_) return kError;
      for (long i = 0; i < rows_; ++i) {
        const auto values = readRealArray(arrays[i]);
        if (!values || std::ssize(*values) > cols_) return kError;
        // In a symmetric matrix (1, 2) and (2, 1) are one element, so if full rows are given, the
        // value from the later row 2 stands. Going through setElement also lets the storage grow
        // as values arrive.
        for (long j = 0; j < std::ssize(*values); ++j) setElement(i, j, (*values)[j]);
      }
      return kDone;
    }
    // A matrix that holds nothing but its defaults has neither arrays nor cells.
    for (const DOM_Element cell : matrix.getElementChildrenWithName("MatCell")) {
      if (const ReturnCode code = readMatCellXML(cell); code < 0) return code;
    }
    return kDone;
  }

  static void writeMatCellXML(ZORUXMLostream& xml, long row, long col, T value) {
    xml.startElem("MatCell").writeAttr("row", row).writeAttr("col", col);
    xml.writePCDATA(static_cast<double>(value)).endElem();
  }
  ReturnCode readMatCellXML(DOM_Element cell) {
    const auto row = cell.getIntegerAttribute("row");
    const auto col = cell.getIntegerAttribute("col");
    // The range must be checked here, since setElement relies on its indices.
    if (!row || !col || *row < 0 || *row >= rows_ || *col < 0 || *col >= cols_) return kError;
    const auto value = zorStringToRealC(cell.getText());
    if (!value) return kError;
    setElement(*row, *col, *value);
    return kDone;
  }

 protected:
  ZORDMatrix(long rows, long cols) : rows_(rows), cols_(cols) {}

  // These two address values_ directly and may be called only once it has its dense size, which
  // changeState and copyFrom give it.
  virtual void setElementBig(long i, long j, T v) = 0;
  virtual const T& getElementBig(long i, long j) const = 0;
  // The number of stored values at which cells are given up for dense storage; reaching it is
  // enough.
  virtual long calcThreshold() const = 0;

  long rows_;
  long cols_;
  T diagDefault_{};
  T offDiagDefault_{};
  ZORMATTYPE kind_ = ZORMATTYPE::kDefaults;
  bool symmetric_ = false;
  std::vector<T> values_;
  std::vector<Cell> cells_;

  const T& defaultOf(long i, long j) const {
    // Only a square matrix has a diagonal with a default of its own; in any other, (k, k) uses the
    // off-diagonal one.
    return i == j && rows_ == cols_ ? diagDefault_ : offDiagDefault_;
  }

 private:
  void exchange(long& i, long& j) const {
    // Maps both halves of a symmetric matrix to the lower triangle, so that row >= col from here
    // on.
    if (symmetric_ && i < j) std::swap(i, j);
  }
  // Takes the value by copy because changeState replaces values_, which a reference handed to
  // setElement might point into.
  void goFull(long i, long j, T v) {
    changeState(symmetric_ ? ZORMATTYPE::kPacked : ZORMATTYPE::kFull);
    setElementBig(i, j, v);
  }
  void setSparseKind(long i, long j, T v, bool diagonal) {
    // With an explicit diagonal the value goes into values_, even if it equals the default. In
    // kSparse a diagonal element is treated like any other cell below.
    if (kind_ == ZORMATTYPE::kDiagonalSparse && diagonal) {
      values_[i] = v;
      return;
    }
    const bool isDefault = v == defaultOf(i, j);
    if (const long k = findIndexSparse(i, j); k >= 0) {
      if (!isDefault) {
        cells_[k].value = v;
        return;
      }
      // An element set back to its default needs no cell. When the last one goes, the matrix
      // returns to the simpler kind, so that it is stored and written without cells.
      removeElementSparse(k);
      if (cells_.empty()) {
        changeState(kind_ == ZORMATTYPE::kDiagonalSparse ? ZORMATTYPE::kDiagonal
                                                         : ZORMATTYPE::kDefaults);
      }
      return;
    }
    if (isDefault) return;
    const long stored = cellCount() + (kind_ == ZORMATTYPE::kDiagonalSparse ? rows_ : 0);
    // Symmetric size 9 has threshold 9 * 10 / 6 = 15. Without an explicit diagonal 14 cells fit
    // and the 15th value packs the matrix; with one, its 9 values count too, so 5 cells fit and
    // the sixth packs it.
    if (stored + 1 >= calcThreshold()) {
      goFull(i, j, v);
    } else {
      setElementSparse(i, j, v);
    }
  }
};

// Symmetric and square; untouched, it is the identity.
template <typename T>
class ZORDSymmMatrix : public ZORDMatrix<T> {
 public:
  explicit ZORDSymmMatrix(long n) : ZORDMatrix<T>(n, n) {
    this->symmetric_ = true;
    this->diagDefault_ = T(1);
    this->offDiagDefault_ = T(0);
  }
  // Delegating first sets the size and the symmetric flag, which copyFrom does not copy. It also
  // means that the object is already a ZORDSymmMatrix when copyFrom calls the virtual
  // setElementBig.
  ZORDSymmMatrix(const ZORDSymmMatrix& other) : ZORDSymmMatrix(other.rows()) {
    this->copyFrom(other);
  }

  // Value j goes to (row, j), as given: row and column are not exchanged, so of a symmetric matrix
  // held in cells only the columns up to the row are read back. Cells are kept while they are fewer
  // than the threshold; the value that reaches it moves the matrix to packed storage, which the
  // rest of the row is written into. Full storage is left as it is.
  void setSymm(long row, const ZORArray<T>& values) {
    using Kind = ZORMATTYPE;
    if (this->kind_ == Kind::kFull) return;
    // The loop below needs a kind that can hold cells, so the simple kinds move up first. If no
    // cell remains after the loop, the last lines take the matrix back.
    if (this->kind_ == Kind::kDefaults) this->changeState(Kind::kSparse);
    if (this->kind_ == Kind::kDiagonal) this->changeState(Kind::kDiagonalSparse);
    for (long j = 0; j < values.numberOfElements(); ++j) {
      const T v = values.get(j);
      if (this->kind_ == Kind::kPacked) {
        setElementBig(row, j, v);
      } else if (this->kind_ == Kind::kDiagonalSparse && row == j) {
        this->values_[row] = v;
      } else if (const long k = this->findIndexSparse(row, j); k >= 0) {
        // A value equal to the default removes its cell, as in setSparseKind; the kind is put
        // right only after the whole row.
        if (v == this->defaultOf(row, j)) {
          this->removeElementSparse(k);
        } else {
          this->cells_[k].value = v;
        }
      } else if (v != this->defaultOf(row, j)) {
        const long stored =
            this->cellCount() + (this->kind_ == Kind::kDiagonalSparse ? this->rows_ : 0);
        if (stored + 1 >= calcThreshold()) {
          // The cells collected so far are carried over, and from the next value on the first
          // branch is taken.
          this->changeState(Kind::kPacked);
          setElementBig(row, j, v);
        } else {
          this->setElementSparse(row, j, v);
        }
      }
    }
    if (this->cells_.empty() && this->kind_ == Kind::kDiagonalSparse) {
      this->changeState(Kind::kDiagonal);
    }
    if (this->cells_.empty() && this->kind_ == Kind::kSparse) this->changeState(Kind::kDefaults);
  }

 protected:
  void setElementBig(long i, long j, T v) override { this->values_[packed(i, j)] = v; }
  const T& getElementBig(long i, long j) const override { return this->values_[packed(i, j)]; }
  // A third of the packed size.
  long calcThreshold() const override { return this->rows_ * (this->cols_ + 1) / 6; }

 private:
  // Rows of the lower triangle lie one after another. (4, 1) is at 4 * 5 / 2 + 1 = 11, and so is
  // (1, 4), so callers need not order the indices.
  static long packed(long i, long j) {
    const long high = std::max(i, j);
    return high * (high + 1) / 2 + std::min(i, j);
  }
};

}  // namespace zor
