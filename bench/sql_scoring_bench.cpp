// The whole way of a row through SQLite, from its columns through the record, the apply function
// and the accessor, against the same linear model written out as a plain SQL expression.
//
// Each benchmark scores all rows of one table in one statement. At the end the times are printed
// as ratios to the plain expression, measured in the same run.
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 200'000;
constexpr int kColumns = 10;
constexpr int kTreeDepth = 12;

std::string column(int i) { return "c" + std::to_string(i); }

class Database {
 public:
  Database() {
    check(sqlite3_open(":memory:", &db_));
    sqlite3_enable_load_extension(db_, 1);
    char* error = nullptr;
    if (sqlite3_load_extension(db_, ZOR_EXTENSION, nullptr, &error) != SQLITE_OK) {
      throw std::runtime_error(error != nullptr ? error : "the extension does not load");
    }
    fillTable();
  }
  ~Database() { sqlite3_close(db_); }

  void execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string text = error != nullptr ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(text + " in " + sql.substr(0, 200));
    }
  }

  // The value of a query of one row and one column.
  double value(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr));
    const int step = sqlite3_step(statement);
    const double result = sqlite3_column_double(statement, 0);
    const std::string error = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    if (step != SQLITE_ROW) throw std::runtime_error(error + " in " + sql.substr(0, 200));
    return result;
  }

  void insertModel(const std::string& name, const std::string& import, const std::string& text) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db_, ("INSERT INTO models VALUES (?, " + import + "(?))").c_str(), -1,
                             &statement, nullptr));
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, text.c_str(), -1, SQLITE_TRANSIENT);
    const int step = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  }

 private:
  void check(int code) {
    if (code != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }

  void fillTable() {
    std::string columns;
    for (int i = 0; i < kColumns; ++i) columns += (i > 0 ? ", " : "") + column(i) + " REAL";
    execute("CREATE TABLE t(" + columns + "); CREATE TABLE models(name TEXT, image BLOB)");
    std::string placeholders;
    for (int i = 0; i < kColumns; ++i) placeholders += i > 0 ? ", ?" : "?";
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db_, ("INSERT INTO t VALUES (" + placeholders + ")").c_str(), -1,
                             &insert, nullptr));
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> uniform(0.0, 100.0);
    execute("BEGIN");
    for (int row = 0; row < kRows; ++row) {
      for (int i = 0; i < kColumns; ++i) sqlite3_bind_double(insert, i + 1, uniform(random));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    execute("COMMIT");
    sqlite3_finalize(insert);
  }

  sqlite3* db_ = nullptr;
};

double coefficient(int i) { return 0.1 * (i + 1); }

std::string dataDictionary(const std::string& target, const std::string& targetType) {
  std::string text = "<DataDictionary>";
  for (int i = 0; i < kColumns; ++i) {
    text += "<DataField name=\"" + column(i) + "\" optype=\"continuous\"/>";
  }
  return text + "<DataField name=\"" + target + "\" optype=\"" + targetType +
         "\"/></DataDictionary>";
}

std::string linearModel() {
  std::string text = "<PMML version=\"1.1\"><Header copyright=\"bench\"/>" +
                     dataDictionary("y", "continuous") +
                     "<RegressionModel modelName=\"linear\" modelType=\"linearRegression\" "
                     "targetVariableName=\"y\">"
                     "<RegressionTable intercept=\"1.5\">";
  for (int i = 0; i < kColumns; ++i) {
    text += "<NumericPredictor name=\"" + column(i) + "\" exponent=\"1\" coefficient=\"" +
            std::to_string(coefficient(i)) + "\" mean=\"50\"/>";
  }
  return text + "</RegressionTable></RegressionModel></PMML>";
}

// A full binary tree: each level splits a column in the middle of its range.
void treeNodes(std::string& text, int depth, const std::string& predicate) {
  text += "<Node score=\"" + std::string(depth % 2 == 0 ? "a" : "b") + "\">" + predicate;
  text += "<ScoreDistribution value=\"a\" recordCount=\"" + std::to_string(1 + depth) +
          "\"/><ScoreDistribution value=\"b\" recordCount=\"" + std::to_string(kTreeDepth - depth) +
          "\"/>";
  if (depth < kTreeDepth) {
    const std::string split = column(depth % kColumns);
    treeNodes(text, depth + 1,
              "<Predicate field=\"" + split + "\" operator=\"lessThan\" value=\"50\"/>");
    treeNodes(text, depth + 1, "<True/>");
  }
  text += "</Node>";
}

std::string treeModel(const std::string& application) {
  std::string text = "<PMML version=\"1.1\"><Header copyright=\"bench\"><Application name=\"" +
                     application + "\"/></Header>" + dataDictionary("class", "categorical") +
                     "<TreeModel modelName=\"deep\"><MiningSchema>";
  for (int i = 0; i < kColumns; ++i) text += "<MiningField name=\"" + column(i) + "\"/>";
  text += "<MiningField name=\"class\" usageType=\"predicted\"/></MiningSchema>";
  treeNodes(text, 0, "<True/>");
  return text + "</TreeModel></PMML>";
}

std::string record() {
  std::string text;
  for (int i = 0; i < kColumns; ++i) {
    text +=
        (i > 0 ? " || " : "") + std::string("DM_applData('") + column(i) + "', " + column(i) + ")";
  }
  return text;
}

Database& database() {
  static Database db = [] {
    Database made;
    made.insertModel("linear", "impRegressModel", linearModel());
    made.insertModel("tree", "impClassifModel", treeModel("Tarn Quillon Scoring"));
    made.insertModel("foreign tree", "impClassifModel", treeModel("another producer"));
    return made;
  }();
  return db;
}

std::map<std::string, double>& secondsPerRow() {
  static std::map<std::string, double> seconds;
  return seconds;
}

void scoreAll(benchmark::State& state, const std::string& name, const std::string& query) {
  Database& db = database();
  for (auto _ : state) benchmark::DoNotOptimize(db.value(query));
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["rows"] = kRows;
  (void)name;
}

std::string plainExpression() {
  std::string text = "1.5";
  for (int i = 0; i < kColumns; ++i)
    text += " + " + std::to_string(coefficient(i)) + " * " + column(i);
  return text;
}

std::string applied(const std::string& model, const std::string& apply,
                    const std::string& accessor) {
  // Through orx_lob, so that SQLite does not copy the model on every row.
  return "SELECT sum(" + accessor + "(" + apply + "(orx_lob('models', 'image', m.rowid), " +
         record() + "))) FROM t, models AS m WHERE m.name = '" + model + "'";
}

const std::map<std::string, std::string>& queries() {
  static const std::map<std::string, std::string> kQueries = {
      {"plain SQL expression", "SELECT sum(" + plainExpression() + ") FROM t"},
      {"records only", "SELECT sum(length(" + record() + ")) FROM t"},
      {"linear regression", applied("linear", "applyRegressMdl", "getPredValue")},
      {"tree of depth 12", applied("tree", "applyClassifMdl", "getClassifConf")},
      {"another producer's tree of depth 12",
       applied("foreign tree", "applyClassifMdl", "getClassifConf")},
  };
  return kQueries;
}

// Keeps each benchmark's time per row, to print the ratios when all have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      secondsPerRow()[run.run_name.function_name] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) / kRows;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const auto& [name, query] : queries()) {
    benchmark::RegisterBenchmark(name.c_str(), [name = name, query = query](benchmark::State& s) {
      scoreAll(s, name, query);
    })->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double unit = secondsPerRow()["plain SQL expression"];
  std::printf("\nPer row, in units of the plain SQL expression (%.3f us a row):\n", unit * 1e6);
  for (const auto& [name, seconds] : secondsPerRow()) {
    std::printf("  %-40s %6.2f\n", name.c_str(), seconds / unit);
  }
  benchmark::Shutdown();
  return 0;
}
