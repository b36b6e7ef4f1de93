// The computation of a linear or polynomial regression with stepwise term selection.
//
// A run feeds it one row of doubles per record: column 0 is the target, columns 1 to n-1 the
// terms (powers of the numeric inputs, then the indicator columns of the categorical ones, in the
// layout that the term table writer reads back). It accumulates sums and cross products, imputes a
// missing value (DBL_MAX) with the running mean of its column, turns the sums into correlations,
// and marks the columns that cannot take part in a model: constant ones, indicators of a single
// row, and one of each pair correlated beyond 0.998.
//
// Terms enter and leave the model by the SWEEP operator on the correlation matrix: after the terms
// of a model are swept in, R[0][0] is 1 - R squared, R[i][0] the standardized coefficient of term
// i and R[i][i] the diagonal of the inverse correlation matrix of the swept terms. The indicator
// columns of one categorical input form a group, which enters and leaves as a whole and leaves one
// member out as the reference category. Four methods choose the terms: forward by R squared or by
// adjusted R squared (each followed by backward elimination), stepwise by entry and removal
// significance, or all usable terms.
//
// The sums are kept around the first row when the model has a constant, so that large offsets do
// not cancel the variation. A caller may give each column in units of a power of two of its own
// (setColumnScale): scaled to about 1, no sum, product or figure of the computation leaves the
// range of a double whatever the magnitude of the data, and since a power of two scales without
// rounding, the figures are those of the unscaled data wherever those are in range. The results
// (getEquation, getAnova, getMeans) are in the units of the data. Memory is O(n^2), whatever the
// number of rows. One thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "anacore/messages/return_code.h"
#include "engines/regression/regression_records.h"

namespace zor {

enum class ZORRegressionMethod : int {
  kRSquared = 1,
  kAdjustedRSquared = 2,
  kStepwise = 3,
  kFull = 4,
};

class ZORSPRegression {
 public:
  using Flags = std::vector<int>;
  using Matrix = std::vector<std::vector<double>>;

  ZORSPRegression() = default;
  ZORSPRegression(const ZORSPRegression&) = delete;
  ZORSPRegression& operator=(const ZORSPRegression&) = delete;

  // Accumulation and correlation. 7219 when memory runs out.
  ReturnCode createCorrelation(long n);
  // Rows added afterwards give column i in units of 2 to the power `exponent` (0 at creation).
  void setColumnScale(long i, int exponent) { scale_[ux(i)] = exponent; }
  int getColumnScale(long i) const { return scale_[ux(i)]; }
  // Missing entries (DBL_MAX) of the caller's row are overwritten with the imputed values.
  void addToCorrelation(double* row);
  ReturnCode calculateCorrelation(long withConstant, long degree);

  // Term groups: columns from to to-1.
  void setGroup(long from, long to);
  long isGroupMember(long i, long& from, long& to) const;
  double getGroupSignificance(long i) const;

  // Activation; active and valid are normally the object's own flags.
  long isActiveVariable(long i, const Flags& active, long& next) const;
  long activateVariable(long i, Flags& active, const Flags& valid);
  long activateVariable(long i, Flags& active, const Flags& valid, long& next);
  long activateVariableGroup(long from, long to, Flags& active, const Flags& valid);
  void deactivateVariable(long i, Flags& active, const Flags& valid);
  void deactivateVariableGroup(long from, long to, Flags& active, const Flags& valid);
  void saveCorMatrix() { savedCor_ = cor_; }
  void restoreCorMatrix() { cor_ = savedCor_; }
  // The SWEEP operator on pivot k.
  void partial(long k);

  // Statistics of the current model.
  ReturnCode calcAnova(const Flags& active);

  // Selection.
  ReturnCode calculateRegression(int method, double enterLevel, double removeLevel);
  void calculateGroupMembers(Flags& active, const Flags& valid);
  ReturnCode rSquaredRegression(int useSquaredCor, Flags& active, const Flags& valid);
  ReturnCode stepWiseRegression(double enterLevel, double removeLevel, Flags& active,
                                const Flags& valid);
  ReturnCode fullRegression(Flags& active, const Flags& valid);
  ReturnCode getMostImportantVariable(Flags& active, const Flags& valid, long& index, double& sig);
  // The same, with the second best candidate too.
  ReturnCode getMostImportantVariable(Flags& active, const Flags& valid, long& index, double& sig,
                                      long& index2, double& sig2);
  void getSortedMostImportantVariables(long from, long to, Flags& active, const Flags& valid,
                                       std::vector<double>& sig, std::vector<double>& squaredCor,
                                       std::vector<int>& index);
  void getLeastImportantVariable(const Flags& active, long& index, double& sig) const;

  // Results, in the units of the data.
  Flags getActiveVariables() const { return active_; }
  const Flags& activeVariables() const { return active_; }
  const Flags& validVariables() const { return valid_; }
  const Flags& groupUsed() const { return groupUsed_; }
  double getCoefficient(long i) const { return realEquation_.coefficient[i]; }
  const std::vector<double>& getMeans() const { return realMeans_; }
  const ZORLIEquation* getEquation() const { return &realEquation_; }
  const ZORLIAnova& getAnova() const { return realAnova_; }
  // The value of the model for a row in the units of the rows added; nothing when a term of the
  // model is missing (DBL_MAX) in it.
  std::optional<double> predict(std::span<const double> row) const;
  // The sum of the magnitudes of the model's terms for such a row, the constant's included: what
  // the rounding of its value is in proportion to.
  double termMagnitude(std::span<const double> row) const;
  // The sums tell the unexplained share of a model only to some units of the last place of 1, and
  // take one below that for none. A share that the rows measure takes its place, and the
  // statistics of the model are computed again with it.
  ReturnCode takeUnexplainedShare(double share);
  // A figure of the model that the units of the data put beyond the range of a double (beyond
  // DBL_MAX, or for one whose digits count below DBL_MIN): its column, 0 for the figures of the
  // target (sums of squares, standard error, constant), and the power of ten it would have.
  struct FigureOutOfRange {
    long column = 0;
    double decimalExponent = 0.0;
  };
  std::optional<FigureOutOfRange> figureOutOfRange() const;
  long getNumberOfColumns() const { return n_; }
  long getNumberOfRecords() const { return records_; }
  long getPolynomDegree() const { return degree_; }
  double correlation(long i, long j) const { return cor_[ux(i)][ux(j)]; }

  void checkValidVariables(const Flags& active, const Flags& valid) const;
  // Trace lines only: a vector on one line, a matrix a line a row, the significance of each
  // active term.
  static void traceVector(const char* name, int n, const double* v);
  static void traceMatrix(const char* name, int rows, int cols, const Matrix& m);
  void traceSig(const Flags& active) const;

 private:
  // The steps of calculateCorrelation.
  void invalidateUnusableTerms();
  void computeCovariances(double minimum);
  void computeCorrelations();
  static std::size_t ux(long i) { return static_cast<std::size_t>(i); }
  double imputed(long i) const;
  bool isSameTerm(long a, long b) const;
  template <typename Take>
  void tryCandidates(Flags& active, const Flags& valid, Take take);
  bool isUsedGroupMember(long c, const Flags& active) const {
    return groupUsed_[ux(c)] != 0 && active[ux(c)] != 0;
  }
  ReturnCode failAnova(const char* why);
  ReturnCode anovaFailure();
  // The ANOVA of a trial, whose failure only means that the candidate is not taken: no message.
  ReturnCode trialAnova(const Flags& active) {
    quiet_ = true;
    const ReturnCode code = calcAnova(active);
    quiet_ = false;
    return code;
  }
  void clearAnova();
  ReturnCode allocate(long n);
  // The spread of term i is lost in the rounding of its values.
  bool variesByRoundingOnly(long i) const;
  ReturnCode anovaOfStoredUnits(const Flags& active);
  double measuredShare_ = 0.0;
  // Fills the results in the units of the data from the figures of the computation.
  void publishFigures();

  // The figures in the units of the rows; below, the same in the units of the data.
  std::unique_ptr<ZORLIEquation> equation_;
  ZORLIAnova anova_;
  ZORLIEquation realEquation_{0};
  ZORLIAnova realAnova_;
  std::vector<double> realMeans_;
  std::vector<int> scale_;
  long n_ = 0;
  long records_ = 0;
  long degree_ = 1;
  long withConstant_ = 1;
  bool started_ = false;
  bool quiet_ = false;
  Matrix savedCor_, cor_, cov_, count_;
  std::vector<double> means_, variances_, shift_;
  Flags groupMember_, groupUsed_, groupFrom_, groupTo_, active_, valid_;
};

}  // namespace zor
