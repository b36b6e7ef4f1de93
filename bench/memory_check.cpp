/*
 * Samples resident memory while each scoring runs, first inside one long statement and then across
 * many short ones. The long statement carries an SQL function that counts its calls and stores a
 * sample at each mark; the short ones are sampled from the loop that runs them. All scorings share
 * one database and one probe state, which is reset before each long statement.
 */
#include "memory_check.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "database.h"
#include "models.h"
#include "scoring.h"

namespace bench {
namespace {

// Must equal kRows times the 50 rows of table fifty: 200,000 * 50 = 10,000,000. With fewer joined
// rows the second mark is never reached and the check reports a failure.
constexpr long kLongRows = 10'000'000;
constexpr long kWarmRows = kRows;
constexpr int kStatements = 10'000;
constexpr int kWarmStatements = 100;
constexpr int kFewRows = 5;
// Opening a tree of depth 12 takes a tenth of a second, too long for ten thousand statements: the
// statements open trees of depth 6 in their place.
constexpr long kStatementTreeNodes = 127;

// The second field of statm is the resident size in pages: 25,600 pages of 4,096 bytes give 100
// MiB. The first field is read just to get past it.
double residentMiB() {
  long pages = 0;
  long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// rss_probe(x) returns x, and keeps the resident set size when the row count of its statement
// reaches one of the marks.
struct Probe {
  std::vector<long> marks;
  std::vector<double> resident;
  long calls = 0;
};

void probe(sqlite3_context* context, int, sqlite3_value** argv) {
  auto* state = static_cast<Probe*>(sqlite3_user_data(context));
  ++state->calls;
  for (const long mark : state->marks) {
    if (state->calls == mark) state->resident.push_back(residentMiB());
  }
  // The argument passes through unchanged, so the sum is what it would be without the probe.
  sqlite3_result_value(context, argv[0]);
}

// The statement `scoring` over the table a fifty times over, with the probe around each result.
std::string longStatement(const Scoring& scoring) {
  std::string sql = scoring.query("t, fifty");
  const std::string sum = "SELECT sum(";
  // Turns "SELECT sum(x) FROM t, fifty" into "SELECT sum(rss_probe(x)) FROM t, fifty". Both
  // replacements rely on the exact opening and on ") FROM " in the text that Scoring::query
  // returns.
  sql.replace(0, sum.size(), "SELECT sum(rss_probe(");
  sql.replace(sql.find(") FROM "), 7, ")) FROM ");
  return sql;
}

void runStatement(Database& db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
  }
  sqlite3_finalize(statement);
}

}  // namespace

int checkMemory() {
  Database db;
  addModels(db);
  db.insertModel("small tree", "impClassifModel", treeModel(kStatementTreeNodes));
  db.insertModel("small foreign tree", "impClassifModel",
                 treeModel(kStatementTreeNodes, "another producer"));
  db.execute(
      "CREATE TABLE fifty(n); WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k "
      "WHERE n < 50) INSERT INTO fifty SELECT n FROM k; "
      "CREATE TABLE few AS SELECT * FROM t LIMIT " +
      std::to_string(kFewRows));
  Probe state;
  sqlite3_create_function(db.handle(), "rss_probe", 1, SQLITE_UTF8, &state, probe, nullptr,
                          nullptr);
  std::printf(
      "Resident set size in MiB (%ld rows in one statement; %d statements of %d rows, trees of "
      "depth 6 in them)\n",
      kLongRows, kStatements, kFewRows);
  std::printf("  %-38s %9s %9s %7s   %9s %9s %7s\n", "", "row 200k", "row 10M", "growth",
              "stmt 100", "stmt 10k", "growth");
  for (const Scoring& scoring : scorings()) {
    const auto start = std::chrono::steady_clock::now();
    // Assigned in place, because the SQL function was registered with the address of this object.
    state = Probe{{kWarmRows, kLongRows}, {}, 0};
    runStatement(db, longStatement(scoring));
    if (state.resident.size() != 2) {
      std::printf("  %-38s the long statement failed: %s\n", scoring.name.c_str(),
                  sqlite3_errmsg(db.handle()));
      return 1;
    }
    Scoring small = scoring;
    // Matches both "tree" and "foreign tree", whose small versions were inserted above under the
    // same names with this prefix.
    if (small.model.ends_with("tree")) small.model = "small " + small.model;
    const std::string few = small.query("few");
    double warm = 0;
    for (int i = 1; i <= kStatements; ++i) {
      runStatement(db, few);
      if (i == kWarmStatements) warm = residentMiB();
    }
    const double last = residentMiB();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("  %-38s %9.1f %9.1f %+7.2f   %9.1f %9.1f %+7.2f   (%.0f s)\n",
                scoring.name.c_str(), state.resident[0], state.resident[1],
                state.resident[1] - state.resident[0], warm, last, last - warm, seconds);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace bench
