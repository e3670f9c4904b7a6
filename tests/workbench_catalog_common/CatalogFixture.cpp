/*
 * Holds the shared parts of the catalog fixture: a one-shot statement runner, the schema
 * statements every driver's database receives, a recorder for progress messages, and the per-test
 * setup. SetUp makes the suite's driver, skips or fails when the server cannot be reached, then
 * connects with the recorder as owner. It then clears the host's boxes and the recorded texts, so
 * anything sent during connection is not counted by a test. Names turns a table list into
 * owner-qualified names for comparison.
 */
#include "CatalogFixture.h"

#include "PgTestServer.h"
#include "TestServerSupport.h"

bool CatalogDriver::Execute(TDereviDB& db, const std::string& sql) {
  SQLRETURN rc = SQLExecDirect(db.hStmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                               SQL_NTS);
  // The cursor is closed whether or not the statement returned rows, so hStmt is free for the next
  // call. Success is judged only by the return code of SQLExecDirect.
  SQLFreeStmt(db.hStmt, SQL_CLOSE);
  return SQL_SUCCEEDED(rc);
}

const std::vector<std::string>& CommonFixtureSchema() {
  static const std::vector<std::string> statements = {
      R"(CREATE TABLE "Customers" ("ID" INTEGER PRIMARY KEY, "Name" VARCHAR(40) NOT NULL,
                                   "City" VARCHAR(30)))",
      // "b" follows "Amount" so that its NULL scale comes right after a scale of 2.
      R"(CREATE TABLE "Orders" ("OrderID" INTEGER PRIMARY KEY,
                                "CustID" INTEGER REFERENCES "Customers"("ID"),
                                "Amount" DECIMAL(10,2), "b" VARCHAR(10), "a" INTEGER))",
      R"(CREATE UNIQUE INDEX "ix1" ON "Orders"("a", "b"))",
      R"(CREATE INDEX "ixAmount" ON "Orders"("Amount" DESC))",
      R"(CREATE TABLE "NoKey" ("x" INTEGER))",
      // "_" is a wildcard in catalog patterns: "my_tab" must not also read "myXtab".
      R"(CREATE TABLE "my_tab" ("x" INTEGER))",
      R"(CREATE TABLE "myXtab" ("y" INTEGER, "z" INTEGER))",
      R"(CREATE VIEW "BigOrders" AS SELECT "OrderID", "Amount" FROM "Orders" WHERE "Amount" > 100)",
  };
  return statements;
}

std::intptr_t ProgressRecorder::HandleMessage(int message, std::intptr_t wParam,
                                              std::intptr_t lParam) {
  // Only progress messages with wParam 1 are kept. lParam is read as a C string and copied into a
  // std::string at once, so the sender's buffer need not outlive the call.
  if (message == WM_CATALOG_PROGRESS && wParam == 1) {
    texts.emplace_back(reinterpret_cast<const char*>(lParam));
  }
  return 0;
}

void CatalogTest::SetUp() {
  driver = MakeCatalogDriver();
  if (!driver->Available()) {
    // When servers are required, an unreachable server fails the test instead of skipping it.
    if (testenv::serversRequired()) FAIL() << "test server not reachable";
    GTEST_SKIP() << "test server not reachable";
  }
  db = driver->Connect(&progress);
  ASSERT_TRUE(db && db->Connected);
  // Runs after Connect, so boxes and progress texts from connecting are dropped before the test
  // body starts.
  host.Clear();
  progress.texts.clear();
}

std::vector<std::string> CatalogTest::Names(const TDBTableList& list) const {
  std::vector<std::string> names;
  for (const auto& table : list) {
    // Records without an owner appear as the bare name, matching CatalogDriver::Qualified.
    names.push_back(table->Owner.empty() ? table->Name : table->Owner + "." + table->Name);
  }
  return names;
}
