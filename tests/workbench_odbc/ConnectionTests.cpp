// TDereviDB against a real driver: the SQLite3 ODBC driver, or PostgreSQL or MariaDB through their
// ODBC drivers when built with WORKBENCH_TEST_POSTGRES or WORKBENCH_TEST_MARIADB.
#include "CellGrid.h"
#include "Glob.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "ScriptedHost.h"
#include "Todbc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

#if WORKBENCH_TEST_POSTGRES
constexpr bool kPostgres = true;
#else
constexpr bool kPostgres = false;
#endif
#if WORKBENCH_TEST_MARIADB
constexpr bool kMaria = true;
#else
constexpr bool kMaria = false;
#endif
// True on either server build; SQLite runs take the other branch of each check.
constexpr bool kServer = kPostgres || kMaria;

// The data source name and credentials one connection is opened with.
struct Login {
  std::string dsn;
  std::string user;
  std::string password;
};

// Records the window messages a connection sends and what its error list held at that moment.
class RecordingOwner : public MessageReceiver {
 public:
  // Logs each message with the error list's size at that moment, so a test can show the list was
  // filled before the owner was told.
  std::intptr_t HandleMessage(int message, std::intptr_t, std::intptr_t) override {
    messages.push_back(message);
    errorCounts.push_back(db ? db->ErrorList.size() : 0);
    return 0;
  }
  // Null until a test points it at its connection; until then every recorded count is zero.
  TDereviDB* db = nullptr;
  std::vector<int> messages;
  std::vector<std::size_t> errorCounts;
};

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kPostgres) REQUIRE_PG();
    if (kMaria) REQUIRE_MARIA();
    testenv::installOdbcIni();
  }

  // A data source of its own for the test, with credentials that log in.
  Login NewDataSource() {
    // Static across all tests, so each call gives a new name: wb1, wb2 and so on.
    static int counter = 0;
    // Data source names longer than 32 characters are refused by the driver manager.
    std::string dsn = "wb" + std::to_string(++counter);
    if (kPostgres) {
      auto server = *testenv::pgServer();
      // Server builds get a fresh database per call, kept in the member so GetDatabaseName can be
      // compared against it.
      database = testenv::createPgDatabase("wb");
      testenv::addPgDsn(dsn, database);
      return {dsn, server.user, server.password};
    }
    if (kMaria) {
      auto server = *testenv::mariaServer();
      database = testenv::createMariaDatabase("wb");
      testenv::addMariaDsn(dsn, database);
      return {dsn, server.user, server.password};
    }
    // SQLite gets a new temporary file and fixed credentials.
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    return {dsn, "sabrel", "secret"};
  }

  // The same place with a login that must fail: a wrong password, or a database file that
  // cannot be created.
  Login BadLogin() {
    // A working source is made first, so on a server only the password is wrong.
    Login good = NewDataSource();
    if (kServer) return {good.dsn, good.user, "wrong-password"};
    std::string dsn = good.dsn + "_bad";
    testenv::addSqliteDsn(dsn, "/nonexistent-folder/sub/db.sqlite");
    return {dsn, good.user, good.password};
  }

  // Closing the cursor after each statement lets hStmt be reused; success with info also counts as
  // success.
  static bool exec(TDereviDB& db, const std::string& sql) {
    SQLRETURN rc = SQLExecDirect(db.hStmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
    SQLFreeStmt(db.hStmt, SQL_CLOSE);
    return SQL_SUCCEEDED(rc);
  }

  // Reads the single COUNT(*) value as a signed integer; it starts at -1, so a fetch or read that
  // fails shows as -1 rather than a plausible count.
  static long count(TDereviDB& db, const std::string& table) {
    std::string sql = "SELECT COUNT(*) FROM " + table;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(db.hStmt, (SQLCHAR*)sql.c_str(), SQL_NTS)));
    SQLINTEGER value = -1;
    SQLLEN indicator = 0;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLFetch(db.hStmt)));
    SQLGetData(db.hStmt, 1, SQL_C_SLONG, &value, sizeof value, &indicator);
    SQLFreeStmt(db.hStmt, SQL_CLOSE);
    return value;
  }

  // Builds the text that error boxes and ReportError results are compared against: each record's
  // ErrorLine, joined by newlines, with none trailing.
  static std::string joinedErrorLines(const TDereviDB& db) {
    std::string text;
    for (const TDBError& error : db.ErrorList)
      text += (text.empty() ? "" : "\n") + TDereviDB::ErrorLine(error);
    return text;
  }

  // Records the boxes shown, the login requests and the busy depth, and hands out queued login
  // answers.
  ScriptedHost host;
  std::string database;
};

TEST_F(ConnectionTest, GoodLoginConnectsAndReadsTheDriverInformation) {
  Login login = NewDataSource();
  // Arguments are owner, user, password, data source and the quiet flag; with credentials given,
  // no login dialog is asked for.
  TDereviDB db(nullptr, login.user, login.password, login.dsn, false);
  ASSERT_TRUE(db.Connected);
  EXPECT_TRUE(host.Boxes().empty());
  EXPECT_TRUE(host.LoginRequests().empty());
  EXPECT_EQ(host.BusyDepth(), 0);
  EXPECT_TRUE(db.hDbc);
  EXPECT_TRUE(db.hStmt);
  EXPECT_TRUE(db.AutoCommit);
  EXPECT_EQ(db.DSN, login.dsn);
  EXPECT_EQ(db.GetDBMSName(), kPostgres ? "PostgreSQL" : kMaria ? "MariaDB" : "SQLite");
  if (kServer) {
    EXPECT_EQ(db.GetDatabaseName(), database);
  } else {
    EXPECT_FALSE(db.GetDatabaseName().empty());
  }
  // Only PostgreSQL qualifies names by owner, and only MariaDB quotes identifiers with a backtick.
  EXPECT_EQ(db.OwnerQualified, kPostgres);
  EXPECT_EQ(db.IdentifierQuote, kMaria ? "`" : "\"");
  // the one driver here that names reserved words of its own
  if (!kServer) {
    // Wrapping the list in commas makes the search match SELECT as a whole entry, whether first,
    // last or in the middle.
    EXPECT_NE(("," + db.Keywords + ",").find(",SELECT,"), std::string::npos) << db.Keywords;
  }
  // The driver's ODBC version must read as 02.xx or 03.xx.
  EXPECT_TRUE(std::regex_match(db.DriverODBCVer, std::regex("0[23]\\.[0-9]{2}"))) << db.DriverODBCVer;
  EXPECT_GT(db.MaxColumnNameLen, 0);
  EXPECT_TRUE(db.IsFunctionSupported(SQL_API_SQLGETTYPEINFO));
  EXPECT_TRUE(exec(db, "CREATE TABLE t (id INTEGER)"));

  // The type list is filled while connecting; its VARCHAR entry's prefix and suffix are what text
  // literals are wrapped in.
  ASSERT_FALSE(db.TypeInfoList.empty());
  auto integer = std::find_if(db.TypeInfoList.begin(), db.TypeInfoList.end(),
                              [](const TDBTypeInfo& t) { return t.DataType == SQL_INTEGER; });
  ASSERT_NE(integer, db.TypeInfoList.end());
  EXPECT_GT(std::string(integer->TypeName).size(), 0u);
  auto text = std::find_if(db.TypeInfoList.begin(), db.TypeInfoList.end(),
                           [](const TDBTypeInfo& t) { return t.DataType == SQL_VARCHAR; });
  ASSERT_NE(text, db.TypeInfoList.end());
  EXPECT_STREQ(text->LiteralPrefix, "'");
  EXPECT_STREQ(text->LiteralSuffix, "'");
}

TEST_F(ConnectionTest, BadLoginShowsTheDiagnosticsInAnErrorBox) {
  Login login = BadLogin();
  RecordingOwner owner;
  TDereviDB db(&owner, login.user, login.password, login.dsn, false);
  // A failed connection keeps no handles and leaves the busy state balanced.
  EXPECT_FALSE(db.Connected);
  EXPECT_FALSE(db.hDbc);
  EXPECT_FALSE(db.hStmt);
  EXPECT_EQ(host.BusyDepth(), 0);
  ASSERT_FALSE(db.ErrorList.empty());
  for (const TDBError& error : db.ErrorList) {
    EXPECT_EQ(error.SQLState.size(), 5u);
    EXPECT_TRUE(error.Shown);
  }
  // LastSQLState and LastNativeError mirror the last record, not the first.
  EXPECT_EQ(db.LastSQLState, db.ErrorList.back().SQLState);
  EXPECT_EQ(db.LastNativeError, db.ErrorList.back().NativeError);
  if (kPostgres) {
    EXPECT_EQ(db.ErrorList[0].SQLState, "08001");
    EXPECT_NE(db.ErrorList[0].Message.find("password authentication failed"), std::string::npos);
    // The rejected password must not be echoed in the message.
    EXPECT_EQ(db.ErrorList[0].Message.find("wrong-password"), std::string::npos);
  }
  if (kMaria) {
    EXPECT_EQ(db.ErrorList[0].SQLState, "28000");
    EXPECT_EQ(db.ErrorList[0].NativeError, 1045);
    EXPECT_NE(db.ErrorList[0].Message.find("Access denied"), std::string::npos);
    EXPECT_EQ(db.ErrorList[0].Message.find("wrong-password"), std::string::npos);
  }

  auto boxes = host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "ODBC Error");
  EXPECT_EQ(boxes[0].kind, MessageKind::Warning);
  EXPECT_EQ(boxes[0].owner, &owner);
  EXPECT_EQ(boxes[0].text, joinedErrorLines(db));
  // Each line reads SQL Error State with five characters, then the native code in hexadecimal,
  // then the driver's text.
  EXPECT_TRUE(std::regex_search(
      boxes[0].text, std::regex("^SQL Error State:[0-9A-Z]{5}, Native Error Code: [0-9A-F]+, ODBC Error: ")))
      << boxes[0].text;
  // The owner is told exactly once, however many records there are.
  EXPECT_EQ(owner.messages, std::vector<int>{WM_ODBC_ERROR});
}

TEST_F(ConnectionTest, QuietBadLoginShowsNothingButNotifiesTheOwner) {
  Login login = BadLogin();
  RecordingOwner owner;
  // The quiet flag suppresses the box, so records stay unshown, yet the owner is still sent the
  // message.
  TDereviDB db(&owner, login.user, login.password, login.dsn, true);
  EXPECT_FALSE(db.Connected);
  EXPECT_TRUE(host.Boxes().empty());
  ASSERT_FALSE(db.ErrorList.empty());
  for (const TDBError& error : db.ErrorList) EXPECT_FALSE(error.Shown);
  EXPECT_EQ(owner.messages, std::vector<int>{WM_ODBC_ERROR});
}

TEST_F(ConnectionTest, StatementErrorsAreShownOnQuietConnectionsOnlyWhenForced) {
  Login login = NewDataSource();
  RecordingOwner owner;
  TDereviDB db(&owner, login.user, login.password, login.dsn, true);
  // Pointing the owner at the connection makes HandleMessage record the error count.
  owner.db = &db;
  ASSERT_TRUE(db.Connected);
  SQLRETURN rc = SQLExecDirect(db.hStmt, (SQLCHAR*)"SELECT * FROM no_such_table", SQL_NTS);
  ASSERT_EQ(rc, SQL_ERROR);

  // A quiet connection's report still returns the joined text, only without a box.
  std::string text = db.ReportError(rc, SQL_HANDLE_STMT, db.hStmt);
  EXPECT_TRUE(host.Boxes().empty());
  ASSERT_FALSE(db.ErrorList.empty());
  EXPECT_FALSE(db.ErrorList[0].Shown);
  EXPECT_NE(db.ErrorList[0].Message.find("no_such_table"), std::string::npos);
  // The environment asks for ODBC 2 behaviour: the driver's general error is S1000, not HY000.
  EXPECT_EQ(db.ErrorList[0].SQLState, kPostgres ? "42P01" : kMaria ? "S0002" : "S1000");
  EXPECT_EQ(text, joinedErrorLines(db));
  EXPECT_EQ(owner.messages, std::vector<int>{WM_ODBC_ERROR});
  // One notification, sent after every record was gathered.
  EXPECT_EQ(owner.errorCounts, std::vector<std::size_t>{db.ErrorList.size()});

  // The records stay readable until the statement is used again, so a forced report finds them.
  std::string forced = db.ReportError(rc, SQL_HANDLE_STMT, db.hStmt, kForceBox);
  EXPECT_EQ(forced, text);
  ASSERT_EQ(host.Boxes().size(), 1u);
  EXPECT_EQ(host.Boxes()[0].text, text);
  EXPECT_TRUE(db.ErrorList[0].Shown);
  SQLFreeStmt(db.hStmt, SQL_CLOSE);
}

TEST_F(ConnectionTest, AReportWithoutRecordsStillNotifiesTheOwner) {
  Login login = NewDataSource();
  RecordingOwner owner;
  TDereviDB db(&owner, login.user, login.password, login.dsn, false);
  ASSERT_TRUE(db.Connected);
  // The successful statement, closed by exec, leaves no diagnostic records to read.
  ASSERT_TRUE(exec(db, "SELECT 1"));
  // A leftover record checks that ReportError empties the list before reading new ones.
  db.ErrorList.push_back(TDBError{"HY000", "stale", 1, true});
  EXPECT_EQ(db.ReportError(SQL_ERROR, SQL_HANDLE_STMT, db.hStmt), "");
  EXPECT_TRUE(db.ErrorList.empty());
  EXPECT_TRUE(host.Boxes().empty());
  // With nothing found the result is empty and no box appears, but the owner is still notified.
  EXPECT_EQ(owner.messages, std::vector<int>{WM_ODBC_ERROR});
}

TEST_F(ConnectionTest, WarningsAreReportedAsTheirMessageText) {
  Login login = NewDataSource();
  RecordingOwner owner;
  TDereviDB db(&owner, login.user, login.password, login.dsn, false);
  ASSERT_TRUE(db.Connected);
  // Asking for a cursor the driver cannot give makes it substitute one and say so.
  SQLRETURN rc = kPostgres
                     ? SQLExecDirect(db.hStmt, (SQLCHAR*)"DO $$ BEGIN RAISE WARNING 'careful now'; END $$", SQL_NTS)
                     : SQLSetStmtAttr(db.hStmt, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_DYNAMIC, 0);
  ASSERT_EQ(rc, SQL_SUCCESS_WITH_INFO);
  // Saved to show that reporting a warning leaves LastSQLState as it was.
  std::string state = db.LastSQLState;
  std::string text = db.ReportWarning(rc, SQL_HANDLE_STMT, db.hStmt);
  ASSERT_FALSE(db.ErrorList.empty());
  EXPECT_EQ(db.ErrorList[0].SQLState, "0000");
  EXPECT_EQ(db.ErrorList[0].NativeError, 0);
  // Warning text starts with the message itself, without the state prefix that error lines carry.
  EXPECT_EQ(text.find("SQL Error State"), std::string::npos);
  EXPECT_EQ(text.substr(0, db.ErrorList[0].Message.size()), db.ErrorList[0].Message);
  if (kPostgres) {
    EXPECT_NE(text.find("careful now"), std::string::npos);
  }
  EXPECT_EQ(db.LastSQLState, state);
  ASSERT_EQ(host.Boxes().size(), 1u);
  EXPECT_EQ(host.Boxes()[0].caption, "ODBC Warning");
  EXPECT_EQ(owner.messages, std::vector<int>{WM_ODBC_WARNING});
  SQLFreeStmt(db.hStmt, SQL_CLOSE);
}

TEST_F(ConnectionTest, LoginDialogAnswersAreUsedAndAutocommitOffKeepsWorkUntilCommit) {
  Login login = NewDataSource();
  {
    // Made and destroyed in its own block, so the table exists before the dialog connection opens.
    TDereviDB setup(nullptr, login.user, login.password, login.dsn, false);
    ASSERT_TRUE(exec(setup, "CREATE TABLE orders (id INTEGER)"));
  }
  LoginRequest answer;
  answer.dsn = login.dsn;
  answer.uid = login.user;
  answer.pwd = login.password;
  answer.autoCommit = false;
  // The queued answer is what the host's login dialog returns for the next request.
  host.QueueLogin(answer);
  // Without credentials the constructor asks the host for a login; the request lists the data
  // sources, which must include the new one.
  TDereviDB writer(nullptr, false);
  ASSERT_TRUE(writer.Connected);
  ASSERT_EQ(host.LoginRequests().size(), 1u);
  const std::vector<std::string> listed = host.LoginRequests()[0].dataSources;
  EXPECT_NE(std::find(listed.begin(), listed.end(), login.dsn), listed.end());
  EXPECT_EQ(writer.UID, login.user);
  EXPECT_FALSE(writer.AutoCommit);

  // A second, quiet connection sees only what the writer has committed.
  TDereviDB reader(nullptr, login.user, login.password, login.dsn, true);
  ASSERT_TRUE(reader.Connected);
  ASSERT_TRUE(exec(writer, "INSERT INTO orders VALUES (1)"));
  EXPECT_EQ(count(reader, "orders"), 0);
  // true commits and false rolls back; the rolled-back row is gone from the writer's own view as
  // well.
  writer.EndTransaction(true);
  EXPECT_EQ(count(reader, "orders"), 1);
  ASSERT_TRUE(exec(writer, "INSERT INTO orders VALUES (2)"));
  writer.EndTransaction(false);
  EXPECT_EQ(count(reader, "orders"), 1);
  EXPECT_EQ(count(writer, "orders"), 1);
  writer.EndTransaction(true);
  EXPECT_TRUE(host.Boxes().empty());
}

TEST_F(ConnectionTest, SetAutoCommitOffOnAnOpenConnection) {
  Login login = NewDataSource();
  TDereviDB writer(nullptr, login.user, login.password, login.dsn, false);
  TDereviDB reader(nullptr, login.user, login.password, login.dsn, false);
  ASSERT_TRUE(exec(writer, "CREATE TABLE t (id INTEGER)"));
  // Turning autocommit off on a connection already open holds the insert back from other
  // connections until the commit.
  ASSERT_TRUE(writer.SetAutoCommitOff());
  EXPECT_FALSE(writer.AutoCommit);
  ASSERT_TRUE(exec(writer, "INSERT INTO t VALUES (1)"));
  EXPECT_EQ(count(reader, "t"), 0);
  writer.EndTransaction(true);
  EXPECT_EQ(count(reader, "t"), 1);
}

TEST_F(ConnectionTest, ClosingWithAnOpenTransactionRollsBackAndReleasesTheDatabase) {
  Login login = NewDataSource();
  {
    TDereviDB setup(nullptr, login.user, login.password, login.dsn, false);
    ASSERT_TRUE(exec(setup, "CREATE TABLE t (id INTEGER)"));
  }
  {
    TDereviDB writer(nullptr, login.user, login.password, login.dsn, false);
    ASSERT_TRUE(writer.SetAutoCommitOff());
    ASSERT_TRUE(exec(writer, "INSERT INTO t VALUES (1)"));
  }
  // The writer was destroyed with its insert uncommitted; a new connection sees no rows and can
  // still write, so the closed connection holds no lock.
  TDereviDB after(nullptr, login.user, login.password, login.dsn, false);
  EXPECT_EQ(count(after, "t"), 0);
  EXPECT_TRUE(exec(after, "INSERT INTO t VALUES (2)"));
  EXPECT_EQ(count(after, "t"), 1);
}

TEST_F(ConnectionTest, CancelledLoginFailsWithoutAReport) {
  NewDataSource();
  RecordingOwner owner;
  // No answer is queued, so the login request ends as cancelled: no box, no message, no records.
  TDereviDB db(&owner, false);
  EXPECT_FALSE(db.Connected);
  EXPECT_EQ(host.LoginRequests().size(), 1u);
  EXPECT_TRUE(host.Boxes().empty());
  EXPECT_TRUE(owner.messages.empty());
  EXPECT_TRUE(db.ErrorList.empty());
}

TEST_F(ConnectionTest, ServerSideCursorStillReadsEveryRowOneAtATime) {
  Login login = NewDataSource();
  // Both trailing flags are set; afterwards the connection reports a server-side cursor.
  LoginRequest answer{{}, login.dsn, login.user, login.password, true, true};
  host.QueueLogin(answer);
  TDereviDB db(nullptr, true);
  ASSERT_TRUE(db.Connected);
  EXPECT_TRUE(db.ServerSideCursor);
  // Counts 1 to 25 without a table, so the rows and their order are known in advance.
  const std::string query =
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 25) "
      "SELECT x FROM n ORDER BY x";
  std::vector<std::string> expected;
  for (int x = 1; x <= 25; ++x) expected.push_back(std::to_string(x));

  // Fetch and GetData, as the tools read.
  ASSERT_TRUE(db.ExecDerevi(query));
  std::vector<std::string> fetched;
  while (db.Fetch()) fetched.push_back(db.GetData(1, 64));
  db.CloseQuery();
  EXPECT_EQ(fetched, expected);

  // The catalog page's browse.
  CellGrid grid;
  // QueryToGrid returns the 25 rows read; grid row 0 holds the titles, so data starts at row 1,
  // and the list is cut or padded to 25 to compare only data rows.
  EXPECT_EQ(db.QueryToGrid(query, grid, 100), 25);
  std::vector<std::string> browsed;
  for (std::size_t row = 1; row < grid.cells.size(); ++row) browsed.push_back(grid.cells[row][0]);
  browsed.resize(25);
  EXPECT_EQ(browsed, expected);
}

TEST_F(ConnectionTest, LongCredentialsAreCutToTheirBuffers) {
  Login login = NewDataSource();
  // Credentials longer than their buffers are cut: 200 user characters keep 107, 80 password
  // characters keep 63.
  TDereviDB db(nullptr, std::string(200, 'u'), std::string(80, 'p'), login.dsn, true);
  EXPECT_EQ(db.UID, std::string(107, 'u'));
  EXPECT_EQ(db.PWD, std::string(63, 'p'));
  EXPECT_EQ(db.DSN, login.dsn);
}

TEST_F(ConnectionTest, BatchConnectionWritesItsFailureToTheOutputFile) {
  Login login = BadLogin();
  std::string output = testenv::newTempPath(".out");
  { std::ofstream existing(output); existing << "earlier\r\n"; }
  // The batch constructor takes an output file instead of an owner and runs quiet.
  TDereviDB db(login.user, login.password, login.dsn, output);
  EXPECT_FALSE(db.Connected);
  EXPECT_TRUE(db.Quiet);
  EXPECT_TRUE(host.Boxes().empty());
  std::ifstream in(output, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The failure is appended after the earlier text, as the joined error lines plus CRLF, without
  // the password.
  EXPECT_EQ(text.str(), "earlier\r\n" + joinedErrorLines(db) + "\r\n");
  EXPECT_EQ(text.str().find(login.password), std::string::npos);
}

TEST_F(ConnectionTest, DataSourcesAreListed) {
  Login login = NewDataSource();
  TDereviDB db(nullptr, login.user, login.password, login.dsn, false);
  std::vector<std::string> names;
  ASSERT_TRUE(db.GetDataSources(&names));
  EXPECT_NE(std::find(names.begin(), names.end(), login.dsn), names.end());
  // A null list is refused with a box, even on this non-quiet connection.
  EXPECT_FALSE(db.GetDataSources(nullptr));
  ASSERT_EQ(host.Boxes().size(), 1u);
  EXPECT_EQ(host.Boxes()[0].text, "Memory is not allocated for the TStringList object");
}

}  // namespace
