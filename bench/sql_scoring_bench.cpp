// The whole way of a row through SQLite, from its columns through the record, the apply function
// and the accessor, against the same linear model written out as a plain SQL expression.
//
// Each scoring benchmark scores all rows of one table in one statement. Beside them: a model padded
// to 5 MB against the same unpadded, the opening of trees of 10,000 and 100,000 nodes, and four
// threads with a connection each against one. At the end the medians of the repetitions are
// printed as ratios, all measured in the same run.
//
// With --no-memstatus SQLite keeps no count of its memory, and so takes no process-wide lock on
// each allocation, which is what four threads otherwise wait for. `sql_scoring_bench memory`
// instead follows the resident set size over long statements and over many statements (see
// memory_check.h).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database.h"
#include "memory_check.h"
#include "models.h"
#include "scoring.h"

namespace bench {
namespace {

constexpr long kSmallTree = 10'001;
constexpr long kLargeTree = 100'001;
constexpr long kPadding = 5L << 20;
constexpr int kThreads = 4;

Database& database() {
  static const std::unique_ptr<Database> db = [] {
    auto made = std::make_unique<Database>();
    addModels(*made);
    made->insertModel("linear padded", "impRegressModel", linearModel(kPadding));
    made->insertModel("small tree", "impClassifModel", treeModel(kSmallTree));
    made->insertModel("large tree", "impClassifModel", treeModel(kLargeTree));
    made->execute("CREATE TABLE one AS SELECT * FROM t LIMIT 1");
    return made;
  }();
  return *db;
}

// A database of its own for each thread, with the table and the linear model.
Database& threadDatabase(int thread) {
  static std::vector<std::unique_ptr<Database>> databases = [] {
    std::vector<std::unique_ptr<Database>> made;
    for (int i = 0; i < kThreads; ++i) {
      made.push_back(std::make_unique<Database>());
      made.back()->insertModel("linear", "impRegressModel", linearModel());
    }
    return made;
  }();
  return *databases[thread];
}

struct Timing {
  std::string name;
  std::string query;
  double rows = kRows;  // rows scored by one iteration
  int threads = 0;      // above 0, the query runs at once on this many thread databases
};

const std::vector<Timing>& timings() {
  static const std::vector<Timing> kTimings = [] {
    std::vector<Timing> made;
    for (const Scoring& s : scorings()) made.push_back({s.name, s.query()});
    const Scoring padded{"linear regression padded to 5 MB", "linear padded", "applyRegressMdl",
                         "getPredValue"};
    made.push_back({padded.name, padded.query()});
    // Opening on one row, so that the padded model's cost a row leaves out its one reading.
    made.push_back({"opening the linear model", scoring("linear regression").query("one"), 1});
    made.push_back({"opening the padded linear model", padded.query("one"), 1});
    made.push_back({"opening a tree of 10,001 nodes",
                    Scoring{"", "small tree", "applyClassifMdl", "getClassifConf"}.query("one"),
                    1});
    made.push_back({"opening a tree of 100,001 nodes",
                    Scoring{"", "large tree", "applyClassifMdl", "getClassifConf"}.query("one"),
                    1});
    // The plain expression on as many threads shows what the machine gives at the time.
    for (const char* name :
         {"plain SQL expression", "linear regression", "linear regression, nested record"}) {
      const std::string query = scoring(name).query();
      made.push_back({std::string(name) + ", 1 thread", query, kRows, 1});
      made.push_back({std::string(name) + ", 4 threads", query, kRows * kThreads, kThreads});
    }
    return made;
  }();
  return kTimings;
}

void run(benchmark::State& state, const Timing& timing) {
  if (timing.threads == 0) {
    Database& db = database();
    for (auto _ : state) benchmark::DoNotOptimize(db.value(timing.query));
  } else {
    for (int i = 0; i < timing.threads; ++i) threadDatabase(i);
    for (auto _ : state) {
      std::vector<std::thread> threads;
      threads.reserve(timing.threads);
      for (int i = 0; i < timing.threads; ++i) {
        threads.emplace_back([&timing, i] { threadDatabase(i).value(timing.query); });
      }
      for (std::thread& thread : threads) thread.join();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * timing.rows));
}

// The median seconds of one iteration of each benchmark, to print the ratios when all have run.
std::map<std::string, double>& seconds() {
  static std::map<std::string, double> kept;
  return kept;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
        seconds()[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double perRow(const Timing& timing) { return seconds()[timing.name] / timing.rows; }

void printRatios() {
  const std::vector<Timing>& all = timings();
  const double unit = perRow(all[0]);
  std::printf("\nPer row, in units of the plain SQL expression (%.3f us a row):\n", unit * 1e6);
  for (const Scoring& s : scorings()) {
    if (seconds().count(s.name) == 0) continue;
    const double ratio = seconds()[s.name] / kRows / unit;
    std::printf("  %-44s %6.2f", s.name.c_str(), ratio);
    if (s.target > 0)
      std::printf("   target %4.1f%s", s.target, ratio > s.target ? "  MISSED" : "");
    std::printf("\n");
  }
  const auto ratio = [](const char* what, double value, double most, double least) {
    std::printf("  %-60s %6.3f   target %s %.2f%s\n", what, value,
                most > 0 ? "<=" : ">=", most > 0 ? most : least,
                (most > 0 && value > most) || (least > 0 && value < least) ? "  MISSED" : "");
  };
  std::printf("\nRatios:\n");
  ratio("padded to 5 MB / unpadded, per row (orx_lob)",
        (seconds()["linear regression padded to 5 MB"] -
         seconds()["opening the padded linear model"]) /
            (seconds()["linear regression"] - seconds()["opening the linear model"]),
        1.10, 0);
  std::printf("  (whole statements of %d rows: %.3f; opening: %.2f ms and %.2f ms)\n", kRows,
              seconds()["linear regression padded to 5 MB"] / seconds()["linear regression"],
              seconds()["opening the padded linear model"] * 1e3,
              seconds()["opening the linear model"] * 1e3);
  ratio("opening 100,001 nodes / 10,001 nodes",
        seconds()["opening a tree of 100,001 nodes"] / seconds()["opening a tree of 10,001 nodes"],
        12, 0);
  std::printf("  (opening: %.2f ms and %.2f ms)\n",
              seconds()["opening a tree of 10,001 nodes"] * 1e3,
              seconds()["opening a tree of 100,001 nodes"] * 1e3);
  ratio("rows a second, 4 threads / 1 thread",
        kThreads * seconds()["linear regression, 1 thread"] /
            seconds()["linear regression, 4 threads"],
        0, 3.2);
  ratio("rows a second, 4 threads / 1 thread, nested record",
        kThreads * seconds()["linear regression, nested record, 1 thread"] /
            seconds()["linear regression, nested record, 4 threads"],
        0, 3.2);
  std::printf("  (the same for the plain SQL expression: %.3f)\n",
              kThreads * seconds()["plain SQL expression, 1 thread"] /
                  seconds()["plain SQL expression, 4 threads"]);
}

// Repetitions, interleaved so that the load of a shared machine falls on all alike, and only their
// aggregates shown, unless the command line says otherwise.
std::vector<char*> withDefaults(int argc, char** argv) {
  static const char* const kDefaults[] = {"--benchmark_repetitions=5",
                                          "--benchmark_enable_random_interleaving=true",
                                          "--benchmark_display_aggregates_only=true"};
  std::vector<char*> args(argv, argv + argc);
  for (const char* option : kDefaults) {
    const std::string flag(option, std::strchr(option, '=') + 1);
    const bool given = std::any_of(argv + 1, argv + argc, [&](const char* argument) {
      return std::strncmp(argument, flag.c_str(), flag.size()) == 0;
    });
    if (!given) args.push_back(const_cast<char*>(option));
  }
  return args;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (argc > 1 && std::strcmp(argv[1], "memory") == 0) return checkMemory();
  if (argc > 1 && std::strcmp(argv[1], "--no-memstatus") == 0) {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    std::printf("SQLite keeps no memory statistics in this run.\n");
    argv[1] = argv[0];  // The benchmark library sees the rest of the command line as its own.
    --argc;
    ++argv;
  }
  for (const Timing& timing : timings()) {
    benchmark::RegisterBenchmark(timing.name.c_str(),
                                 [&timing](benchmark::State& s) { run(s, timing); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  std::vector<char*> args = withDefaults(argc, argv);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios();
  benchmark::Shutdown();
  return 0;
}
