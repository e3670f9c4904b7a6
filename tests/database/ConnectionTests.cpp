// Connections, statements without rows, transactions and prepared execution on a real driver.
#include "DriverFixture.h"

#include <QString>
#include <QThread>

namespace {

using ConnectionTest = DriverTest;

// Opens with the fixture's string and checks that GetConnectionString returns it unchanged. A bad
// string must then fail with a single line that starts "Description = ".
TEST_F(ConnectionTest, OpensGoodAndRefusesBadConnectionsWithAOneLineError) {
  CMorvelDatabase database;
  QString error;
  EXPECT_FALSE(database.IsOpen());
  ASSERT_TRUE(database.Open(&error, connectionString_, "", "")) << error.toStdString();
  EXPECT_TRUE(database.IsOpen());
  EXPECT_EQ(database.GetConnectionString(), connectionString_);
  database.Close();
  EXPECT_FALSE(database.IsOpen());

  CMorvelDatabase bad;
  // SQLite is made to fail through an unknown DSN, the servers through a wrong password appended
  // to the working string.
  QString badString = IsSqlite() ? QStringLiteral("DSN=no_such_source;") : connectionString_ + "PWD=wrong;";
  ASSERT_FALSE(bad.Open(&error, badString, "", ""));
  EXPECT_TRUE(error.startsWith("Description = ")) << error.toStdString();
  EXPECT_TRUE(error.contains(", Code meaning = Unspecified error")) << error.toStdString();
  EXPECT_FALSE(error.contains('\n'));
  EXPECT_FALSE(bad.IsOpen());
  // Open and Execute leave the recorded last error alone.
  EXPECT_EQ(bad.GetLastError(), 0u);
  EXPECT_TRUE(bad.GetLastErrorString().isEmpty());
}

TEST_F(ConnectionTest, OpenWithEmptyTextsUsesTheStoredStringAndReopens) {
  CMorvelDatabase database;
  database.SetConnectionString(connectionString_);
  // A timeout of 0 is set before opening, and the open must still succeed with it.
  database.SetConnectionTimeout(0);
  QString error;
  // Empty connection text, user and password: the string stored by SetConnectionString is used.
  ASSERT_TRUE(database.Open(&error, "", "", "")) << error.toStdString();
  // Opening an open connection closes it and opens it again with the stored string.
  ASSERT_TRUE(database.Open(&error, "", "", "")) << error.toStdString();
  EXPECT_TRUE(database.IsOpen());
}

TEST_F(ConnectionTest, ExecuteCountsAffectedRecordsAndReportsFailures) {
  CreateItems(5);
  auto database = OpenDatabase();
  QString error;
  // Ids 1 to 3 exist among the five rows, so 3 are affected. A DELETE matching nothing gives 0,
  // and a failed statement also leaves the count at 0.
  ASSERT_TRUE(database->Execute("UPDATE items SET amount = 0 WHERE id <= 3", error)) << error.toStdString();
  EXPECT_EQ(database->GetRecordsAffected(), 3);
  ASSERT_TRUE(database->Execute("DELETE FROM items WHERE id = 99", error));
  EXPECT_EQ(database->GetRecordsAffected(), 0);
  EXPECT_FALSE(database->Execute("UPDATE no_such_table SET x = 1", error));
  EXPECT_TRUE(error.startsWith("Description = ")) << error.toStdString();
  EXPECT_FALSE(error.contains('\n'));
  EXPECT_EQ(database->GetRecordsAffected(), 0);
}

TEST_F(ConnectionTest, EachStatementLeavesNothingOpenForTheNext) {
  CreateItems(5);
  auto database = OpenDatabase();
  struct Step {
    const char* sql;
    bool succeeds;
    int affected;  // -1: not checked
  };
  // Rows nobody reads and a failure in between must not hold up the statements after them (a
  // result left open would lock the table that the last step drops).
  const Step steps[] = {
      {"SELECT id FROM items", true, -1},
      {"UPDATE no_such_table SET x = 1", false, -1},
      {"SELECT id FROM items WHERE id > 1", true, -1},
      {"UPDATE items SET amount = 0 WHERE id <= 2", true, 2},
      {"DELETE FROM items WHERE id = 5", true, 1},
      {"DROP TABLE items", true, -1},
  };
  for (const Step& step : steps) {
    QString error;
    // On a mismatch the SQL and the error text are printed together.
    EXPECT_EQ(database->Execute(step.sql, error), step.succeeds) << step.sql << ": " << error.toStdString();
    if (step.affected >= 0) {
      EXPECT_EQ(database->GetRecordsAffected(), step.affected) << step.sql;
    }
  }
}

// Scalar reads through a connection of its own. The count is 1 while the insert is pending, 2
// after the commit, and still 2 after the rolled-back insert.
TEST_F(ConnectionTest, CommitAndRollbackAreSeenFromASecondConnection) {
  CreateItems(1);
  auto database = OpenDatabase();
  QString error;
  // The test expects BeginTransaction to return 1 and both commit and rollback to return 0.
  EXPECT_EQ(database->BeginTransaction(), 1);
  ASSERT_TRUE(database->Execute("INSERT INTO items (id, name) VALUES (10, 'kept')", error)) << error.toStdString();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "1");
  EXPECT_EQ(database->CommitTransaction(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "2");

  database->BeginTransaction();
  ASSERT_TRUE(database->Execute("INSERT INTO items (id, name) VALUES (11, 'dropped')", error));
  EXPECT_EQ(database->RollbackTransaction(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "2");

  // Outside a transaction each statement commits on its own again.
  ASSERT_TRUE(database->Execute("INSERT INTO items (id, name) VALUES (12, 'auto')", error));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "3");
}

// Each misuse throws ado::ComError rather than returning a code: a commit or rollback with no
// transaction open, a second begin inside a transaction, and a begin on a closed connection.
TEST_F(ConnectionTest, TransactionMisuseIsPassedOnAsAComError) {
  auto database = OpenDatabase();
  EXPECT_THROW(database->CommitTransaction(), ado::ComError);
  EXPECT_THROW(database->RollbackTransaction(), ado::ComError);
  database->BeginTransaction();
  EXPECT_THROW(database->BeginTransaction(), ado::ComError);
  // The rollback ends the open transaction, so the begin after Close fails only because the
  // connection is closed.
  database->RollbackTransaction();
  database->Close();
  EXPECT_THROW(database->BeginTransaction(), ado::ComError);
}

// The connection is closed with the insert uncommitted; the second connection still counts only
// CreateItems' one row.
TEST_F(ConnectionTest, ClosingWithAnOpenTransactionRollsItBack) {
  CreateItems(1);
  {
    auto database = OpenDatabase();
    database->BeginTransaction();
    QString error;
    ASSERT_TRUE(database->Execute("INSERT INTO items (id, name) VALUES (20, 'lost')", error));
    database->Close();
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "1");
}

// The server ends the session inside a transaction or between two, as a row-by-row run meets it:
// the first call that reaches the server fails, the connection reads closed, and no work done
// after the loss is committed.
TEST_F(ConnectionTest, ALinkLostInsideOrBetweenTransactionsFailsTheNextCallAndCommitsNothing) {
  if (IsSqlite()) GTEST_SKIP() << "a SQLite file has no link to lose";
  CreateItems(0);
  struct Case {
    const char* name;
    bool inTransaction;  // lost after the row's statement, before its commit
    // autocommitKeptOff calls KeepAutocommitOff before the run; prepared inserts through
    // ExecutePrepared instead of Execute.
    bool autocommitKeptOff;
    bool prepared;
  };
  const Case cases[] = {
      {"before the commit", true, false, false},
      {"before the commit, autocommit kept off", true, true, false},
      {"before the commit, prepared", true, true, true},
      {"between transactions", false, false, false},
      {"between transactions, autocommit kept off", false, true, false},
      {"between transactions, prepared", false, true, true},
      {"between transactions, prepared, autocommit switched", false, false, true},
  };
  // The table is shared by all cases, so each case takes two fresh ids: delivered, committed
  // before the loss, and afterLoss, which must never be committed.
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto database = OpenDatabase();
    CMorvelRecordset recordset;
    QString error, session;
    // Reads the server's id for this very session so another connection can end it.
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(),
                               IsMaria() ? "SELECT CONNECTION_ID()" : "SELECT pg_backend_pid()", 0))
        << error.toStdString();
    recordset.GetFieldValue(0, session, "");
    recordset.Close();
    if (c.autocommitKeptOff) database->KeepAutocommitOff();
    auto insert = [&](int row) {
      if (!c.prepared) return database->Execute(QStringLiteral("INSERT INTO items (id) VALUES (%1)").arg(row), error);
      CPreparedParamArray params;
      params.Add({"", QString::number(row), "", "", ""});
      return database->ExecutePrepared("INSERT INTO items (id) VALUES (?)", params, error);
    };
    const int delivered = ++id, afterLoss = ++id;
    database->BeginTransaction();
    ASSERT_TRUE(insert(delivered)) << error.toStdString();
    database->CommitTransaction();
    if (c.inTransaction) {
      database->BeginTransaction();
      ASSERT_TRUE(insert(afterLoss)) << error.toStdString();
    }
    // Run ends the session from a separate connection. The loop then polls up to 100 times at 50
    // ms, about 5 seconds, until the session has left the server's session list.
    Run(IsMaria() ? "KILL " + session : "SELECT pg_terminate_backend(" + session + ")");
    const QString sessions = IsMaria() ? "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + session
                                       : "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + session;
    for (int wait = 0; wait < 100 && Scalar(sessions) != "0"; ++wait) QThread::msleep(50);

    bool failed = false;
    // Between transactions, the first call to reach the server is the new begin and insert; inside
    // one, it is the commit. Either a false return or a thrown ComError counts as the failure.
    try {
      if (!c.inTransaction) {
        database->BeginTransaction();
        failed = !insert(afterLoss);
      }
      // Commits only if the insert has not already failed.
      if (!failed) database->CommitTransaction();
    } catch (const ado::ComError& lost) {
      failed = true;
      if (c.inTransaction) {
        // The commit went out on the lost link: whether the server took it, no client can tell.
        EXPECT_TRUE(lost.Description().contains("whether the transaction was committed is not known"))
            << lost.Description().toStdString();
      }
    }
    EXPECT_TRUE(failed);
    // After the loss the connection reads closed, the delivered row is present exactly once, and
    // the after-loss row is absent.
    EXPECT_FALSE(database->IsOpen());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM items WHERE id = %1").arg(delivered)), "1");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM items WHERE id = %1").arg(afterLoss)), "0");
  }
}

TEST_F(ConnectionTest, PreparedExecutionBindsValuesAndNulls) {
  CreateItems(0);
  auto database = OpenDatabase();
  CPreparedParamArray params;
  params.Add({"", "7", "", "", ""});
  params.Add({"", "", "", "", ""});  // empty value: NULL
  params.Add({"", "2.50", "", "", ""});
  // result starts as "untouched" so the test can show that a success clears it to empty.
  QString result = "untouched";
  ASSERT_TRUE(database->ExecutePrepared("INSERT INTO items (id, name, amount) VALUES (?, ?, ?)", params, result))
      << result.toStdString();
  EXPECT_TRUE(result.isEmpty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE id = 7 AND name IS NULL"), "1");
  // The bound "2.50" reads back through Scalar as "2.5".
  EXPECT_EQ(Scalar("SELECT amount FROM items WHERE id = 7"), "2.5");

  CPreparedParamArray none;
  // An empty parameter array runs the statement with no bindings at all.
  ASSERT_TRUE(database->ExecutePrepared("DELETE FROM items", none, result));
  EXPECT_TRUE(result.isEmpty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "0");

  // Three values are still bound, but the table does not exist, so the failure text comes back in
  // result.
  EXPECT_FALSE(database->ExecutePrepared("INSERT INTO nowhere VALUES (?)", params, result));
  EXPECT_TRUE(result.startsWith("Description = ")) << result.toStdString();
}

// One execution of the repeated insert: its three values as text (empty binds NULL), whether the
// insert succeeds, and how its transaction ends.
struct RepeatedRow {
  const char* id;
  QString name;
  const char* amount;
  bool succeeds;
  enum { Plain, Committed, RolledBack } transaction;
};

// One statement executed again and again, as a job does row by row: each execution binds its own
// values, whatever the earlier ones held (longer, NULL, failing) and however their transactions
// ended, and a second statement between them does not disturb the first.
TEST_F(ConnectionTest, PreparedExecutionRepeatedWithEachRowsValues) {
  CreateItems(0);
  auto database = OpenDatabase();
  const QString insert = "INSERT INTO items (id, name, amount) VALUES (?, ?, ?)";
  // Traced rows. Row 2 binds empty texts as NULL after row 1's values. Row 3 binds 35 euro signs,
  // 105 UTF-8 bytes, into VARCHAR(40). The second id 1 breaks the primary key and is rolled back,
  // and row 4 then succeeds. Row 5 is rolled back, so ids 1, 2, 3, 4 and 6 remain: five rows.
  const RepeatedRow rows[] = {
      {"1", "a", "1.5", true, RepeatedRow::Plain},
      {"2", "", "", true, RepeatedRow::Plain},
      {"3", QString(35, QChar(0x20AC)), "123456.75", true, RepeatedRow::Committed},
      {"1", "twice", "2", false, RepeatedRow::RolledBack},
      {"4", "after a failure", "2", true, RepeatedRow::Plain},
      {"5", "rolled back", "3", true, RepeatedRow::RolledBack},
      {"6", "b", "", true, RepeatedRow::Committed},
  };
  for (const RepeatedRow& row : rows) {
    if (row.transaction != RepeatedRow::Plain) database->BeginTransaction();
    CPreparedParamArray params;
    params.Add({"", row.id, "", "", ""});
    params.Add({"", row.name, "", "", ""});
    params.Add({"", row.amount, "", "", ""});
    QString result;
    EXPECT_EQ(database->ExecutePrepared(insert, params, result), row.succeeds) << row.id << " " << result.toStdString();
    // A second prepared statement runs between inserts. Its WHERE matches only the row named 'b',
    // so only row 6 becomes "seen 6".
    CPreparedParamArray rename;
    rename.Add({"", QStringLiteral("seen %1").arg(row.id), "", "", ""});
    rename.Add({"", row.id, "", "", ""});
    if (row.succeeds) {
      ASSERT_TRUE(database->ExecutePrepared("UPDATE items SET name = ? WHERE id = ? AND name = 'b'", rename, result));
    }
    if (row.transaction == RepeatedRow::Committed) database->CommitTransaction();
    if (row.transaction == RepeatedRow::RolledBack) database->RollbackTransaction();
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "5");
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 1"), "a");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE id = 2 AND name IS NULL AND amount IS NULL"), "1");
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 3"), QString(35, QChar(0x20AC)));
  EXPECT_EQ(Scalar("SELECT amount FROM items WHERE id = 3"), "123456.75");
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 4"), "after a failure");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE id = 5"), "0");
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 6"), "seen 6");
}

TEST_F(ConnectionTest, MultiByteTextIsNotCutByParameterSizes) {
  // The body is 32 characters, 33 UTF-16 units (the emoji takes two) and 96 UTF-8 bytes (30×3 + 2
  // + 4), and it must read back whole.
  Run("CREATE TABLE texts (id INTEGER, body VARCHAR(200))");
  auto database = OpenDatabase();
  // Three bytes per character in UTF-8, one UTF-16 unit each.
  const QString euros = QString(30, QChar(0x20AC)) + QStringLiteral("ü\U0001F600");
  CPreparedParamArray params;
  params.Add({"", "1", "", "", ""});
  params.Add({"", euros, "", "", ""});
  QString result;
  ASSERT_TRUE(database->ExecutePrepared("INSERT INTO texts VALUES (?, ?)", params, result)) << result.toStdString();
  EXPECT_EQ(Scalar("SELECT body FROM texts WHERE id = 1"), euros);
}

TEST_F(ConnectionTest, AnOutputParameterWithoutFailureTextIsNotChecked) {
  CreateItems(0);
  auto database = OpenDatabase();
  CPreparedParamArray params;
  params.Add({"", "5", "y", "0", "1"});  // lower-case "y": a plain input
  params.Add({"", "x", "Y", "0", ""});   // no failure text: no check
  QString result;
  ASSERT_TRUE(database->ExecutePrepared("INSERT INTO items (id, name) VALUES (?, ?)", params, result))
      << result.toStdString();
  // Both values were bound as plain inputs, so the insert stores "x" and no failure text is
  // returned.
  EXPECT_TRUE(result.isEmpty());
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 5"), "x");
}

}  // namespace
