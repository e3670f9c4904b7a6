/*
 * Checks database-to-database transfers: items copied between endpoints, an insert error stopping
 * the run, tables proposed by BuildCreateTable taking every item and every extreme value, and
 * microsecond timestamps reaching SQLite. Each transfer is built with TransferTemplate and run by
 * TXFerData. The result is compared either through Endpoint::Digest or by reading both sides over
 * ODBC with ReadRows, which normalises each value by its column's kind. Each check keeps a
 * ScriptedHost alive for the run, and most of them require that the host recorded no message
 * boxes.
 */
#include "TransferChecks.h"

#include "ProgressWindow.h"

#include "CreateTable.h"
#include "Host.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"
#include "TextRowReader.h"
#include "Todbc.h"
#include "TransferLog.h"
#include "XFerData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace exporttest {

namespace {

std::string Select() { return std::string("SELECT ") + kItemColumns + " FROM items ORDER BY id"; }

enum class ValueKind { Text, Double, Bytes, Timestamp };

// SQL_TIMESTAMP and SQL_TYPE_TIMESTAMP are the ODBC 2 and ODBC 3 codes for the same type. Every
// other type, including dates and decimals, is compared as the driver's text.
ValueKind KindOf(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: return ValueKind::Double;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ValueKind::Bytes;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return ValueKind::Timestamp;
    default: return ValueKind::Text;
  }
}

// "2024-02-29 13:45:10.234500" and "2024-02-29 13:45:10.2345" are the same time.
std::string WithoutTrailingZeros(std::string stamp) {
  if (stamp.find('.') == std::string::npos) return stamp;
  while (stamp.back() == '0') stamp.pop_back();
  if (stamp.back() == '.') stamp.pop_back();
  return stamp;
}

using Row = std::vector<std::optional<std::string>>;

// Every row of `select` as its driver gives it: doubles as their 17 digits, binary as bytes,
// timestamps without trailing zeros of the fraction, anything else as text. `kinds` are the
// columns' kinds, found from the result when empty.
std::vector<Row> ReadRows(const Endpoint& e, const std::string& select, std::vector<ValueKind>& kinds) {
  // Opens its own connection. Kinds are described only while `kinds` has fewer entries than there
  // are columns, so the complete list from a source read is reused for the target read, and both
  // sides are converted the same way. A double is printed with %.17g, enough to round-trip any
  // double, so equal text means equal doubles. A NULL double prints as "0", but isNull then makes
  // the value nullopt.
  TDereviDB db(nullptr, e.user, e.password, e.dsn, true);
  EXPECT_TRUE(db.Connected);
  std::vector<Row> rows;
  if (!db.Connected) return rows;
  SQLHSTMT statement = db.hStmt;
  EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)select.c_str(), SQL_NTS))) << select;
  SQLSMALLINT count = 0;
  SQLNumResultCols(statement, &count);
  for (SQLSMALLINT c = 1; kinds.size() < std::size_t(count); ++c) {
    SQLCHAR name[128];
    SQLSMALLINT nameLength = 0, sqlType = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(statement, SQLUSMALLINT(c), name, sizeof name, &nameLength, &sqlType, &size,
                   &decimals, &nullable);
    kinds.push_back(KindOf(sqlType));
  }
  // A single 64 KB buffer is reused by ReadWholeValue for every value of every row.
  std::vector<char> chunk(65536);
  while (SQL_SUCCEEDED(SQLFetch(statement))) {
    Row& row = rows.emplace_back();
    for (SQLSMALLINT c = 1; c <= count; ++c) {
      const ValueKind kind = kinds[std::size_t(c - 1)];
      std::string value;
      bool isNull = false;
      if (kind == ValueKind::Double) {
        double number = 0;
        SQLLEN indicator = 0;
        SQLGetData(statement, SQLUSMALLINT(c), SQL_C_DOUBLE, &number, 0, &indicator);
        isNull = indicator == SQL_NULL_DATA;
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", number);
        value = text;
      } else {
        const SQLSMALLINT cType = kind == ValueKind::Bytes ? SQL_C_BINARY : SQL_C_CHAR;
        EXPECT_TRUE(SQL_SUCCEEDED(ReadWholeValue(statement, SQLUSMALLINT(c), cType, chunk, value, isNull)))
            << db.ReportError(SQL_ERROR, SQL_HANDLE_STMT, statement);
        if (kind == ValueKind::Timestamp) value = WithoutTrailingZeros(value);
      }
      row.push_back(isNull ? std::nullopt : std::optional<std::string>(value));
    }
  }
  return rows;
}

// Values over 60 bytes are shown by their size and first 40 bytes, so a 100000-byte mismatch does
// not flood the failure message.
std::string Shown(const std::optional<std::string>& value) {
  if (!value) return "NULL";
  return value->size() > 60 ? std::to_string(value->size()) + " bytes starting " + value->substr(0, 40)
                            : "\"" + *value + "\"";
}

}  // namespace

// Items are created on the target too, unless it shares the source's DSN, so that the target's own
// items table serves as the reference digest. The copy table orders the columns differently, so
// the transfer must match them by name. The template is written to a file and read back, so the
// run uses only what the file keeps.
void ExpectItemsCopied(const Endpoint& source, const Endpoint& target) {
  ScriptedHost host;
  source.CreateItems();
  if (target.dsn != source.dsn) target.CreateItems();
  target.CreateCopyTable("copy");
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt exportTemplate = TransferTemplate(file, source, target, "copy", Select());
  ASSERT_TRUE(exportTemplate.WriteToFile());
  TExpFmt read(file, '1');
  ASSERT_TRUE(read.ReadFromFile());
  ProgressWindow window;
  window.logFile = TransferLogName(file);
  TXFerData run(&window);
  EXPECT_TRUE(run.Run(read)) << ReadFile(TransferLogName(file));
  EXPECT_EQ(target.Digest("copy"), target.Digest("items"));
  ASSERT_EQ(window.texts.size(), 2u);
  EXPECT_EQ(window.texts[0], "1:Records exported so far: 0");
  EXPECT_EQ(window.texts[1].rfind("2:Successfully exported 7 in ", 0), 0u) << window.texts[1];
  const std::string log = ReadFile(TransferLogName(file));
  EXPECT_NE(log.find("; New data transfer started\r\n"), std::string::npos);
  EXPECT_NE(log.find("; Every row was written (rows written: 7).\r\n"), std::string::npos) << log;
  EXPECT_LT(log.find("; Every row was written"), log.find("; Transfer complete.\r\n")) << log;
  // The success box waits for the user: the outcome is logged before it shows, with the time
  // the rows were written.
  EXPECT_EQ(window.logAtSuccess, log);
  EXPECT_TRUE(host.Boxes().empty()) << host.BoxTexts().front();
}

// label is NOT NULL, and items row 2 has a NULL label. Row 1 is therefore committed and row 2
// fails, which must end the run without a success message. The log is lowercased so that the
// driver's complaint matches "null" in any case.
void ExpectInsertErrorStopsTheRun(const Endpoint& source, const Endpoint& target) {
  ScriptedHost host;
  source.CreateItems();
  target.Shell("CREATE TABLE strict (id INTEGER, label VARCHAR(20) NOT NULL)");
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt t(file, '0');
  t.SetTransfer(source.user, source.password, source.dsn, target.user, target.password,
                target.dsn, "strict", "", "SELECT id, label FROM items ORDER BY id", "");
  t.SetTargetFields({{"id", 1}, {"label", 1}});
  ProgressWindow window;
  TXFerData run(&window);
  EXPECT_FALSE(run.Run(t));
  EXPECT_EQ(target.Shell("SELECT id, label FROM strict"), "1|plain\n");
  for (const std::string& text : window.texts) EXPECT_EQ(text.find("Successfully"), std::string::npos);
  const std::string log = ReadFile(TransferLogName(file));
  std::string lowered = log;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
  EXPECT_NE(lowered.find("null"), std::string::npos) << log;  // the driver's complaint is logged
  // The log's last lines say how the run ended, counting the one row the target committed.
  const std::size_t outcome = log.find("; Transfer failed at row 2 (rows written: 1): ");
  EXPECT_NE(outcome, std::string::npos) << log;
  EXPECT_EQ(log.find("Every row was written"), std::string::npos) << log;
  EXPECT_LT(outcome, log.find("; Transfer complete.\r\n")) << log;
}

// The source's columns are described on a scoped connection, which is closed before the target's
// is opened. The table name holds a blank, so the proposed DDL must quote it. No column may fall
// back to Not_supported.
void ExpectProposedTableTakesEveryItem(const Endpoint& source, const Endpoint& target) {
  ScriptedHost host;
  source.CreateItems();
  std::vector<TDBFields> columns;
  {
    TDereviDB db(nullptr, source.user, source.password, source.dsn, true);
    ASSERT_TRUE(db.Prepare(Select()));
    ASSERT_TRUE(db.GetResultColumns(columns, nullptr));
  }
  std::string table = "made table";
  std::string create;
  {
    TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
    create = BuildCreateTable(table, columns, CreateTableTargetOf(db));
    EXPECT_EQ(create.rfind("create table " + target.Quoted(table) + " (", 0), 0u) << create;
    EXPECT_EQ(create.find("Not_supported"), std::string::npos) << create;
    ASSERT_TRUE(db.ExecDerevi(create)) << create;
  }
  TExpFmt t = TransferTemplate(testenv::newTempPath(".sxt"), source, target, table, Select());
  TXFerData run(nullptr);
  EXPECT_TRUE(run.Run(t)) << create;
  if (target.dsn != source.dsn) target.CreateItems();
  EXPECT_EQ(target.Digest(target.Quoted(table)), target.Digest("items")) << create;
  EXPECT_TRUE(host.Boxes().empty()) << host.BoxTexts().front();
}

namespace {

// The SQLite driver reads a double with 15 digits: the source's own doubles are read as SQLite's
// text of 20 digits, which reads as the same double.
void ReadSqliteDoublesWhole(const Endpoint& source, const std::vector<TDBFields>& columns,
                            const std::vector<ValueKind>& kinds, std::vector<Row>& rows) {
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    if (kinds[c] != ValueKind::Double) continue;
    std::stringstream lines(source.Shell("SELECT CASE typeof(" + columns[c].Name + ") WHEN 'real' THEN printf('%!.20g', " +
                                         columns[c].Name + ") ELSE " + columns[c].Name + " END FROM extremes ORDER BY id"));
    std::string line;
    for (std::size_t r = 0; r < rows.size() && std::getline(lines, line); ++r) {
      if (!rows[r][c]) continue;
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", std::strtod(line.c_str(), nullptr));
      rows[r][c] = text;
    }
  }
}

}  // namespace

// The source's kinds are reused when reading the target, so both sides are converted the same way.
// Doubles in a SQLite target are checked in SQL. The shell prints 1 when the stored value equals
// the 17-digit expected text, or IS NULL for a NULL, and every other value is compared as read.
void ExpectProposedTableKeepsExtremes(const Endpoint& source, const Endpoint& target) {
  ScriptedHost host;
  source.CreateExtremes();
  const std::string select = std::string("SELECT ") + kExtremeColumns + " FROM extremes ORDER BY id";
  std::vector<TDBFields> columns;
  {
    TDereviDB db(nullptr, source.user, source.password, source.dsn, true);
    ASSERT_TRUE(db.Prepare(select));
    ASSERT_TRUE(db.GetResultColumns(columns, nullptr));
  }
  std::string table = "proposed";
  std::string create;
  {
    TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
    const TCreateTableTarget types = CreateTableTargetOf(db);
    create = BuildCreateTable(table, columns, types);
    EXPECT_TRUE(ColumnsTheTargetCannotHold(columns, types).empty())
        << ColumnsTheTargetCannotHold(columns, types).front();
    ASSERT_TRUE(db.ExecDerevi(create)) << create;
  }
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt t = TransferTemplate(file, source, target, table, select, kExtremeColumns);
  TXFerData run(nullptr);
  ASSERT_TRUE(run.Run(t)) << create << ReadFile(TransferLogName(file));
  std::vector<ValueKind> kinds;
  std::vector<Row> expected = ReadRows(source, select, kinds);
  if (source.engine == Engine::Sqlite) ReadSqliteDoublesWhole(source, columns, kinds, expected);
  const std::vector<Row> copied =
      ReadRows(target, std::string("SELECT ") + kExtremeColumns + " FROM " + table + " ORDER BY id", kinds);
  ASSERT_EQ(expected.size(), 4u);
  ASSERT_EQ(copied.size(), expected.size()) << create;
  // SQLite's driver reads doubles with 15 digits: a SQLite target's are compared where they are.
  const bool sqliteTarget = target.engine == Engine::Sqlite;
  for (std::size_t r = 0; r < expected.size(); ++r)
    for (std::size_t c = 0; c < kinds.size(); ++c)
      if (sqliteTarget && kinds[c] == ValueKind::Double) {
        EXPECT_EQ(target.Shell("SELECT " + columns[c].Name + (expected[r][c] ? " = " + *expected[r][c] : " IS NULL") +
                               " FROM " + table + " WHERE id = " + std::to_string(r + 1)),
                  "1\n")
            << "row " << r + 1 << ", column " << columns[c].Name << " is not " << Shown(expected[r][c]);
      } else {
        EXPECT_EQ(copied[r][c], expected[r][c])
          << "row " << r + 1 << ", column " << columns[c].Name << ": " << Shown(copied[r][c])
          << " instead of " << Shown(expected[r][c]) << "\n" << create;
      }
  EXPECT_TRUE(host.Boxes().empty()) << host.BoxTexts().front();
}

// PostgreSQL and MariaDB need the TIMESTAMP prefix to type the literal, while SQLite stores the
// string as given. The NULL in row 3 is shown as 'null' by coalesce, and rows 1 and 2 must keep
// all six fraction digits.
void ExpectTimestampsReachSqliteWhole(const Endpoint& source) {
  ScriptedHost host;
  const std::string stamp = source.Pick("", "TIMESTAMP ", "TIMESTAMP ");
  source.Shell("CREATE TABLE stamps (id INTEGER, ts " + source.Pick("TIMESTAMP", "TIMESTAMP(6)", "DATETIME(6)") +
               "); INSERT INTO stamps VALUES (1, " + stamp + "'2024-02-29 13:45:10.234567'), (2, " + stamp +
               "'1999-12-31 23:59:59.999999'), (3, NULL);");
  const Endpoint target = SqliteEndpoint();
  target.Shell("CREATE TABLE stamps (id INTEGER, ts TIMESTAMP)");
  TExpFmt t = TransferTemplate(testenv::newTempPath(".sxt"), source, target, "stamps",
                               "SELECT id, ts FROM stamps ORDER BY id", "id, ts");
  TXFerData run(nullptr);
  ASSERT_TRUE(run.Run(t));
  EXPECT_EQ(target.Shell("SELECT id, coalesce(ts, 'null') FROM stamps ORDER BY id"),
            "1|2024-02-29 13:45:10.234567\n2|1999-12-31 23:59:59.999999\n3|null\n");
}

}  // namespace exporttest
