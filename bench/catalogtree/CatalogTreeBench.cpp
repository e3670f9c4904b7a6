// A query window's catalog tree filled from catalogs of 500, 2,000 and 10,000 tables, on the
// SQLite3 ODBC driver, the MariaDB driver and the PostgreSQL ODBC driver with "<All Users>" (every schema's tables
// and views and every function, the system's included). Measured against the driver reading the
// same names (the anchor: SQLTables and SQLProcedures with the window's arguments in a bare ODBC
// loop, names bound and fetched, as a careful C programmer would; both timed once connected), the
// two interleaved (anchor, tree, anchor, ...): the fill time from the root's expansion to the
// filled tree, its ratio to the anchor runs around it, and the longest time the window left its
// events unhandled. Every run's counts are checked: the tree holds as many tables and views, and
// procedures, as the driver read. The machine's load is printed before and after.
#include "About.h"
#include "Glob.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "QtHost.h"
#include "ScriptedHost.h"
#include "Todbc.h"
#include "Work.h"
#include "ui_Work.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The catalog sizes run unless the command line names others (catalogtree-bench 2000).
constexpr int kSizes[] = {500, 2000, 10000};
// BENCH_ROUNDS sets the rounds.
const int kRounds = qEnvironmentVariableIsSet("BENCH_ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("BENCH_ROUNDS")) : 5;

struct Source {
  std::string server;  // "SQLite", "PostgreSQL" or "MariaDB"
  std::string dsn;
  std::string user, password;
  std::string catalog;  // the database the window lists, where the driver names one
};

std::string LoadAverage() {
  QFile file("/proc/loadavg");
  if (!file.open(QIODevice::ReadOnly)) return "?";
  return file.readAll().trimmed().toStdString();
}

void Fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------- the catalogs

Source SqliteCatalog(int tables) {
  Source source{"SQLite", "catalog_sqlite_" + std::to_string(tables), "bench", "", ""};
  testenv::addSqliteDsn(source.dsn, testenv::newTempPath(".db"));
  TDereviDB db("bench", "", source.dsn, "");
  if (!db.Connected || !db.ExecDerevi("begin")) Fail("no SQLite database");
  for (int table = 1; table <= tables; ++table)
    db.ExecDerevi("create table t" + std::to_string(table) + " (id integer, name varchar(40))");
  db.ExecDerevi("commit");
  return source;
}

Source PostgresCatalog(int tables) {
  const std::string database = testenv::createPgDatabase("catalog");
  testenv::pgPsql(database, "do $$ begin for i in 1.." + std::to_string(tables) +
                                " loop execute format('create table t%s (id int, name varchar(40))', i); "
                                "end loop; end $$;");
  Source source{"PostgreSQL", "pg_" + database, testenv::pgServer()->user, testenv::pgServer()->password, ""};
  testenv::addPgDsn(source.dsn, database);
  return source;
}

Source MariadbCatalog(int tables) {
  const std::string database = testenv::createMariaDatabase("catalog");
  // A loop on the server: a script of 10,000 statements is longer than one command-line argument
  // may be, and the client would not start. The client must not cut the loop at its semicolons.
  testenv::mariaSql(database, "delimiter //\nbegin not atomic declare i int default 1; while i <= " +
                                  std::to_string(tables) +
                                  " do execute immediate concat('create table t', i, ' (id int, name varchar(40))'); "
                                  "set i = i + 1; end while; end//");
  Source source{"MariaDB", "maria_" + database, testenv::mariaServer()->user, testenv::mariaServer()->password,
                database};
  testenv::addMariaDsn(source.dsn, database);
  return source;
}

// ---------------------------------------------------------------- the anchor

struct Names {
  long tables = 0;  // tables and views
  long procedures = 0;
};

void Check(SQLRETURN rc, const char* what) {
  if (!SQL_SUCCEEDED(rc)) Fail(std::string("anchor: ") + what + " failed");
}

// Fetches every row of the statement's result, its third column (the name) bound; the count.
long FetchNames(SQLHSTMT statement) {
  SQLCHAR name[1024];
  SQLLEN length = 0;
  Check(SQLBindCol(statement, 3, SQL_C_CHAR, name, sizeof name, &length), "SQLBindCol");
  long rows = 0;
  SQLRETURN rc;
  while (SQL_SUCCEEDED(rc = SQLFetch(statement))) ++rows;
  if (rc != SQL_NO_DATA) Fail("anchor: SQLFetch failed");
  SQLCloseCursor(statement);
  SQLFreeStmt(statement, SQL_UNBIND);
  return rows;
}

// The names the window reads at a refresh: tables and views of every owner, then procedures;
// `seconds` gets the time of the reads alone (the window is connected before its fill is timed).
Names ReadNamesBare(const Source& source, bool owners, double& seconds) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT statement = SQL_NULL_HSTMT;
  Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), "environment");
  Check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), "version");
  Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), "connection");
  const std::string connect = "DSN=" + source.dsn + ";UID=" + source.user + ";PWD=" + source.password;
  Check(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0, nullptr,
                         SQL_DRIVER_NOPROMPT),
        "connect");
  Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement), "statement");
  QElapsedTimer clock;
  clock.start();
  Names names;
  SQLCHAR allSchemas[] = "%";
  SQLCHAR anyName[] = "%";
  SQLCHAR types[] = "'TABLE','VIEW'";
  SQLCHAR* catalog = source.catalog.empty() ? nullptr : (SQLCHAR*)source.catalog.c_str();
  Check(SQLTables(statement, catalog, catalog ? SQL_NTS : 0, owners ? allSchemas : nullptr, owners ? SQL_NTS : 0,
                  anyName, SQL_NTS, types, SQL_NTS),
        "SQLTables");
  names.tables = FetchNames(statement);
  SQLUSMALLINT supported = SQL_FALSE;
  SQLGetFunctions(dbc, SQL_API_SQLPROCEDURES, &supported);
  if (supported) {
    Check(SQLProcedures(statement, nullptr, 0, nullptr, 0, nullptr, 0), "SQLProcedures");
    names.procedures = FetchNames(statement);
  }
  seconds = clock.nsecsElapsed() / 1e9;
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return names;
}

struct Timed {
  double seconds = 0;
  Names names;
  double longestGapMs = 0;
};

Timed RunAnchor(const Source& source, bool owners) {
  Timed run;
  run.names = ReadNamesBare(source, owners, run.seconds);
  return run;
}

// ---------------------------------------------------------------- the tree

int ChildCount(QTreeWidgetItem& root, const char* group) {
  for (int child = 0; child < root.childCount(); ++child)
    if (root.child(child)->text(0) == group) return root.child(child)->childCount();
  return -1;
}

Timed RunTree(const Source& source, ScriptedHost& host) {
  LoginRequest login;
  login.dsn = source.dsn;
  login.uid = source.user;
  login.pwd = source.password;
  host.QueueLogin(login);
  auto* window = new TfrmWork();
  window->resize(1000, 700);
  window->show();
  Ui::TfrmWork& ui = *window->Form();
  ui.pgcMain->setCurrentWidget(ui.tbCatalog);
  if (!window->IsConnected()) Fail("the window did not connect to " + source.dsn);
  QTest::qWait(50);

  Timed run;
  QElapsedTimer clock, sinceTick;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    run.longestGapMs = std::max(run.longestGapMs, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.restart();
  });
  QTreeWidgetItem& root = *ui.trvCatalog->topLevelItem(0);
  clock.start();
  sinceTick.start();
  ticker.start();
  ui.trvCatalog->expandItem(&root);
  run.seconds = clock.nsecsElapsed() / 1e9;
  run.longestGapMs = std::max(run.longestGapMs, sinceTick.nsecsElapsed() / 1e6);
  ticker.stop();
  run.names.tables = ChildCount(root, "Tables") + ChildCount(root, "Views");
  run.names.procedures = ChildCount(root, "Procedures");
  delete window;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void RunCatalog(const Source& source, int tables, bool owners, ScriptedHost& host) {
  std::vector<double> anchors, trees, ratios, gaps;
  Names read;
  for (int round = 0; round < kRounds; ++round) {
    const Timed before = RunAnchor(source, owners);
    const Timed tree = RunTree(source, host);
    const Timed after = RunAnchor(source, owners);
    read = before.names;
    if (before.names.tables < tables || tree.names.tables != before.names.tables ||
        tree.names.procedures != before.names.procedures)
      Fail(source.server + ": the tree holds " + std::to_string(tree.names.tables) + " tables and views and " +
           std::to_string(tree.names.procedures) + " procedures, the driver read " +
           std::to_string(before.names.tables) + " and " + std::to_string(before.names.procedures));
    anchors.push_back(before.seconds);
    anchors.push_back(after.seconds);
    trees.push_back(tree.seconds);
    ratios.push_back(tree.seconds / ((before.seconds + after.seconds) / 2));
    gaps.push_back(tree.longestGapMs);
  }
  std::printf("%-10s %6d tables (%ld tables and views, %ld procedures listed): driver reads the names "
              "in %.3f s, the tree fills in %.3f s, ratio median %.2f x (max %.2f), longest unhandled "
              "gap %.0f ms\n",
              source.server.c_str(), tables, read.tables, read.procedures, Median(anchors), Median(trees),
              Median(ratios), *std::max_element(ratios.begin(), ratios.end()),
              *std::max_element(gaps.begin(), gaps.end()));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QTemporaryDir dir;
  OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
  LoadSettingsGlobals();
  testenv::installOdbcIni();
  QtHost qt;
  ScriptedHost host(&qt);
  TfrmAbout about;
  std::printf("load average at start: %s (%d cores)\n", LoadAverage().c_str(), QThread::idealThreadCount());
  std::printf("%d rounds each (anchor, tree, anchor); medians\n", kRounds);
  std::vector<int> sizes(std::begin(kSizes), std::end(kSizes));
  if (argc > 1) sizes.clear();
  for (int arg = 1; arg < argc; ++arg)
    if (const int tables = std::atoi(argv[arg]); tables > 0) sizes.push_back(tables);
    else Fail(std::string("not a number of tables: ") + argv[arg]);
  for (int tables : sizes) RunCatalog(SqliteCatalog(tables), tables, false, host);
  if (testenv::pgServer()) {
    for (int tables : sizes) RunCatalog(PostgresCatalog(tables), tables, true, host);
  } else {
    std::printf("PostgreSQL: no server (run through bench/catalogtree/catalogtree-bench)\n");
  }
  if (testenv::mariaServer()) {
    for (int tables : sizes) RunCatalog(MariadbCatalog(tables), tables, false, host);
  } else {
    std::printf("MariaDB: no server (run through bench/catalogtree/catalogtree-bench)\n");
  }
  std::printf("load average at end: %s\n", LoadAverage().c_str());
  if (!host.BoxTexts().empty()) std::printf("boxes shown: %s\n", host.BoxTexts().front().c_str());
  CloseSettingsKey();
  return 0;
}
