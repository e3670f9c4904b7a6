/*
 * Test helpers that copy tables of value kinds from one database engine to another and compare
 * what arrives with what left, as text. RunKinds drives each copy: it makes and reads the source
 * table, creates the target table from either the proposed CREATE TABLE or a given column list,
 * runs a TXFerData transfer over a TExpFmt, reads the target back and turns its text into the
 * source's form. Three checkers judge a run: ExpectKindsTransferred wants success and no
 * differences, ExpectKindsRefused wants failure with a logged reason and a given count of kept
 * rows, and ExpectKindWholeOrRefused accepts either outcome if it is consistent. The Every/Catalog
 * checkers loop over kinds using those checkers, and each public checker holds a ScriptedHost so
 * that any message box raised during the run fails the test.
 */
#include "ValueKindChecks.h"

#include "CreateTable.h"
#include "ScriptedHost.h"
#include "Todbc.h"
#include "TransferLog.h"
#include "XFerData.h"

#include "CatalogKinds.h"
#include "OdbcTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace exporttest {

namespace {

using valuekinds::Kind;

// Each line gets its own newline, so an empty list gives "" and an EXPECT_EQ against "" prints one
// difference per line when it fails.
std::string Listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The kinds named in `columns` (a server's own ones too), or every common kind.
std::vector<Kind> KindsOf(valuekinds::Server server, const std::vector<std::string>& columns) {
  // An empty column list means every common kind of the server; otherwise only the named kinds are
  // taken from the server's full list.
  return columns.empty() ? valuekinds::CommonKindsOf(server)
                         : valuekinds::KindsNamed(valuekinds::KindsOf(server), columns);
}

// What a transfer of some kinds into a target table did.
struct KindsRun {
  std::string create;                   // the proposed CREATE TABLE
  std::vector<std::string> unholdable;  // the proposal's columns the target cannot hold
  // What TXFerData::Run returned; true means the transfer reported success.
  bool ok = false;
  // The whole text of the transfer's log file, kept for failure messages and for the refusal
  // checks.
  std::string log;
  valuekinds::Rows expected;  // the source's text
  valuekinds::Rows copied;    // the target's text
};

// The CREATE TABLE proposed on `target` for the source's SELECT, run there.
void CreateProposedTable(const Endpoint& source, const std::string& select, const Endpoint& target,
                         std::string& table, KindsRun& run) {
  // The source connection lives in its own block so that it is closed before the target connection
  // opens. An ASSERT here only leaves this function, so callers must check HasFatalFailure
  // afterwards.
  std::vector<TDBFields> columns;
  {
    TDereviDB db(nullptr, source.user, source.password, source.dsn, true);
    ASSERT_TRUE(db.Prepare(select)) << select;
    ASSERT_TRUE(db.GetResultColumns(columns, nullptr));
  }
  TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
  // The type list and quoting come from the target's driver, and the same list serves both the
  // CREATE TABLE text and the unholdable check, so the two always agree.
  const TCreateTableTarget types = CreateTableTargetOf(db);
  run.create = BuildCreateTable(table, columns, types);
  run.unholdable = ColumnsTheTargetCannotHold(columns, types);
  ASSERT_TRUE(db.ExecDerevi(run.create)) << run.create;
}

// A value read from a target column of another kind, as `read` gives it, in the form of the source's
// `kind`: bytes as their hexadecimal, a blank-padded column's text without the padding (MariaDB
// gives a CHAR(n) value without it, PostgreSQL with it: the same value).
// PostgreSQL's text of a REAL is the shortest that reads as the same single-precision number.
valuekinds::Text InSourceForm(valuekinds::Server server, const Kind& kind, const Kind& read, valuekinds::Text text) {
  // Matches "CHAR(" in either case, and only when something follows it, e.g. "CHAR(10)". A value
  // of blanks only becomes empty, because find_last_not_of gives npos and npos + 1 is 0.
  const bool padded = read.type.size() > 5 && (read.type.compare(0, 5, "CHAR(") == 0 || read.type.compare(0, 5, "char(") == 0);
  if (text && padded && read.form == valuekinds::Form::Text) text->erase(text->find_last_not_of(' ') + 1);
  // Example: PostgreSQL gives "0.1" for a REAL; strtof reads it as 0.1f, and %.17g prints that
  // float widened to double as "0.10000000149011612", the digits a double source column would
  // show.
  const bool single = server == valuekinds::Server::Postgres && (read.type == "REAL" || read.type == "real");
  if (text && single && read.form == valuekinds::Form::Double) {
    char* end = nullptr;
    const float number = std::strtof(text->c_str(), &end);
    char exact[40];
    std::snprintf(exact, sizeof exact, "%.17g", double(number));
    // The widened text is used only when strtof read the whole string; otherwise the value falls
    // through to the generic conversion below.
    if (end != text->c_str() && *end == '\0') return valuekinds::InForm(kind.form, std::string(exact));
  }
  // NULL stays NULL, and a column read in the same form as the source's kind needs no change.
  if (!text || read.form == kind.form) return text;
  if (kind.form == valuekinds::Form::Binary) {
    std::string hex;
    // Two uppercase hex digits per byte, high half first, e.g. bytes 0x0A 0xFF give "0AFF".
    for (const unsigned char c : *text) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
    return hex;
  }
  return valuekinds::InForm(kind.form, text);
}

// Each row must hold one entry per kind, in the same column order as `kinds` and `read`.
void InSourceForm(valuekinds::Server server, const std::vector<Kind>& kinds, const std::vector<Kind>& read,
                  valuekinds::Rows& rows) {
  for (std::vector<valuekinds::Text>& row : rows)
    for (std::size_t c = 0; c < kinds.size(); ++c) row[c] = InSourceForm(server, kinds[c], read[c], row[c]);
}

// Moves `kinds` of source into a new table `copy` of target: the proposed one, or one with the
// columns `existing` (the target's own kinds of the same names when empty).
void RunKinds(const Endpoint& source, const Endpoint& target, TargetTable table, const std::vector<Kind>& kinds,
              const std::string& tableName, KindsRun& run, std::vector<Kind> existing = {}) {
  // `from` and `to` pick each side's SQL dialect for creating tables, quoting names and reading
  // values.
  const valuekinds::Server from = ServerOf(source.engine), to = ServerOf(target.engine);
  {
    TDereviDB db(nullptr, source.user, source.password, source.dsn, true);
    ASSERT_TRUE(db.Connected);
    // An empty string from CreateValueKinds means the source table was created and filled.
    ASSERT_EQ(valuekinds::CreateValueKinds(db.hDbc, from, kinds, tableName), "");
    std::string error;
    run.expected = valuekinds::ReadAsText(db.hDbc, from, kinds, error, tableName);
    ASSERT_EQ(error, "");
  }
  // ORDER BY id keeps source and target rows in the same order, so the rows can be compared by
  // position.
  const std::string select = "SELECT " + valuekinds::ColumnList(from, kinds) + " FROM " +
                             valuekinds::Quoted(from, tableName) + " ORDER BY id";
  std::string copy = tableName + "_copy";
  // This default serves an existing target table; a proposed table overwrites it below.
  if (existing.empty()) existing = valuekinds::ColumnsOn(to, kinds);
  if (table == TargetTable::Proposed) {
    CreateProposedTable(source, select, target, copy, run);
    // A failed ASSERT inside CreateProposedTable only ended that call, so this stops the run here.
    if (testing::Test::HasFatalFailure()) return;
    // A proposed table's columns follow the source SELECT, so the target is read with the source's
    // own kinds and no conversion is needed at the end.
    existing = kinds;
  } else {
    TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
    ASSERT_EQ(valuekinds::CreateValueKindsTable(db.hDbc, to, existing, copy), "");
  }
  // The transfer log file is found through this path (TransferLogName), so each run gets a fresh
  // path.
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt t(file, '0');
  t.SetTransfer(source.user, source.password, source.dsn, target.user, target.password, target.dsn, copy, "",
                select, "");
  // The target field list is id followed by every kind's column, in the same order as the SELECT.
  TTargetFieldList fields = {{"id", 1}};
  for (const Kind& kind : kinds) fields.push_back({kind.column, 1});
  t.SetTargetFields(fields);
  TXFerData transfer(nullptr);
  run.ok = transfer.Run(t);
  // The log is read whether the run succeeded or not, because refusals are judged from it.
  run.log = ReadFile(TransferLogName(file));
  TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
  std::string error;
  run.copied = valuekinds::ReadAsText(db.hDbc, to, existing, error, copy);
  ASSERT_EQ(error, "");
  // Only an existing table can hold columns of other kinds, so only its text is turned into the
  // source's form before comparison.
  if (table == TargetTable::Existing) InSourceForm(to, kinds, existing, run.copied);
}

// Any engine other than SQLite or PostgreSQL is named MariaDB.
const char* EngineName(Engine engine) {
  return engine == Engine::Sqlite ? "SQLite" : engine == Engine::Postgres ? "PostgreSQL" : "MariaDB";
}

// The log's line that names `column` before the first row, or empty.
std::string LogLineNaming(const std::string& log, const std::string& column) {
  // Gives the text from the first "Column <name>:" up to the next carriage return, or to the end
  // of the log when there is none.
  const std::string name = "Column " + column + ":";
  const std::size_t at = log.find(name);
  if (at == std::string::npos) return {};
  return log.substr(at, log.find('\r', at) - at);
}

// Same search as LogLineNaming, but for the first line starting at "Transfer failed".
std::string OutcomeLine(const std::string& log) {
  const std::size_t at = log.find("Transfer failed");
  if (at == std::string::npos) return {};
  return log.substr(at, log.find('\r', at) - at);
}

// Example: (Postgres, Sqlite, Existing, "TEXT") gives "PostgreSQL -> SQLite, existing TEXT
// column".
std::string DirectionText(Engine source, Engine target, TargetTable table, const std::string& column = "") {
  return std::string(EngineName(source)) + " -> " + EngineName(target) +
         (table == TargetTable::Proposed ? ", proposed table"
          : column.empty()               ? ", existing table"
                                         : ", existing " + column + " column");
}

// One kind alone: whole, or refused and said so, the rows written before a failure whole; the
// refusal is printed and returned. An existing target table has the column `existing` (the
// target's own kind of the same name when empty).
std::optional<Refusal> ExpectKindWholeOrRefused(const Endpoint& source, const Endpoint& target,
                                                TargetTable table, const Kind& kind, const std::string& name,
                                                const std::optional<Kind>& existing = std::nullopt) {
  KindsRun run;
  // With no `existing`, an empty list lets RunKinds use the target's own kind of the same name.
  RunKinds(source, target, table, {kind}, name, run, existing ? std::vector<Kind>{*existing} : std::vector<Kind>{});
  // A fatal failure also returns nullopt, the same as a whole copy; the gtest failure is what
  // reports it.
  if (testing::Test::HasFatalFailure()) return std::nullopt;
  const std::string direction =
      DirectionText(source.engine, target.engine, table, existing ? existing->type : std::string());

  Refusal refusal{kind.column};
  std::string why;
  // A proposed table that names a column the target cannot hold counts as a refusal made by the
  // proposal, whatever the transfer then did, and no rows are checked.
  if (!run.unholdable.empty()) {
    refusal.said = Refusal::Said::Proposal;
    why = run.unholdable.front();
  } else if (run.ok) {
    EXPECT_EQ(Listed(valuekinds::Differences({kind}, run.expected, run.copied)), "")
        << direction << ": changed behind a success\n" << run.create << run.log;
    return std::nullopt;
  } else {
    // For a failed run, the reason is the "Transfer failed" line of the log.
    why = OutcomeLine(run.log);
    // The value named: by the run's own reason, or with the row's values after the target's.
    EXPECT_TRUE(why.find("column " + kind.column + " ") != std::string::npos ||
                why.find(kind.column + " = ") != std::string::npos)
        << direction << ": the failure does not name the value\n" << run.log;
    // Said::Log when no row reached the target and the log has a line on the column; in every
    // other case the refusal is made by the failing row.
    refusal.said = run.copied.empty() && !LogLineNaming(run.log, kind.column).empty() ? Refusal::Said::Log
                                                                                       : Refusal::Said::FailedRow;
    // The rows written before the failure are whole.
    EXPECT_LE(run.copied.size(), run.expected.size()) << run.log;
    // Only as many source rows as the target received are compared. For example, a failure on row
    // 3 leaves 2 copied rows, and those are matched against source rows 1 and 2.
    run.expected.resize(std::min(run.expected.size(), run.copied.size()));
    EXPECT_EQ(Listed(valuekinds::Differences({kind}, run.expected, run.copied)), "")
        << direction << ": a row written before the failure is changed\n" << run.log;
  }
  std::cout << "refused: " << direction << ": " << kind.column << " (" << kind.type << ") - " << why << "\n";
  return refusal;
}

// `kind` as a column `target` makes and reads back in one of `forms`, the first that serves.
std::optional<Kind> TargetColumn(const Endpoint& target, Kind kind, const std::vector<valuekinds::Form>& forms) {
  // A failed CREATE means the target has no column of this type, so nullopt is returned.
  TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
  const valuekinds::Server server = ServerOf(target.engine);
  if (!valuekinds::CreateValueKindsTable(db.hDbc, server, {kind}, "probe_kind").empty()) return std::nullopt;
  std::optional<Kind> column;
  // The forms are tried in the given order, and the first one ReadAsText accepts without error is
  // kept. The probe table is dropped in every case once it exists.
  for (const valuekinds::Form form : forms) {
    kind.form = form;
    std::string error;
    valuekinds::ReadAsText(db.hDbc, server, {kind}, error, "probe_kind");
    if (error.empty()) {
      column = kind;
      break;
    }
  }
  EXPECT_TRUE(db.ExecDerevi("DROP TABLE " + valuekinds::Quoted(server, "probe_kind")));
  return column;
}

// A target's column of text of any length for `kind`, read back as text, or as bytes where it holds them.
Kind TextColumn(Engine engine, const Kind& kind) {
  // Bytes stay bytes in MariaDB LONGTEXT and SQLite TEXT; PostgreSQL text is always read as text.
  const bool bytes = kind.form == valuekinds::Form::Binary && engine != Engine::Postgres;
  return Kind{.column = kind.column,
              .type = engine == Engine::Mariadb ? "LONGTEXT" : engine == Engine::Postgres ? "text" : "TEXT",
              .form = bytes ? valuekinds::Form::Binary : valuekinds::Form::Text};
}

}  // namespace

// Any engine other than SQLite or PostgreSQL maps to MariaDB.
valuekinds::Server ServerOf(Engine engine) {
  return engine == Engine::Sqlite     ? valuekinds::Server::Sqlite
         : engine == Engine::Postgres ? valuekinds::Server::Postgres
                                      : valuekinds::Server::Mariadb;
}

// Checks the fixture on one server before any transfer: every kind, as read back, must equal its
// recorded expected text.
void ExpectValueKindsAsRecorded(const Endpoint& e) {
  TDereviDB db(nullptr, e.user, e.password, e.dsn, true);
  ASSERT_TRUE(db.Connected);
  const valuekinds::Server server = ServerOf(e.engine);
  const std::vector<Kind> kinds = valuekinds::KindsOf(server);
  ASSERT_EQ(valuekinds::CreateValueKinds(db.hDbc, server, kinds), "");
  std::string error;
  const valuekinds::Rows rows = valuekinds::ReadAsText(db.hDbc, server, kinds, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(Listed(valuekinds::Differences(kinds, valuekinds::ExpectedText(kinds), rows)), "");
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx) and stops at the first byte of
// character width+1. Example: "héllo" with width 2 gives "hé". A width of 0 gives "", and a cut
// made of blanks only also gives "".
std::string FirstCharacters(const std::string& text, std::size_t width) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size(); ++end)
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && characters++ == width) break;
  const std::string cut = text.substr(0, end);
  return cut.substr(0, cut.find_last_not_of(' ') + 1);
}

std::vector<TextRefusal> TextPathRefusals(valuekinds::Server server) {
  // Only SQLite lists a kind its text path is known to refuse; every other server lists none.
  if (server == valuekinds::Server::Sqlite)
    return {{"dbl", "the SQLite driver rounds a double to 15 significant digits, this one beyond the largest double"}};
  return {};
}

// Non-fatal EXPECTs are used because gtest does not allow ASSERT in a constructor, so construction
// goes on after a failure.
TKindTexts::TKindTexts(const Endpoint& e)
    : server_(ServerOf(e.engine)), kinds_(valuekinds::KindsOf(server_)) {
  TDereviDB db(nullptr, e.user, e.password, e.dsn, true);
  EXPECT_TRUE(db.Connected);
  EXPECT_EQ(valuekinds::CreateValueKinds(db.hDbc, server_, kinds_), "");
  // The refused kinds are still created in the source table but are dropped from kinds_, so Select
  // and source_ leave them out; RefusedSelects reaches them on their own.
  for (const TextRefusal& refused : TextPathRefusals(server_))
    kinds_.erase(std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) { return k.column == refused.column; }));
  std::string error;
  source_ = valuekinds::ReadAsText(db.hDbc, server_, kinds_, error);
  EXPECT_EQ(error, "");
}

// Lists only the kinds kept after the refusals were removed, in row order.
std::string TKindTexts::Select() const {
  return "SELECT " + valuekinds::ColumnList(server_, kinds_) + " FROM " +
         valuekinds::Quoted(server_, valuekinds::kTable) + " ORDER BY id";
}

// Gives one SELECT of id and that column for each refused kind, paired with its refusal.
std::vector<std::pair<std::string, TextRefusal>> TKindTexts::RefusedSelects() const {
  std::vector<std::pair<std::string, TextRefusal>> selects;
  for (const TextRefusal& refused : TextPathRefusals(server_))
    selects.emplace_back("SELECT id, " + valuekinds::Quoted(server_, refused.column) + " FROM " +
                             valuekinds::Quoted(server_, valuekinds::kTable) + " ORDER BY id",
                         refused);
  return selects;
}

void TKindTexts::Compare(std::size_t row, std::size_t kind, const valuekinds::Text& written,
                         const valuekinds::Text& wanted) {
  // Equal texts, both NULL included, record nothing.
  if (written == wanted) return;
  auto shown = [](const valuekinds::Text& text) { return text ? "\"" + text->substr(0, 60) + "\"" : "NULL"; };
  // Differences are kept per column name, with rows counted from 1 and texts cut to 60 bytes, so
  // each column collects all its differing rows.
  differing_[kinds_[kind].column] += "row " + std::to_string(row + 1) + ": " + shown(written) + " instead of " +
                                     shown(wanted) + "\n";
}

void TKindTexts::ExpectEveryKindAsItsText() {
  // Reports one failure per column that has differences, with every differing row of that column.
  for (const auto& [column, differences] : differing_) ADD_FAILURE() << column << ":\n" << differences;
}

void ExpectValueKindsTransferred(const Endpoint& source, const Endpoint& target, TargetTable table,
                                 const std::vector<std::string>& columns) {
  // An empty `columns` list means every common kind of the source's server.
  ExpectKindsTransferred(source, target, table, KindsOf(ServerOf(source.engine), columns));
}

void ExpectKindsTransferred(const Endpoint& source, const Endpoint& target, TargetTable table,
                            const std::vector<Kind>& kinds, const std::vector<Kind>& targetColumns) {
  ScriptedHost host;
  KindsRun run;
  RunKinds(source, target, table, kinds, valuekinds::kTable, run, targetColumns);
  if (testing::Test::HasFatalFailure()) return;
  // A proposed table must hold every column, and an existing-table run leaves this list empty.
  EXPECT_EQ(Listed(run.unholdable), "") << run.create;
  ASSERT_TRUE(run.ok) << run.log << run.create;
  EXPECT_EQ(Listed(valuekinds::Differences(kinds, run.expected, run.copied)), "") << run.create;
  // The host records any message box raised during the run, and a copy that is carried whole must
  // raise none.
  EXPECT_TRUE(host.Boxes().empty()) << host.BoxTexts().front();
}

void ExpectValueKindsRefused(const Endpoint& source, const Endpoint& target, TargetTable table,
                             const std::vector<std::string>& columns, const std::string& logged,
                             std::size_t rowsKept) {
  ExpectKindsRefused(source, target, table, KindsOf(ServerOf(source.engine), columns), logged, rowsKept);
}

void ExpectKindsRefused(const Endpoint& source, const Endpoint& target, TargetTable table,
                        const std::vector<Kind>& kinds, const std::string& logged, std::size_t rowsKept,
                        const std::vector<Kind>& targetColumns) {
  ScriptedHost host;
  KindsRun run;
  RunKinds(source, target, table, kinds, valuekinds::kTable, run, targetColumns);
  if (testing::Test::HasFatalFailure()) return;
  // The run must fail, the log must contain `logged`, and exactly `rowsKept` rows must reach the
  // target.
  EXPECT_FALSE(run.ok) << run.log;
  EXPECT_NE(run.log.find(logged), std::string::npos) << run.log;
  ASSERT_EQ(run.copied.size(), rowsKept) << run.log;
  // The kept rows are compared with the first `rowsKept` source rows.
  run.expected.resize(rowsKept);
  EXPECT_EQ(Listed(valuekinds::Differences(kinds, run.expected, run.copied)), "");
}

std::vector<Refusal> RefusedKinds(Engine source, Engine target, TargetTable table) {
  std::vector<Refusal> refused;
  // MariaDB and SQLite keep a double -0 as 0.
  if (source == Engine::Postgres && target != Engine::Postgres) refused.push_back({"dbl_neg_zero"});
  // A SQLite column of numeric affinity keeps a number as a 64-bit integer or the nearest double.
  if (target == Engine::Sqlite && source != Engine::Sqlite && table == TargetTable::Existing) {
    // Example: for a Postgres source into an existing SQLite table, num and num0 are expected to
    // be refused, and dbl_neg_zero is as well because of the rule above.
    refused.push_back({"num"});
    refused.push_back({"num0"});
    if (source == Engine::Mariadb) refused.push_back({"u64"});
  }
  return refused;
}

std::string DirectionName(const TransferDirection& direction) {
  // Example: {Postgres, Sqlite, Existing} gives "PostgresToSqliteExisting".
  auto name = [](Engine e) { return e == Engine::Sqlite ? "Sqlite" : e == Engine::Postgres ? "Postgres" : "Mariadb"; };
  return std::string(name(direction.source)) + "To" + name(direction.target) +
         (direction.table == TargetTable::Proposed ? "Proposed" : "Existing");
}

std::vector<TransferDirection> BothTables(const std::vector<std::pair<Engine, Engine>>& pairs) {
  std::vector<TransferDirection> directions;
  for (const auto& [source, target] : pairs)
    for (const TargetTable table : {TargetTable::Existing, TargetTable::Proposed})
      directions.push_back({source, target, table});
  return directions;
}

void ExpectEveryValueKindWholeOrRefused(Engine sourceEngine, Engine targetEngine, TargetTable table) {
  ScriptedHost host;
  const std::vector<Refusal> refused = RefusedKinds(sourceEngine, targetEngine, table);
  const Endpoint source = EndpointOn(sourceEngine);
  const Endpoint target = EndpointOn(targetEngine);
  const valuekinds::Server from = ServerOf(sourceEngine);
  auto isRefused = [&](const Kind& kind) {
    return std::any_of(refused.begin(), refused.end(), [&](const Refusal& r) { return r.column == kind.column; });
  };
  std::vector<std::string> carried;
  // Every common kind that is not expected to be refused goes into one shared transfer, and that
  // transfer must succeed whole.
  for (const Kind& kind : valuekinds::CommonKindsOf(from))
    if (!isRefused(kind)) carried.push_back(kind.column);
  ASSERT_FALSE(carried.empty());
  {
    SCOPED_TRACE("every kind carried whole");
    ExpectValueKindsTransferred(source, target, table, carried);
  }
  int alone = 0;
  for (const Kind& kind : valuekinds::KindsOf(from)) {
    // Common kinds already carried whole are skipped; every other kind runs alone in its own
    // table, kind_1, kind_2 and so on.
    if (kind.common && !isRefused(kind)) continue;
    SCOPED_TRACE(kind.column);
    const std::optional<Refusal> seen =
        ExpectKindWholeOrRefused(source, target, table, kind, "kind_" + std::to_string(++alone));
    const auto listed = std::find_if(refused.begin(), refused.end(), [&](const Refusal& r) { return r.column == kind.column; });
    // A kind not listed as refused may come through whole or be refused; ExpectKindWholeOrRefused
    // has already checked that the outcome is consistent.
    if (listed == refused.end()) continue;
    ASSERT_TRUE(seen.has_value()) << "carried whole after all";
    // A listed kind must be refused, and refused in the listed way.
    EXPECT_EQ(int(seen->said), int(listed->said));
  }
  EXPECT_TRUE(host.Boxes().empty()) << host.BoxTexts().front();
}

void ExpectCatalogKindsWholeOrRefused(Engine sourceEngine, Engine targetEngine, TargetTable table) {
  ScriptedHost host;
  const Endpoint source = EndpointOn(sourceEngine);
  const Endpoint target = EndpointOn(targetEngine);
  const valuekinds::Server from = ServerOf(sourceEngine);
  std::vector<std::string> types;
  {
    TDereviDB db(nullptr, source.user, source.password, source.dsn, true);
    ASSERT_TRUE(db.Connected);
    std::string error;
    types = valuekinds::CatalogTypes(db.hDbc, from, error);
    ASSERT_EQ(error, "");
  }
  ASSERT_FALSE(types.empty());
  const std::string direction = DirectionText(sourceEngine, targetEngine, table);
  // An existing table on the same engine, or a proposed table, is tried once. Across engines into
  // an existing table, each kind is tried against a column of the same type name and against a
  // text column.
  const bool across = table == TargetTable::Existing && sourceEngine != targetEngine;
  int number = 0;
  auto run = [&](const Kind& kind, const std::string& type, const std::optional<Kind>& existing) {
    // Each run gets its own table name, cat_1, cat_2 and so on.
    const std::string name = "cat_" + std::to_string(++number);
    if (!ExpectKindWholeOrRefused(source, target, table, kind, name, existing))
      std::cout << "whole: " << DirectionText(sourceEngine, targetEngine, table, existing ? existing->type : "")
                << ": " << type << "\n";
  };
  for (const std::string& type : types) {
    SCOPED_TRACE(type);
    const std::optional<valuekinds::CatalogKind> kind = valuekinds::FixtureKind(from, type);
    if (!kind) {
      ADD_FAILURE() << "the catalog lists the kind " << type << ", and the fixture has no values for it";
      continue;
    }
    // Kinds the fixture marks as having no value are printed with the reason and skipped.
    if (!kind->noValue.empty()) {
      std::cout << "no value: " << direction << ": " << type << " - " << kind->noValue << "\n";
      continue;
    }
    // Every catalog kind is moved in a column named "k".
    const Kind moved = valuekinds::AsKind(*kind, "k");
    if (!across) {
      run(moved, type, std::nullopt);
      continue;
    }
    // The tables a user would have made on the target: of the source's own column type where the
    // target has one of that name, and of plain text.
    // A column the server gives no text of (a MariaDB geometry) is read as its bytes.
    if (const std::optional<Kind> same =
            TargetColumn(target, moved, {moved.form, valuekinds::Form::Text, valuekinds::Form::Binary}))
      run(moved, type, *same);
    // The text column is tried whether or not a column of the same type name could be made on the
    // target.
    run(moved, type, TextColumn(targetEngine, moved));
  }
  EXPECT_TRUE(host.Boxes().empty()) << host.BoxTexts().front();
}

}  // namespace exporttest
