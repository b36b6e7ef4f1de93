/*
 * Saves a linear regression result as keyed entries in a statistics file and loads it again.
 * ZORStatisticsResult keeps the file name and handles opening, closing, the type entry and error
 * reports; ZORStatLinearRegressionResult writes and reads the entries that follow. The type entry
 * has to come first, since a file is recognised by its first non-blank line alone. While loading,
 * loadData puts each entry into a member or into TermArrays, and the term table is built once the
 * end entry or the end of the file is reached. Both directions share the key constants and the
 * order of the matrix columns.
 */
#include "engines/regression/legacy/statistics_result.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/files.h"

namespace zor {
namespace {

// A real truncated to a whole number. A file may hold any real there: one beyond the range of a
// long gives the nearest end of it, and what is no number gives 0.
long truncatedToLong(double value) {
  constexpr double kBeyond = 0x1p63;  // The least power of two above every long.
  if (std::isnan(value)) return 0;
  // Converting a real outside the range of a long is undefined, so the limits are tested before
  // the cast. 2^63 itself no longer fits, hence ">=", while -2^63 is a valid long, hence "<"
  // below. A value of -2.7 gives -2.
  if (value >= kBeyond) return std::numeric_limits<long>::max();
  if (value < -kBeyond) return std::numeric_limits<long>::min();
  return static_cast<long>(std::trunc(value));
}

// The keys and type texts are compared exactly when a file is read, so changing one makes files
// written earlier unreadable in that part.
constexpr std::string_view kTypeKey = "STAT Statistic result";
constexpr std::string_view kEndKey = "End of linear regression result";

// The index is the numeric value of ZOR_StatResultType, which is cast in both directions, so the
// order must follow the enumeration. Index 0 stands for no known type.
constexpr std::string_view kTypeTexts[] = {
    "",
    "STAT Correlation matrices result",
    "STAT Cross correlation result",
    "STAT Univariate curve result",
    "STAT Principal component analysis result",
    "STAT Factor analysis result",
    "STAT Linear regression result",
};

namespace key {
constexpr std::string_view kDependent = "LINR dependent variable name";
constexpr std::string_view kRSquared = "LINR r squared";
constexpr std::string_view kStandardError = "LINR standard error";
constexpr std::string_view kDurbinWatson = "LINR regression durbin-watson probability";
constexpr std::string_view kConfidence = "LINR confidence level";
constexpr std::string_view kThroughOrigin = "LINR through origin";
// The names set the number of terms; the matrix rows, means, fields, members, types and exponents
// are matched to them by position.
constexpr std::string_view kNames = "LINR matrix names";
constexpr std::string_view kMatrix = "LINR matrix";
constexpr std::string_view kConstant = "LINR regression constant";
constexpr std::string_view kMeans = "LINR regression variable means";
constexpr std::string_view kFields = "LINR field name of variable";
constexpr std::string_view kMembers = "LINR member name of variable";
constexpr std::string_view kTypes = "LINR type of variable";
constexpr std::string_view kExponents = "LINR exponent of variable";
constexpr std::string_view kAnova = "LINR ANOVA";
constexpr std::string_view kFitting = "LINR model fitting";
}  // namespace key

// An index outside the vector gives 0, 0.0 or an empty text, so an entry that is missing or too
// short in a file needs no special handling.
template <typename T>
T at(const std::vector<T>& values, long i) {
  return i >= 0 && i < std::ssize(values) ? values[static_cast<std::size_t>(i)] : T();
}

}  // namespace

// A constructor can't return a code, so the outcome goes into status.
ZORStatisticsResult::ZORStatisticsResult(ReturnCode& status, const std::string& fileName) {
  status = updateResultFile(fileName);
}

ReturnCode ZORStatisticsResult::updateResultFile(const std::string& fileName) {
  // An empty name is refused before the assignment, so the previous file name stays in use.
  if (fileName.empty()) return fileError(msg::kNoFileName);
  fileName_ = fileName;
  return kDone;
}

// Consumes the type entry and leaves the file just behind it, which is where load carries on. It
// must therefore be called right after opening.
ZOR_StatResultType ZORStatisticsResult::getResultType(ZORCfInFile& file) {
  std::string name;
  if (!file.readNextToken(name) || name != kTypeKey) return ZOR_StatResultType::kNone;
  std::string text;
  file.readTokenValue(text);
  // The search starts at 1 so that an empty text, which also results from a wrong type word, does
  // not match the first element.
  for (int type = 1; type < std::ssize(kTypeTexts); ++type) {
    if (text == kTypeTexts[type]) return static_cast<ZOR_StatResultType>(type);
  }
  return ZOR_StatResultType::kNone;
}

ZOR_StatResultType ZORStatisticsResult::getResultType(const std::string& path) {
  ZORCfInFile file;
  // The stream is local, so its destructor closes the file on every way out.
  if (file.open(path) != kDone) return ZOR_StatResultType::kNone;
  return getResultType(file);
}

ReturnCode ZORStatisticsResult::setResultType(ZORCfOutFile& file, ZOR_StatResultType type) const {
  const auto index = static_cast<int>(type);
  // A type outside 1 to 6 is written as an empty text, which reads back as kNone.
  file.writeToken(kTypeKey, index >= 1 && index <= 6 ? kTypeTexts[index] : std::string_view());
  if (!file.fail()) return kDone;
  // The file is closed here on failure, so save can return the code directly.
  file.close();
  return fileError(msg::kFileNotWritten, fileName_, systemReason());
}

ReturnCode ZORStatisticsResult::open(ZORCfOutFile& file) const {
  return file.open(fileName_) == kDone ? kDone
                                       : fileError(msg::kFileNotWritten, fileName_, systemReason());
}

ReturnCode ZORStatisticsResult::close(ZORCfOutFile& file) const {
  const bool failed = file.fail();
  file.close();
  return failed ? fileError(msg::kFileNotWritten, fileName_, systemReason()) : kDone;
}

ReturnCode ZORStatisticsResult::open(ZORCfInFile& file) const {
  return file.open(fileName_) == kDone ? kDone : fileError(msg::kBadResultFile, fileName_);
}

ReturnCode ZORStatisticsResult::close(ZORCfInFile& file) const {
  const bool failed = file.fail();
  file.close();
  return failed ? fileError(msg::kBadResultFile, fileName_) : kDone;
}

// The term table's parts, which may come in any order; put together at the end of the file.
struct ZORStatLinearRegressionResult::TermArrays {
  std::vector<std::string> names;
  ZORMatrix0<double> matrix;
  std::vector<double> constant;
  std::vector<double> means;
  // Optional because absence has a meaning of its own: without this entry the table gets no term
  // variables, whereas an empty list still counts as present.
  std::optional<std::vector<std::string>> fields;
  std::vector<std::string> members;
  std::vector<long> types;
  std::vector<long> exponents;

  ZORStatLinRegTable table() const {
    ZORStatLinRegTable table;
    // The number of names decides the size of the table. Surplus rows or values in the other parts
    // are ignored, and missing ones become zeros or empty texts.
    const long n = std::ssize(names);
    table.setSize(n);
    for (long i = 0; i < n; ++i) {
      table.setIndependentVariableName(i, names[static_cast<std::size_t>(i)]);
      // Both bounds are needed because the values lie row by row in one vector. With 2 columns,
      // cell 3 of row 0 would be index 3, which is a valid place but belongs to row 1.
      const auto cell = [&](long c) {
        return i < matrix.rows && c < matrix.columns ? matrix.getValue(i, c) : 0.0;
      };
      table.setRegressionCoefficient(i, cell(0));
      table.setStdError(i, cell(1));
      table.setBetaCoefficient(i, cell(2));
      table.setFValue(i, cell(3));
      table.setFProbability(i, cell(4));
      table.setMean(i, at(means, i));
      if (!fields) continue;
      // Any type other than 1, a missing one included, makes the term numeric.
      if (at(types, i) == 1) {
        table.setCategoricalVariable(i, at(*fields, i), at(members, i));
      } else {
        table.setNumericVariable(i, at(*fields, i), at(exponents, i));
      }
    }
    // The loop has set no variables in this case, and the table is told so explicitly; save then
    // leaves out the four entries about them.
    if (!fields) table.clearTermVariables();
    table.setConstant(at(constant, 0), at(constant, 1));
    return table;
  }
};

// Handles one entry whose name has just been read. Names that match no key are passed over, and
// any value lines of theirs come back as names in later calls. anova_ and fitting_ must exist
// already, as they are filled in place.
void ZORStatLinearRegressionResult::loadData(ZORCfInFile& file, const std::string& name,
                                             TermArrays& terms) {
  if (name == key::kDependent) {
    file.readTokenValue(dependentName_);
  } else if (name == key::kRSquared) {
    file.readTokenValue(rSquared_);
  } else if (name == key::kStandardError) {
    file.readTokenValue(standardError_);
  } else if (name == key::kDurbinWatson) {
    std::vector<double> pair;
    file.readTokenValue(pair);
    // The entry is an array of two reals, the lag and then the probability. A shorter array leaves
    // zeros, but the value counts as present.
    durbinWatson_ = {at(pair, 0), at(pair, 1)};
  } else if (name == key::kConfidence) {
    file.readTokenValue(confidenceLevel_);
  } else if (name == key::kThroughOrigin) {
    long flag = 0;
    file.readTokenValue(flag);
    throughOrigin_ = static_cast<int>(flag);
  } else if (name == key::kNames) {
    file.readTokenValue(terms.names);
  } else if (name == key::kMatrix) {
    file.readTokenValue(terms.matrix);
  } else if (name == key::kConstant) {
    file.readTokenValue(terms.constant);
  } else if (name == key::kMeans) {
    file.readTokenValue(terms.means);
  } else if (name == key::kFields) {
    // emplace puts in an empty vector and returns a reference to it, so the mere presence of the
    // key marks the fields as given, even if no values can be read.
    file.readTokenValue(terms.fields.emplace());
  } else if (name == key::kMembers) {
    file.readTokenValue(terms.members);
  } else if (name == key::kTypes) {
    file.readTokenValue(terms.types);
  } else if (name == key::kExponents) {
    file.readTokenValue(terms.exponents);
  } else if (name == key::kAnova) {
    ZORMatrix0<double> m;
    file.readTokenValue(m);
    const auto cell = [&](long r, long c) {
      return r < m.rows && c < m.columns ? m.getValue(r, c) : 0.0;
    };
    // The rows are regression, residual and total, with 5, 3 and 2 cells in use. The remaining
    // cells of the shorter rows are not read.
    anova_->setRegression(cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4));
    anova_->setResidual(cell(1, 0), cell(1, 1), cell(1, 2));
    anova_->setTotal(cell(2, 0), cell(2, 1));
  } else if (name == key::kFitting) {
    file.readTokenValue(*fitting_);
  }
}

ReturnCode ZORStatLinearRegressionResult::load() {
  ZORDTrace::trace(ZOR_Component::kStatistics, "regression result", "Load: " + getResultFile());
  ZORCfInFile file;
  if (const ReturnCode code = open(file); code != kDone) return code;
  // Nothing in the object has been changed up to here, so a file of another type leaves the
  // current result as it was.
  if (getResultType(file) != ZOR_StatResultType::kLinearRegression) {
    close(file);
    return kError;
  }
  durbinWatson_.reset();
  // Fresh objects are created before the loop because loadData writes through these pointers
  // without testing them.
  anova_ = std::make_unique<ZORStatLinRegANOVA>();
  fitting_ = std::make_unique<ZORStatTable>();
  TermArrays terms;
  std::string name;
  while (file.readNextToken(name) && name != kEndKey) loadData(file, name, terms);
  // The parts are complete only now. A file without names still produces a table, with size 0.
  table_ = std::make_unique<ZORStatLinRegTable>(terms.table());
  // A fitting table without columns is treated as none, and save then writes no entry for it.
  // anova_ stays set even if its entry was missing.
  if (fitting_->getNumberOfColumns() == 0) fitting_.reset();
  ZORDTrace::trace(ZOR_Component::kStatistics, "regression result",
                   "End loading: " + getResultFile());
  // A file that ends before its end line has left the stream failed.
  return close(file);
}

// The lag is kept as a real because it shares an array with the probability. Without a stored pair
// both results are 0.
void ZORStatLinearRegressionResult::getDurbinWatsonProbability(long& lag,
                                                               double& probability) const {
  const std::array<double, 2> pair = durbinWatson_.value_or(std::array<double, 2>{});
  lag = truncatedToLong(pair[0]);
  probability = pair[1];
}

ReturnCode ZORStatLinearRegressionResult::save() const {
  ZORDTrace::trace(ZOR_Component::kStatistics, "regression result", "Save: " + getResultFile());
  ZORCfOutFile file;
  // Opening empties an existing file of this name, so everything to be saved must already be in
  // memory.
  if (const ReturnCode code = open(file); code != kDone) return code;
  // On failure setResultType has already closed the file, so there is no close here.
  if (const ReturnCode code = setResultType(file, ZOR_StatResultType::kLinearRegression);
      code != kDone) {
    return code;
  }
  // A missing pair is written as two zeros. After loading it counts as present, but
  // getDurbinWatsonProbability gives the same answer either way.
  const std::array<double, 2> pair = durbinWatson_.value_or(std::array<double, 2>{});
  file.writeToken(key::kDependent, dependentName_);
  file.writeToken(key::kRSquared, rSquared_);
  file.writeToken(key::kStandardError, standardError_);
  file.writeToken(key::kDurbinWatson, std::vector<double>(pair.begin(), pair.end()));
  file.writeToken(key::kConfidence, confidenceLevel_);
  file.writeToken(key::kThroughOrigin, static_cast<long>(throughOrigin_));
  if (table_) {
    const long n = table_->getSize();
    std::vector<std::string> names, fields, members;
    std::vector<double> means;
    std::vector<long> types, exponents;
    // The five columns must keep the order in which TermArrays::table reads them: coefficient,
    // standard error, beta, F value and F probability.
    ZORMatrix0<double> matrix(n, 5);
    for (long i = 0; i < n; ++i) {
      names.push_back(table_->getIndependentVariableName(i));
      matrix.setValue(i, 0, table_->getRegressionCoefficient(i));
      matrix.setValue(i, 1, table_->getStdError(i));
      matrix.setValue(i, 2, table_->getBetaCoefficient(i));
      matrix.setValue(i, 3, table_->getFValue(i));
      matrix.setValue(i, 4, table_->getFProbability(i));
      means.push_back(table_->getMean(i));
      // Declared inside the loop so that each term starts empty: a categorical term keeps exponent
      // 0, and a numeric one keeps an empty member.
      std::string field, member;
      long exponent = 0;
      if (table_->isCategoricalVariable(i)) {
        table_->getCategoricalVariable(i, field, member);
      } else {
        table_->getNumericVariable(i, field, exponent);
      }
      // Each list gets a value for every term, even where it doesn't apply, because position is
      // the only link between the lists.
      fields.push_back(field);
      members.push_back(member);
      types.push_back(table_->isCategoricalVariable(i) ? 1 : 0);
      exponents.push_back(exponent);
    }
    double constant = 0.0, constantError = 0.0;
    table_->getConstant(constant, constantError);
    file.writeToken(key::kNames, names);
    file.writeToken(key::kMatrix, matrix);
    file.writeToken(key::kConstant, std::vector<double>{constant, constantError});
    file.writeToken(key::kMeans, means);
    if (table_->hasTermVariables()) {
      file.writeToken(key::kFields, fields);
      file.writeToken(key::kMembers, members);
      file.writeToken(key::kTypes, types);
      file.writeToken(key::kExponents, exponents);
    }
  }
  if (anova_) {
    ZORMatrix0<double> m(3, 5);
    // The buffer is reused for all three rows. Each loop copies only as many values as the call
    // before it filled in, so nothing left from an earlier row gets into the matrix, and its
    // unused cells stay 0.
    double v[5] = {};
    anova_->getRegression(v[0], v[1], v[2], v[3], v[4]);
    for (long c = 0; c < 5; ++c) m.setValue(0, c, v[c]);
    anova_->getResidual(v[0], v[1], v[2]);
    for (long c = 0; c < 3; ++c) m.setValue(1, c, v[c]);
    anova_->getTotal(v[0], v[1]);
    for (long c = 0; c < 2; ++c) m.setValue(2, c, v[c]);
    file.writeToken(key::kAnova, m);
  }
  if (fitting_) file.writeToken(key::kFitting, *fitting_);
  // Has to be the last entry, since load stops at this name. Its value 0 is not read. Stopping
  // here also keeps load from reading past the end of the file, which would count as a failure.
  file.writeToken(kEndKey, 0L);
  ZORDTrace::trace(ZOR_Component::kStatistics, "regression result",
                   "End saving: " + getResultFile());
  return close(file);
}

}  // namespace zor
