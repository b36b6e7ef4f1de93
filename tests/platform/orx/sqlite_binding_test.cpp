/*
 * The tests send SQL through a TestDatabase and compare values, errors, log entries and apply
 * events with what the fakes produce for that input. A value passes from SQL through the binding
 * into a fake and returns within its result text, while the sequence of first, normal and final
 * calls is read from applyEvents. The fixture clears these shared events and the log before a test
 * and demands afterwards that no locator is live. The last test leaves the fakes aside and checks
 * how SQLite treats auxiliary data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "orx/large_object.h"
#include "platform/orx/fake_functions.h"
#include "platform/orx/sqlite_test_database.h"

namespace orx::test {
namespace {

constexpr int kFirst = SQLUDF_FIRST_CALL, kNormal = SQLUDF_NORMAL_CALL, kFinal = SQLUDF_FINAL_CALL;
constexpr Indicator kNull = SQLUDF_NULL;

// The database is a member, so each test has its own, and it is still open when TearDown counts
// the locators: they must be gone by then, not just once the connection closes.
class SqliteBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The events belong to the process, not to the fixture. Without this the site numbers in the
    // expected results would depend on the tests that ran before.
    applyEvents().reset();
    takeLog();
  }
  void TearDown() override { EXPECT_EQ(liveLocators(), 0); }

  TestDatabase db;
};

// Keeps only site and call type, for tests in which the null indicators do not matter.
std::vector<std::pair<int, int>> callTypes(const std::vector<ApplyEvent>& events) {
  std::vector<std::pair<int, int>> types;
  types.reserve(events.size());
  for (const ApplyEvent& event : events) types.emplace_back(event.site, event.callType);
  return types;
}

// The warnings logged since the last look; SQLite logs the errors of statements itself.
std::vector<std::string> warnings() {
  std::vector<std::string> texts;
  for (const auto& [code, text] : takeLog()) {
    // Taking the log empties it, so entries with other codes are dropped here and cannot turn up
    // in a later look.
    if (code == SQLITE_WARNING) texts.push_back(text);
  }
  return texts;
}

// The expected strings show the type of a result: "b:" marks a blob, "i:" an integer, "r:" a real,
// and text has no mark. So impFile has to give a blob and num2rec a text, although both fakes
// return a BLOB locator.
TEST_F(SqliteBinding, EveryShapeTakesItsArgumentsAndGivesItsResult) {
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"impFile('m.pmml')", "b:image of m.pmml"},
      {"impFile(NULL)", "NULL"},
      {"impFileF('m.pmml')", "b:image of m.pmml"},
      {"impFileE('m.pmml', 'latin1')", "b:image of m.pmml in latin1"},
      {"impFileE('m.pmml', NULL)", "b:image of m.pmml in ?"},
      {"impFileEF('m.pmml', 'latin1')", "b:image of m.pmml in latin1"},
      {"impModel('<PMML/>')", "b:image of <PMML/>"},
      {"impModel(x'3c504d4d4c2f3e')", "b:image of <PMML/>"},
      {"impModelF('<PMML/>')", "b:image of <PMML/>"},
      {"modelName(x'696d616765')", "name of image"},
      {"modelName('image')", "name of image"},
      {"modelNameF(x'696d616765')", "name of image"},
      {"modelNameF(NULL)", "NULL"},
      {"textOf('<a>1</a>')", "[<a>1</a>]"},
      {"textOf(12)", "[12]"},
      {"textOf(NULL)", "NULL"},
      {"numberOf('<x>2.5')", "r:0.0"},
      {"numberOf('2.5')", "r:2.5"},
      {"integerOf('42x')", "i:42"},
      {"integerOf(NULL)", "NULL"},
      {"markup('<a>1</a>', 'a')", "<a>1</a>|a"},
      {"markup('<a>1</a>', NULL)", "NULL"},
      {"num2rec('R;', 'n', 2.5)", "R;n=2.5;"},
      {"num2rec(NULL, 'n', NULL)", "n=?;"},
      {"num2rec('R;', NULL, 1)", "NULL"},
      {"text2rec('R;', 'c', 'v')", "R;c='v';"},
      {"num2new('n', 3)", "n=3;"},
      {"text2new('c', NULL)", "c='?';"},
      {"num2recF('R;', 'n', 1)", "R;n=1;"},
      {"num2recF(x'523b', 'n', -7)", "R;n=-7;"},
      {"text2recF('R;', 'c', 'v')", "R;c='v';"},
      {"num2newF('n', 0.5)", "n=0.5;"},
      {"text2newF('c', 'v')", "c='v';"},
      {"textImport('<r/>')", "{<r/>}"},
      {"textImport(NULL)", "{}"},
      {"textImportF('<r/>')", "{<r/>}"},
      {"clobImport(x'3c722f3e')", "{<r/>}"},
      {"clobImportF('<r/>')", "{<r/>}"},
      // Records built by nesting and by joining.
      {"num2rec(text2new('c', 'v'), 'n', 1)", "c='v';n=1;"},
      {"num2new('a', 1) || num2new('b', 2)", "a=1;b=2;"},
      // The builder follows the type of the value.
      {"applData('n', 1)", "n=1;"},
      // A double would round these, so they go as their digits.
      {"applData('n', 9007199254740992)", "n=9.0072e+15;"},
      {"applData('n', 9007199254740993)", "n='9007199254740993';"},
      {"applData('n', -9223372036854775808)", "n='-9223372036854775808';"},
      {"applData('n', 1.5)", "n=1.5;"},
      {"applData('n', NULL)", "n=?;"},
      {"applData('c', '1.5')", "c='1.5';"},
      {"applData('c', x'76')", "c='v';"},
      {"applData('R;', 'n', 2)", "R;n=2;"},
      {"applData('R;', 'c', 'v')", "R;c='v';"},
      {"applData(applData('a', 1) || applData('b', 'x'), 'c', 3)", "a=1;b='x';c=3;"},
  };
  // A single SELECT per call, with the call as the failure message. Among the cases,
  // 9007199254740992 is 2 to the power of 53, the last point up to which a double holds each
  // integer; one more would come back as the same number, hence its digits.
  for (const auto& c : cases) {
    EXPECT_EQ(db.value(std::string("SELECT ") + c.call), c.result) << c.call;
  }
}

// Two places in one statement must not share a scratchpad: each draws its own site number on its
// first row and keeps it on the later ones, which the leading 1 and 2 of the results show.
TEST_F(SqliteBinding, EachCallSiteHasItsScratchpadAndCallTypes) {
  db.execute("CREATE TABLE t(m, r); INSERT INTO t VALUES ('M1', 'a'), ('M1', 'b'), ('M1', 'c')");
  // The model of the first place is a column, that of the second a constant, in the value form.
  const Rows rows = db.query("SELECT apply(m, r), applyF('M2', r) FROM t");
  ASSERT_EQ(rows.error, "");
  EXPECT_EQ(rows.rows,
            (std::vector<Row>{{"1:M1:a", "2:M2:a"}, {"1:M1:b", "2:M2:b"}, {"1:M1:c", "2:M2:c"}}));
  // Taking the events leaves the site counter alone, so the run at the end of the test gets site 3
  // and not 1.
  std::vector<ApplyEvent> events = applyEvents().take();
  // Three rows at two places make six calls, and each place adds a final one. This has to stop the
  // test on a mismatch, because the sort and the indexes below rely on eight entries.
  ASSERT_EQ(events.size(), 8U);
  // The final calls come in no particular order; they pass no model or record, not null.
  std::sort(events.begin() + 6, events.end(),
            [](const ApplyEvent& a, const ApplyEvent& b) { return a.site < b.site; });
  EXPECT_EQ(callTypes(events), (std::vector<std::pair<int, int>>{{1, kFirst},
                                                                 {2, kFirst},
                                                                 {1, kNormal},
                                                                 {2, kNormal},
                                                                 {1, kNormal},
                                                                 {2, kNormal},
                                                                 {1, kFinal},
                                                                 {2, kFinal}}));
  // Both indicators are 0, which is "not null", while noModel is true: a final call is told by its
  // type and not by nulls.
  EXPECT_EQ(events[6], (ApplyEvent{1, kFinal, 0, 0, true}));
  EXPECT_EQ(events[7], (ApplyEvent{2, kFinal, 0, 0, true}));

  // Running the statement again starts it afresh.
  EXPECT_EQ(db.query("SELECT apply(m, r) FROM t").rows[0], Row{"3:M1:a"});
}

TEST_F(SqliteBinding, NullRowsBeforeTheFirstModelLeaveItAFirstCall) {
  db.execute(
      "CREATE TABLE t(n, m, r); INSERT INTO t VALUES (1, NULL, 'a'), (2, 'M', NULL), (3, 'M', 'c'),"
      " (4, 'M', 'd')");
  // The order is fixed because the test depends on the two rows with nulls coming before the first
  // complete one.
  const Rows rows = db.query("SELECT apply(m, r) FROM t ORDER BY n");
  EXPECT_EQ(rows.rows, (std::vector<Row>{{"NULL"}, {"NULL"}, {"1:M:c"}, {"1:M:d"}}));
  // The site is 0 while no row has had both values. The third row is still a first call and draws
  // number 1, and only the fourth is a normal one.
  EXPECT_EQ(applyEvents().take(), (std::vector<ApplyEvent>{{0, kFirst, kNull, 0, false},
                                                           {0, kFirst, 0, kNull, false},
                                                           {1, kFirst, 0, 0, false},
                                                           {1, kNormal, 0, 0, false},
                                                           {1, kFinal, 0, 0, true}}));
  // Without any row to score there is nothing to close.
  EXPECT_EQ(db.query("SELECT apply(m, r) FROM t WHERE n < 3").rows.size(), 2U);
  // Two first calls and no final one: no call had got as far as a site, so the end of the
  // statement has nothing to finish.
  EXPECT_EQ(callTypes(applyEvents().take()),
            (std::vector<std::pair<int, int>>{{0, kFirst}, {0, kFirst}}));
}

// Each case steps to the first row, ends the statement in its own way and then compares the calls
// made. The row with the model 'fail' serves the case of a failing apply, and the smallest 64-bit
// integer makes abs overflow in the last one.
TEST_F(SqliteBinding, EveryEndOfAStatementMakesTheFinalCall) {
  db.execute(
      "CREATE TABLE t(m, r, x); INSERT INTO t VALUES ('M', 'a', 1), ('fail', 'b', 1),"
      " ('M', 'c', -9223372036854775808)");
  const struct {
    const char* what;
    const char* sql;
    void (*end)(sqlite3* db, sqlite3_stmt* statement);
    const char* error;
    std::vector<std::pair<int, int>> calls;
  } cases[] = {
      {"reset",
       "SELECT apply(m, r) FROM t",
       [](sqlite3*, sqlite3_stmt* s) { sqlite3_reset(s); },
       "",
       {{1, kFirst}, {1, kFinal}}},
      {"interrupt",
       "SELECT apply(m, r) FROM t",
       [](sqlite3* db, sqlite3_stmt* s) {
         sqlite3_interrupt(db);
         sqlite3_step(s);
       },
       "interrupted",
       {{1, kFirst}, {1, kFinal}}},
      {"the function fails",
       "SELECT apply(m, r) FROM t",
       [](sqlite3*, sqlite3_stmt* s) { sqlite3_step(s); },
       "SQLSTATE 38900: E3 engine failed",
       {{1, kFirst}, {1, kNormal}, {1, kFinal}}},
      {"another function fails",
       "SELECT apply(r, r), abs(x) FROM t WHERE m <> 'fail'",
       [](sqlite3*, sqlite3_stmt* s) { sqlite3_step(s); },
       "integer overflow",
       {{1, kFirst}, {1, kNormal}, {1, kFinal}}},
  };
  for (const auto& c : cases) {
    // Numbers the sites from 1 again, so that each case can expect site 1.
    applyEvents().reset();
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), c.sql, -1, &statement, nullptr), SQLITE_OK);
    // Exactly one row is fetched, so the statement is still open, with its first call made, when
    // the case ends it.
    ASSERT_EQ(db.step(statement).rows.size(), 1U) << c.what;
    c.end(db.get(), statement);
    // Looked at before sqlite3_finalize, so the final call must come from the reset, the interrupt
    // or the error itself. The failing call is in the list because the fake logs it before it
    // raises the error.
    EXPECT_EQ(callTypes(applyEvents().take()), c.calls) << c.what;
    // Only the beginning is compared. For the reset the expected text is empty, which any message
    // begins with, so that case says nothing about the message.
    EXPECT_EQ(std::string(sqlite3_errmsg(db.get())).starts_with(c.error), true)
        << c.what << ": " << sqlite3_errmsg(db.get());
    sqlite3_finalize(statement);
  }

  // A statement dropped half-way through closes too, and one reset starts again.
  applyEvents().reset();
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT apply(r, r) FROM t", -1, &statement, nullptr),
            SQLITE_OK);
  db.step(statement);
  // The reset closes site 1, and the next step draws site 2 with a new first call, which
  // sqlite3_finalize then closes. The expected list therefore holds two complete pairs.
  sqlite3_reset(statement);
  db.step(statement);
  sqlite3_finalize(statement);
  EXPECT_EQ(callTypes(applyEvents().take()),
            (std::vector<std::pair<int, int>>{{1, kFirst}, {1, kFinal}, {2, kFirst}, {2, kFinal}}));
}

TEST_F(SqliteBinding, ErrorsFailTheStatementAndWarningsAreLogged) {
  EXPECT_EQ(db.value("SELECT textOf('fail')"), "SQLSTATE 38900: E3 engine failed");
  EXPECT_EQ(db.value("SELECT impFile('fail')"), "SQLSTATE 38900: E3 engine failed");
  // An error goes to the statement and must not be logged as a warning as well. This look also
  // empties the log for the warnings that follow.
  EXPECT_EQ(warnings(), (std::vector<std::string>{}));

  // A warning does not cost the result: the value arrives as usual and the message goes to the
  // log.
  EXPECT_EQ(db.value("SELECT textOf('warn')"), "[warn]");
  EXPECT_EQ(db.value("SELECT apply('warn', 'r')"), "1:warn:r");
  // Both statements warn with the same text, and both entries are expected, so equal warnings are
  // not merged.
  EXPECT_EQ(warnings(), (std::vector<std::string>{"SQLSTATE 01H00: W4 engine warned",
                                                  "SQLSTATE 01H00: W4 engine warned"}));
}

// The messages consist of a number and, where there are any, tokens such as %1=AGE, with a blank
// at the end. The binding is expected to append the catalogue's words with the tokens filled in
// and to leave the original message in front.
TEST_F(SqliteBinding, AnEnginesMessageGetsTheWordsOfItsNumber) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"E8651 ", "E8651 The record cannot be read for the decision tree."},
      {"E8641 %1=12 ",
       "E8641 %1=12 The version-6 tree file cannot be read: line 12 is missing or out of form."},
      {"E8657 %1=AGE IN YEARS %2=cyclic ",
       "E8657 %1=AGE IN YEARS %2=cyclic The DataField AGE IN YEARS has the optype \"cyclic\", "
       "which the decision tree cannot use."},
      // A token may hold percent signs, equals signs and what only looks like a marker.
      {"E8657 %1=50 % = half %9=x %2=cyclic ",
       "E8657 %1=50 % = half %9=x %2=cyclic The DataField 50 % = half %9=x has the optype "
       "\"cyclic\", which the decision tree cannot use."},
      // Cut at 70 characters inside its token, which stays cut.
      {"E8661 %1=a field whose name is so long that the message ends inside of",
       "E8661 %1=a field whose name is so long that the message ends inside of A predicate "
       "names the field a field whose name is so long that the message ends inside of, which the "
       "model does not have."},
      // A number that the catalogue lacks, and what is no engine's message, stay as they are.
      {"E7 ", "E7 "},
      {"E8651 went wrong", "E8651 went wrong"},
      {"The value is not a model image.", "The value is not a model image."},
  };
  for (const auto& c : cases) {
    // The prefix "38900:" makes the fake raise the rest as its message. The text is pasted into an
    // SQL literal, so the messages above contain no single quote.
    EXPECT_EQ(db.value("SELECT textOf('38900:" + std::string(c.message) + "')"),
              "SQLSTATE 38900: " + std::string(c.shown));
  }
  // With a warning the fake still returns its whole input in brackets, untouched; only the logged
  // message gets the words added.
  EXPECT_EQ(db.value("SELECT textOf('01H00:W8662 %1=AGE ')"), "[01H00:W8662 %1=AGE ]");
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "SQLSTATE 01H00: W8662 %1=AGE The predicate on the field AGE cannot "
                            "be evaluated and counts as true."}));
}

// The system's own messages are their SQLSTATE's number and text, cut to 70 characters.
TEST_F(SqliteBinding, AMessageWithoutTokensIsShownWhole) {
  const std::string cut = "The model differs from the one on the statement's first row, and a cal";
  // The length matters: at 70 characters the text just fits the message buffer, so raise does not
  // hand over a whole message, and the rest of the sentence has to come from the binding.
  ASSERT_EQ(cut.size(), 70u);
  std::string quoted = cut;
  // Doubles the one apostrophe in the text, as an SQL literal requires.
  quoted.insert(quoted.find('\''), 1, '\'');
  const std::string shown = db.value("SELECT textOf('38916:" + quoted + "')");
  // The first check finds the cut text unchanged at the start, the next one finds words that lie
  // beyond the cut.
  EXPECT_TRUE(shown.starts_with("SQLSTATE 38916: " + cut)) << shown;
  EXPECT_NE(shown.find("import it once, before the statement"), std::string::npos) << shown;
  // With tokens the words cannot be known whole; a text that is not the catalogue's stays.
  const struct {
    const char* state;
    const char* message;
  } kept[] = {
      {"38906", "The model file \"/a/path/that/is/long/enough/to/be/cut/at/seventy/cha"},
      {"38916", "The model differs from another"},
      {"38914", "The value is not a model image."},
  };
  // These come back exactly as raised: a message with a path in it, one that departs from the
  // known wording, and one that is already complete.
  for (const auto& c : kept) {
    EXPECT_EQ(db.value("SELECT textOf('" + std::string(c.state) + ":" + c.message + "')"),
              "SQLSTATE " + std::string(c.state) + ": " + c.message);
  }
  // A library that hands the whole text of a message that the buffer cuts has it shown whole.
  const std::string whole =
      "The model file \"/a/path/that/is/long/enough/to/be/cut/at/seventy/characters/model.pmml\" "
      "cannot be opened or read: No such file or directory.";
  // This text is longer than the buffer, so raise passes it on through sqludf_whole_message. The
  // call after it raises the first 70 characters only, which hands over nothing, so a remembered
  // text would show up there. The order of the two calls is what makes that test work.
  EXPECT_EQ(db.value("SELECT textOf('38906:" + whole + "')"), "SQLSTATE 38906: " + whole);
  // And a later call is not shown the words of an earlier one.
  EXPECT_EQ(db.value("SELECT textOf('38906:" + whole.substr(0, 70) + "')"),
            "SQLSTATE 38906: " + whole.substr(0, 70));
}

TEST_F(SqliteBinding, NumericArgumentsTakeNumbersOnly) {
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"num2new('n', ' 2.5 ')", "n=2.5;"},
      {"num2new('n', '+1e3')", "n=1000;"},
      {"num2new('n', 'abc')", "SQLSTATE 22018: argument 2 of num2new is no number: 'abc'"},
      {"num2new('n', '')", "SQLSTATE 22018: argument 2 of num2new is no number: ''"},
      {"num2new('n', '1 2')", "SQLSTATE 22018: argument 2 of num2new is no number: '1 2'"},
      {"num2new('n', 'nan')", "SQLSTATE 22018: argument 2 of num2new is no number: 'nan'"},
      {"num2rec('R', 'n', x'31')", "SQLSTATE 22018: argument 3 of num2rec is a BLOB, not a number"},
      {"num2recF('R', 'n', '7x')", "SQLSTATE 22018: argument 3 of num2recF is no number: '7x'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db.value(std::string("SELECT ") + c.call), c.result) << c.call;
  }
}

TEST_F(SqliteBinding, ResultsBeyondTheirRoomAreErrors) {
  // The fake adds one to the length it was given, so the message shows the room of 67108864 and a
  // claim of 67108865.
  EXPECT_EQ(db.value("SELECT impFileF('overlong')"),
            "SQLSTATE 58004: impFileF handed back a length of 67108865 for room of 67108864");
  // The fake leaves no terminating zero in the buffer, and the binding must notice that instead of
  // reading on.
  EXPECT_EQ(db.value("SELECT textOf('unterminated')"),
            "SQLSTATE 58004: textOf handed back a character result without its end");
}

// SQLite's own words for a value beyond its limit name neither the limit nor the length.
TEST_F(SqliteBinding, AResultLongerThanSQLiteHoldsNamesItsLimit) {
  // The prefix has 9 characters, so a path of 191 gives a result of exactly 200 bytes, and the
  // second path, one character longer, gives 201.
  const std::string fits(200 - 9, 'p');  // "image of " and the path.
  db.execute("CREATE TABLE paths(n, path); INSERT INTO paths VALUES (1, '" + fits + "'), (2, '" +
             fits + "p')");
  // The limit applies to this connection only. Both stored paths, at 191 and 192 bytes, stay below
  // it, so nothing but the result of the call can exceed it.
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, 200);
  EXPECT_EQ(db.value("SELECT impFile(path) FROM paths WHERE n = 1"), "b:image of " + fits);
  const std::string tooLong =
      "SQLSTATE 38921: The result of 201 bytes exceeds SQLite's limit of 200 bytes on the length "
      "of a value (SQLITE_LIMIT_LENGTH).";
  // The locator form and the value form have to report the same words, though the result reaches
  // the binding in different ways.
  EXPECT_EQ(db.value("SELECT impFile(path) FROM paths WHERE n = 2"), tooLong);
  EXPECT_EQ(db.value("SELECT impFileF(path) FROM paths WHERE n = 2"), tooLong);
}

// The three rows hold a blob, a text and an integer. The first two can be read through orx_lob;
// the integer cannot, so the scoring query leaves row 3 out.
TEST_F(SqliteBinding, OrxLobReadsTheCellItNames) {
  db.execute(
      "CREATE TABLE models(id INTEGER PRIMARY KEY, image BLOB);"
      "INSERT INTO models VALUES (1, CAST('MODEL-ONE' AS BLOB)), (2, 'MODEL-TWO'), (3, 4);"
      "CREATE TABLE t(n, r); INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')");
  EXPECT_EQ(db.value("SELECT typeof(orx_lob('models', 'image', 1))"), "blob");
  EXPECT_EQ(db.value("SELECT modelName(orx_lob('models', 'image', 2))"), "name of MODEL-TWO");
  // With four arguments the first names the schema; with three it is left out.
  EXPECT_EQ(db.value("SELECT modelNameF(orx_lob('main', 'models', 'image', 1))"),
            "name of MODEL-ONE");
  // A null rowid gives NULL and no error, unlike a rowid that does not exist.
  EXPECT_EQ(db.value("SELECT orx_lob('models', 'image', NULL)"), "NULL");
  // The model changes from row to row but the site stays 1, since it belongs to the place in the
  // statement and not to the value. The models appear cut to eight characters.
  EXPECT_EQ(db.query("SELECT applyF(orx_lob('models', 'image', n), r) FROM t WHERE n < 3").rows,
            (std::vector<Row>{{"1:MODEL-ON:a"}, {"1:MODEL-TW:b"}}));

  // Each row sees the cell as it is now, also when it changed during the statement.
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT apply(orx_lob('models', 'image', 1), r) FROM t",
                               -1, &statement, nullptr),
            SQLITE_OK);
  // Site 2, because the applyF query above used site 1 and the events were not reset in between.
  EXPECT_EQ(db.step(statement).rows, std::vector<Row>{{"2:MODEL-ON:a"}});
  // The statement is still open between two rows, yet the locator for the cell must already be
  // released.
  EXPECT_EQ(liveLocators(), 0);
  db.execute("UPDATE models SET image = 'CHANGED-ONE' WHERE id = 1");
  // This is a normal call, for which the fake reads only the head of its model. The changed text
  // shows that the cell is read anew for the row: "CHANGED-ONE" cut to eight characters.
  EXPECT_EQ(db.step(statement).rows, std::vector<Row>{{"2:CHANGED-:b"}});
  sqlite3_finalize(statement);
}

// Two kinds of refusal are told apart: orx_lob itself rejects names and rowids that it cannot
// open, and a function rejects a token that is malformed or that no longer leads to a value.
TEST_F(SqliteBinding, OrxLobRefusesWhatItCannotRead) {
  db.execute(
      "CREATE TABLE models(id INTEGER PRIMARY KEY, image BLOB);"
      "INSERT INTO models VALUES (1, 'MODEL-ONE'), (2, 'MODEL-TWO'), (3, 4);"
      "CREATE TABLE tokens AS SELECT orx_lob('models', 'image', 2) AS token");
  // Tokens made by hand: the mark, rowid 2, then the names.
  const auto token = [](const std::string& names) {
    // In SQLite || yields text even for blobs, so the cast is needed to make the joined bytes a
    // blob again.
    return "CAST(x'006f72786c6f6201' || x'0200000000000000' || " + names + " AS BLOB)";
  };
  // A complete set: three names, each closed by a zero byte. The forged cases depart from it by a
  // missing name, an extra zero, a missing last zero or an empty name.
  const std::string names = "x'6d61696e00' || x'6d6f64656c7300' || x'696d61676500'";
  const std::string forged = "SQLSTATE 0F001: argument 1 of apply is no locator made by orx_lob";
  const struct {
    std::string sql;
    std::string error;
  } cases[] = {
      {"SELECT orx_lob('nothing', 'image', 1)",
       "SQLSTATE 0F001: orx_lob: no such table: main.nothing"},
      {"SELECT orx_lob('models', 'size', 1)", "SQLSTATE 0F001: orx_lob: no such column: \"size\""},
      {"SELECT orx_lob('models', 'image', 9)", "SQLSTATE 0F001: orx_lob: no such rowid: 9"},
      {"SELECT orx_lob('models', 'image', 3)",
       "SQLSTATE 0F001: orx_lob: cannot open value of type integer"},
      {"SELECT orx_lob('models', 'image', 'one')",
       "SQLSTATE 0F001: orx_lob: the rowid is no integer"},
      {"SELECT apply(x'006f72786c6f6201', 'r')", forged},
      {"SELECT apply(" + token("x'6d61696e00' || x'6d6f64656c7300'") + ", 'r')", forged},
      {"SELECT apply(" + token(names + " || x'00'") + ", 'r')", forged},
      {"SELECT apply(" + token("x'6d61696e00' || x'6d6f64656c7300' || x'696d616765'") + ", 'r')",
       forged},
      {"SELECT apply(" + token("x'6d61696e00' || x'00' || x'696d61676500'") + ", 'r')", forged},
      {"SELECT applyF(x'006f72786c6f620100', 'r')",
       "SQLSTATE 0F001: argument 1 of applyF is no locator made by orx_lob"},
      {"SELECT apply(" + token("x'6d61696e00' || x'676f6e6500' || x'696d61676500'") + ", 'r')",
       "SQLSTATE 0F001: argument 1 of apply: no such table: main.gone"},
  };
  // The last case is well formed but names a table that does not exist, so it passes the check of
  // the form and fails on opening, with the reason in place of the "no locator" text.
  for (const auto& c : cases) EXPECT_EQ(db.value(c.sql), c.error) << c.sql;

  // A well-formed token is what orx_lob made, and outlives the row it names.
  EXPECT_EQ(db.value("SELECT token = " + token(names) + " FROM tokens"), "i:1");
  // The token was stored in a table and remains there unchanged. The missing row is noticed only
  // when a function tries to read through the token, and the message names that function and its
  // argument.
  db.execute("DELETE FROM models WHERE id = 2");
  EXPECT_EQ(db.value("SELECT apply(token, 'r') FROM tokens"),
            "SQLSTATE 0F001: argument 1 of apply: no such rowid: 2");
  EXPECT_EQ(db.value("SELECT modelName(token) FROM tokens"),
            "SQLSTATE 0F001: argument 1 of modelName: no such rowid: 2");
}

// The count is taken after each row while the statement is still open, which is stricter than the
// check in TearDown. Both functions take locators, and num2rec returns one as well.
TEST_F(SqliteBinding, NoLocatorOutlivesACall) {
  db.execute("CREATE TABLE t(r); INSERT INTO t VALUES ('a'), ('b')");
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT apply(r, r), num2rec(r, 'n', 1) FROM t", -1,
                               &statement, nullptr),
            SQLITE_OK);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(db.step(statement).rows.size(), 1U);
    EXPECT_EQ(liveLocators(), 0) << "after row " << row;
  }
  sqlite3_finalize(statement);
  // A function that fails and leaves its result locator behind.
  EXPECT_EQ(db.value("SELECT num2rec('R', 'leak', 1)"), "SQLSTATE 38900: E5 leaked");
  EXPECT_EQ(liveLocators(), 0);
}

// Creating the view and the trigger succeeds; the refusal comes when they are used. The view on
// textOf, which is not flagged as a file reader, works and shows that views as such are no
// obstacle.
TEST_F(SqliteBinding, FileReadersRunOnlyFromTopLevelSql) {
  db.execute(
      "CREATE VIEW images AS SELECT impFile('m.pmml') AS image;"
      "CREATE VIEW texts AS SELECT textOf('x') AS text;"
      "CREATE TABLE log(path); CREATE TABLE made(image);"
      "CREATE TRIGGER importing AFTER INSERT ON log BEGIN"
      "  INSERT INTO made SELECT impFileEF(new.path, 'latin1'); END");
  EXPECT_EQ(db.value("SELECT image FROM images"), "unsafe use of impFile()");
  EXPECT_EQ(db.value("SELECT text FROM texts"), "[x]");
  // The trigger runs within the INSERT, so the refusal appears as the error of that statement.
  EXPECT_EQ(db.query("INSERT INTO log VALUES ('m.pmml')").error, "unsafe use of impFileEF()");
  EXPECT_EQ(db.value("SELECT impFile('m.pmml')"), "b:image of m.pmml");
}

TEST_F(SqliteBinding, StatementsRunOnThreadsOfTheirOwn) {
  std::vector<std::thread> threads;
  // Sized before the threads start and not changed afterwards, because each thread keeps a
  // reference to its own element.
  std::vector<std::string> outcomes(4);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    threads.emplace_back([&outcome = outcomes[i], i] {
      TestDatabase own;
      const std::string model = "M" + std::to_string(i);
      // Counts k from 1 to 300 and scores a record built from it with the thread's own model. The
      // result starts with a site number, which depends on how the threads interleave, so substr
      // begins at the first colon: "5:M0:k=1;" becomes ":M0:k=1;".
      std::string query =
          "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 300) "
          "SELECT substr(apply('";
      query.append(model).append("', applData('k', k)), instr(apply('").append(model);
      query.append("', applData('k', k)), ':')) FROM n");
      const Rows rows = own.query(query);
      outcome = rows.error;
      for (std::size_t k = 0; k < rows.rows.size(); ++k) {
        // Row indexes start at 0 and k at 1, hence the k + 1. The first wrong row ends the search,
        // so that one fault does not fill the message.
        if (rows.rows[k][0] != ":" + model + ":k=" + std::to_string(k + 1) + ";") {
          outcome += "row " + std::to_string(k) + ": " + rows.rows[k][0];
          break;
        }
      }
      // Needed beside the loop, which would find nothing wrong in a result with too few rows.
      if (rows.rows.size() != 300) outcome += "rows: " + std::to_string(rows.rows.size());
      // Counted inside the thread, after its query has finished.
      if (liveLocators() != 0) outcome += "live locators";
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The strings are read only after all threads have been joined, so no locking is needed. An
  // empty one means that nothing went wrong.
  for (const std::string& outcome : outcomes) EXPECT_EQ(outcome, "");
}

// What the call sites rely on, which SQLite does not document: auxiliary data under a negative
// index lives for the whole statement, is shared by every place in it, and is destroyed when the
// statement ends or is reset.
int destroyed = 0;

// Counts the calls that find the same auxiliary data. The index comes from the user data, so one
// function serves for both the negative and the positive registration.
void countRows(sqlite3_context* context, int, sqlite3_value**) {
  const int index = *static_cast<int*>(sqlite3_user_data(context));
  auto* count = static_cast<int*>(sqlite3_get_auxdata(context, index));
  if (count == nullptr) {
    sqlite3_set_auxdata(context, index, new int(0), [](void* p) {
      delete static_cast<int*>(p);
      ++destroyed;
    });
    // Fetched again instead of keeping the pointer, because SQLite may discard the data at once
    // when it is set, and the pointer would then be dangling.
    count = static_cast<int*>(sqlite3_get_auxdata(context, index));
  }
  sqlite3_result_int(context, ++*count);
}

// The negative index gives one counter to both places, which runs 1, 2, then 3, 4, then 5, 6. The
// positive index belongs to an argument that changes with the row, so its counter is new each time
// and stays at 1.
TEST(SqliteAuxiliaryData, UnderANegativeIndexItLivesForTheStatement) {
  TestDatabase db;
  // Static, so that the addresses given to SQLite as user data remain valid for as long as the
  // functions are registered.
  static int negative = -7, positive = 0;
  sqlite3_create_function(db.get(), "negative", 1, SQLITE_UTF8, &negative, countRows, nullptr,
                          nullptr);
  sqlite3_create_function(db.get(), "positive", 1, SQLITE_UTF8, &positive, countRows, nullptr,
                          nullptr);
  db.execute("CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3)");
  destroyed = 0;
  EXPECT_EQ(
      db.query("SELECT negative(x), negative(x + 1), positive(x) FROM t").rows,
      (std::vector<Row>{{"i:1", "i:2", "i:1"}, {"i:3", "i:4", "i:1"}, {"i:5", "i:6", "i:1"}}));
  // One shared datum for the statement, three dropped after their rows.
  EXPECT_EQ(destroyed, 4);

  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db.get(), "SELECT negative(x) FROM t", -1, &statement, nullptr);
  // Set back to 0, so that the counts below belong to this statement alone.
  destroyed = 0;
  db.step(statement);
  db.step(statement);
  EXPECT_EQ(destroyed, 0);
  sqlite3_reset(statement);
  // The reset alone destroys the counter, before any further step and without finalizing.
  EXPECT_EQ(destroyed, 1);
  // Counting starts at 1 again, which shows a new datum and not the old one kept. Finalizing
  // destroys that one too, hence the 2 at the end.
  EXPECT_EQ(db.step(statement).rows, std::vector<Row>{{"i:1"}});
  sqlite3_finalize(statement);
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
}  // namespace orx::test
