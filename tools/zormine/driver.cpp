/*
 * Takes a parsed command line through one mining run as a fixed chain of steps that share the
 * driver's members. Settings fill the run's parameters, the opened table supplies the columns, and
 * these become the input fields on which the run's engine works. New rows wait in an open
 * transaction and the result file under a staged name until the last step publishes both. The
 * outermost function turns the chain's code into an exit status.
 */
#include "zormine/driver.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "anacore/text/numbers.h"
#include "anacore/text/signal_removal.h"
#include "anacore/text/words.h"
#include "zormine/messages.h"
#include "zormine/staged_file.h"
#include "zormine/table_input.h"
#include "zormine/table_output.h"

namespace zor::tool {
namespace {

NameList namesIn(std::string_view list) {
  const auto pieces = split(list, ',');
  return {pieces.begin(), pieces.end()};
}

bool contains(const NameList& names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

// What was asked for, without the paths: the same input must give the same result anywhere.
std::string describe(const CommandLine& line) {
  std::string text = line.options;
  for (const std::string& assignment : line.assignments) {
    if (!assignment.starts_with("WorkingDirectory=")) text.append(" ").append(assignment);
  }
  return std::string(trim(text));
}

// The steps of a run, and what lives from one to the next.
class Driver {
 public:
  Driver(const CommandLine& line, MiningRun& run, Console& console)
      : line_(line), run_(run), parameters_(run.parameters()), console_(console) {}

  ReturnCode carryOut() {
    // The order matters: fields are looked up in the table that openSource made, and their types
    // are set before the outputs are prepared and the engine runs. Only a negative code ends the
    // chain; a positive one is dropped and the next step follows.
    for (const auto step :
         {&Driver::applySettings, &Driver::openSource, &Driver::chooseFields, &Driver::typeFields,
          &Driver::prepareOutputs, &Driver::execute, &Driver::publish}) {
      if (const ReturnCode code = (this->*step)(); code < 0) return code;
    }
    return kDone;
  }

 private:
  ReturnCode applySettings();
  ReturnCode openSource();
  ReturnCode chooseFields();
  ReturnCode typeFields();
  ReturnCode prepareOutputs();
  ReturnCode execute();
  ReturnCode publish();

  NameList allColumns() const;
  ReturnCode checkColumns(const NameList& names) const;
  ReturnCode makeCyclic(std::string_view cycle);

  const CommandLine& line_;
  MiningRun& run_;
  ZORMiningParameters& parameters_;
  Console& console_;
  CommonSettings common_;
  NameList fields_;
  // Members are destroyed from the last to the first, so the tables, which borrow the connection,
  // go before it. The run's parameters hold plain pointers to source_ and output_, valid only
  // while the driver lives.
  std::optional<Database> database_;
  std::unique_ptr<ZORDataSourceInput> source_;
  std::vector<std::unique_ptr<ZORDataSourceInput>> otherTables_;
  std::optional<TableOutput> output_;
  StagedFile result_;
};

// Shared settings and the run's own go into one set before any assignment is read, so an
// assignment may name either. The first bad one ends the run.
ReturnCode Driver::applySettings() {
  Settings settings;
  common_.addTo(settings, parameters_);
  run_.addSettings(settings);
  for (const std::string& assignment : line_.assignments) {
    if (const ReturnCode code = settings.assign(assignment); code < 0) return code;
  }
  parameters_.cvUseMode = line_.mode.mode;
  parameters_.pcvOptions = line_.options;
  parameters_.pcvMiningSettings = describe(line_);
  parameters_.pcvInputResultFile = line_.model;
  // A default only where the settings left the name empty.
  if (parameters_.pcvSettingsName.empty()) parameters_.pcvSettingsName = line_.table;
  if (parameters_.pcvTempDirectory.empty()) {
    parameters_.pcvTempDirectory = parameters_.pcvWorkingDirectory;
  }
  if (parameters_.pcvTraceLevel <= 0) return kDone;
  return console_.service().init({}, parameters_.pcvTraceLevel,
                                 ZORUFile::getTempDirectory() + "zorTQTrace.log");
}

ReturnCode Driver::openSource() {
  // Opened for writing only when an output table is asked for; otherwise the run takes no write
  // lock.
  database_ = Database::open(line_.database, !line_.into.empty());
  if (database_) source_ = ZORDataSourceInput::create(*database_, line_.table);
  if (!source_) return kError;
  parameters_.pcvDataSourceInput = source_.get();
  return source_->getInputSize() > 0 ? kDone : miningError(msg::kEmptyTable, line_.table);
}

NameList Driver::allColumns() const {
  NameList names;
  for (const ZORField* field : source_->getAllFields()) names.push_back(field->getName());
  return names;
}

ReturnCode Driver::checkColumns(const NameList& names) const {
  for (const std::string& name : names) {
    if (source_->getField(name) == nullptr) {
      return miningError(msg::kUnknownColumn, line_.table, name);
    }
  }
  return kDone;
}

// Builds two lists. The described one starts with the supplementary fields and the target, then
// gets each input once. With supplementary S, target T and columns A, S, T, the inputs are A and
// the described fields S, T, A. If the run drops repeats itself and is given A,S,A, the inputs
// stay A, S, A and the described fields are S, T, A.
ReturnCode Driver::chooseFields() {
  NameList& described = parameters_.pcvStatisticsFields;
  described = run_.supplementaryFields();
  if (!line_.target.empty()) described.push_back(line_.target);
  // Named inputs go to a run that drops repeats itself as they are given; by default every column
  // that is no target or supplementary field is an input once.
  const bool asGiven = run_.dropsRepeatedNames() && !line_.fields.empty();
  for (const std::string& name : line_.fields.empty() ? allColumns() : namesIn(line_.fields)) {
    if (asGiven && name != line_.target) fields_.push_back(name);
    // The described list also serves as the record of names already seen, which is how repeats are
    // found.
    if (contains(described, name)) continue;
    if (!asGiven) fields_.push_back(name);
    described.push_back(name);
  }
  // Every input is also in the described list, so this check covers the inputs too.
  if (const ReturnCode code = checkColumns(described); code < 0) return code;
  return checkColumns(parameters_.pcvOutputFields);
}

ReturnCode Driver::typeFields() {
  const NameList discrete = namesIn(line_.discrete);
  if (const ReturnCode code = checkColumns(discrete); code < 0) return code;
  for (const std::string& name : discrete) {
    // A categorical column is discrete already and keeps its type.
    if (source_->getField(name)->isCategorical()) continue;
    source_->setFieldType(
        name, name == line_.target ? line_.kind->discreteTarget : line_.kind->discreteInput);
  }
  for (const std::string& cycle : common_.cyclicFields) {
    if (const ReturnCode code = makeCyclic(cycle); code < 0) return code;
  }
  return kDone;
}

// Only discrete numeric fields wrap around, so a cyclic column is discrete without being asked.
ReturnCode Driver::makeCyclic(std::string_view cycle) {
  // The form is FIELD:START:PERIOD, so Hour:0:24 gives start 0 and period 24.
  const auto pieces = split(cycle, ':');
  const ZORField* field = pieces.size() == 3 ? source_->getField(pieces[0]) : nullptr;
  if (field == nullptr || field->isCategorical()) return miningError(msg::kBadCycle, cycle);
  const auto start = zorStringToRealC(pieces[1]);
  const auto period = zorStringToRealC(pieces[2]);
  // The sum is finite only if both numbers are, so this one test refuses NaN and infinity in
  // either, and also a cycle whose end overflows.
  if (!start || !period || !std::isfinite(*start + *period) || *period <= 0.0) {
    return miningError(msg::kBadCycle, cycle);
  }
  // A kind that makes discrete inputs categorical, as kohonen does, cannot use a cycle.
  if (line_.kind->discreteInput != ZOR_FieldType::kDiscreteNumeric) {
    return miningError(msg::kArgumentNotUsed, "CyclicFields");
  }
  source_->setFieldType(pieces[0], ZOR_FieldType::kDiscreteNumeric);
  source_->getField(pieces[0])->asNumeric()->setCycle(*start, *period);
  return kDone;
}

// The files are compared, not their names: another name of the same file, through a link or
// another path, would be replaced as well.
ReturnCode Driver::prepareOutputs() {
  // With an error code given, equivalent returns false instead of throwing when a path is empty or
  // does not exist, so a new result file passes.
  if (std::error_code error; std::filesystem::equivalent(line_.out, line_.database, error)) {
    return miningError(msg::kResultIsDatabase, line_.out);
  }
  if (std::error_code error; std::filesystem::equivalent(line_.out, line_.model, error)) {
    return miningError(msg::kResultIsModel, line_.out, line_.model);
  }
  if (const ReturnCode code = result_.create(line_.out); code < 0) return code;
  parameters_.pcvResultFile = result_.path();
  if (!line_.out.empty()) console_.nameFileAs(result_.path(), line_.out);
  if (line_.into.empty()) {
    parameters_.pcvOutputFields.clear();
    return kDone;
  }
  if (parameters_.pcvOutputFields.empty()) parameters_.pcvOutputFields = allColumns();
  // The parameters point into the optional, so output_ must not be filled again or reset before
  // the engine is done.
  parameters_.pcvOutputCursor = &output_.emplace(*database_, line_.into, *source_);
  return output_->checkNameIsFree();
}

ReturnCode Driver::execute() {
  const auto openTable = [this](const std::string& name) -> ZORDataInput* {
    // A table that could not be opened is kept as a null entry and handed back as null. The others
    // stay at their address when the vector grows, since it holds only pointers to them.
    return otherTables_.emplace_back(ZORDataSourceInput::create(*database_, name)).get();
  };
  const ReturnCode code = run_.execute({line_.target, fields_, !line_.out.empty(), openTable});
  // Whatever an engine made of it, a table that was not read or written whole is a failure.
  const auto failed = [](const auto& table) { return table && table->hasEverFailed(); };
  // A null pointer or an empty optional counts as not failed, so a run without an output table
  // passes.
  if (failed(source_) || failed(output_) || std::ranges::any_of(otherTables_, failed)) {
    return kError;
  }
  return code;
}

ReturnCode Driver::publish() {
  source_->close();
  // The output table's rows are not committed and the staged result file goes with the driver.
  if (!run_.madeResult()) return kDone;
  // The commit comes before the file because it can still be undone: if publishing the file fails,
  // the new table is dropped again.
  if (output_ && !database_->execute("COMMIT")) {
    return miningError(msg::kTableNotWritten, line_.into, database_->lastError());
  }
  const ReturnCode code = result_.publish();
  // The transaction has ended, so the drop takes effect at once. It relies on checkNameIsFree
  // having refused a name already in use; otherwise it would remove an older table.
  if (code < 0 && output_) database_->execute("DROP TABLE " + quoteIdentifier(line_.into));
  return code;
}

}  // namespace

int drive(const CommandLine& line, MiningRun& run, Console& console) {
  // Set up before the driver exists, hence before any staged file. The callback holds a reference
  // to the console, which must outlive its use.
  removeListedFilesOnSignals([&console](int signal) { return console.signalLine(signal); });
  ReturnCode code = kDone;
  try {
    // The driver is a temporary, so its tables and connection are gone before the code is looked
    // at, also when memory runs out.
    code = Driver(line, run, console).carryOut();
  } catch (const ZORMemoryException&) {
    code = miningError(msg::kOutOfMemory);
  }
  if (code >= 0) return 0;
  console.reportFailure(code);
  return run.failureStatus();
}

}  // namespace zor::tool
