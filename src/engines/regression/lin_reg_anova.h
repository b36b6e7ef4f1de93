// The analysis-of-variance table of a regression: rows regression, residual and total, with
// degrees of freedom, sums of squares, mean squares, F value and F probability where they apply.
//
// It only holds what the regression computation worked out, and is written and read as the markup
// element X-anovaTable. A value; used by one thread at a time.
#pragma once

#include <array>

#include "anacore/messages/return_code.h"
#include "anacore/xml/dom_node.h"
#include "anacore/xml/markup_writer.h"

namespace zor {

class ZORStatLinRegANOVA {
 public:
  void setRegression(double dOF, double sumOfSquares, double meanSquares, double fValue,
                     double fProbability) {
    cells_[kRegression] = {dOF, sumOfSquares, meanSquares, fValue, fProbability};
  }
  void getRegression(double& dOF, double& sumOfSquares, double& meanSquares, double& fValue,
                     double& fProbability) const {
    const Row& row = cells_[kRegression];
    dOF = row[0], sumOfSquares = row[1], meanSquares = row[2], fValue = row[3];
    fProbability = row[4];
  }
  void setResidual(double dOF, double sumOfSquares, double meanSquares) {
    cells_[kResidual] = {dOF, sumOfSquares, meanSquares, 0.0, 0.0};
  }
  void getResidual(double& dOF, double& sumOfSquares, double& meanSquares) const {
    const Row& row = cells_[kResidual];
    dOF = row[0], sumOfSquares = row[1], meanSquares = row[2];
  }
  void setTotal(double dOF, double sumOfSquares) {
    cells_[kTotal] = {dOF, sumOfSquares, 0.0, 0.0, 0.0};
  }
  void getTotal(double& dOF, double& sumOfSquares) const {
    dOF = cells_[kTotal][0], sumOfSquares = cells_[kTotal][1];
  }

  void printXML(ZORUXMLostream& xml) const;
  // Reads the X-anovaTable child of `parent`: kDone, or kError with its message raised.
  ReturnCode loadXML(const DOM_Node& parent);

 private:
  using Row = std::array<double, 5>;
  enum { kRegression, kResidual, kTotal };

  std::array<Row, 3> cells_{};
};

}  // namespace zor
