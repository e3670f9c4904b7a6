// What only the PostgreSQL driver offers or needs: output parameters, stored procedures, the
// ADO keys it would otherwise ignore, passwords with separators, its own column types.
#include "DriverFixture.h"

#include "PgTestServer.h"

#include <unistd.h>

namespace {

using PostgresTest = DriverTest;

// Names only driver, host, port and database, so the login must come from Open's user and password
// arguments or from keys the caller appends.
QString ServerOnlyConnectionString(const QString& database) {
  auto server = *testenv::pgServer();
  return QStringLiteral("DRIVER={PostgreSQL};Servername=%1;Port=%2;Database=%3;")
      .arg(QString::fromStdString(server.host))
      .arg(server.port)
      .arg(database);
}

// twice doubles its first argument into the INOUT parameter. The @RESULT entry carries "10", and
// the outcome follows whether the returned value matches it: input 5 gives 10, so the call
// succeeds; input 4 gives 8, so it fails, though the result text still reports the value 8.
TEST_F(PostgresTest, OutputParameterIsCheckedAgainstTheSuccessText) {
  Run("CREATE FUNCTION twice(a VARCHAR, INOUT b VARCHAR) AS $$ BEGIN b := (a::int * 2)::varchar; END $$ LANGUAGE plpgsql");
  auto database = OpenDatabase();
  struct Case {
    const char* input;
    bool succeeds;
    const char* result;
  } cases[] = {{"5", true, "Procedure out parameter @RESULT value 10"},
               {"4", false, "Procedure out parameter @RESULT value 8"}};
  for (const Case& c : cases) {
    CPreparedParamArray params;
    // The unnamed first parameter is the positional input that lands in a.
    params.Add({"", c.input, "", "", ""});
    params.Add({"@RESULT", "", "Y", "10", "0"});
    QString result;
    // The placeholder becomes the named marker ":FIELD2", which reaches the driver as "?".
    EXPECT_EQ(database->ExecutePrepared("{call twice(?, @RESULT)}", params, result), c.succeeds) << c.input;
    EXPECT_EQ(result, c.result);
  }
}

// Open's last argument 3 runs "big_items" as a stored procedure; its filter id > 1 leaves two of
// the three rows CreateItems made.
TEST_F(PostgresTest, StoredProcedureModeReturnsItsRows) {
  CreateItems(3);
  Run("CREATE FUNCTION big_items() RETURNS SETOF items AS $$ SELECT * FROM items WHERE id > 1 $$ LANGUAGE sql");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "big_items", 3)) << error.toStdString();
  EXPECT_EQ(recordset.GetRecordCount(), 2);
}

TEST_F(PostgresTest, AdoKeysAndPasswordsWithSeparatorsConnect) {
  // The process id keeps concurrent runs on one server from sharing a role, and the DROP clears
  // one left by an interrupted run.
  const QString role = QStringLiteral("odd_role_%1").arg(getpid());
  // A leading space, a semicolon and a closing brace each mean something to a connection-string
  // parser (trimming, a key separator, the end of a braced value), so each must survive as part of
  // the password.
  const QString password = QStringLiteral(" lead;semi}brace");
  testenv::pgPsql(databaseName_.toStdString(),
                  QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN PASSWORD ' lead;semi}brace'").arg(role).toStdString());
  QString error;
  CMorvelDatabase byArguments;
  // The password comes in as a bare argument, so the class itself must quote it before it enters
  // the connection string.
  EXPECT_TRUE(byArguments.Open(&error, ServerOnlyConnectionString(databaseName_), role, password)) << error.toStdString();

  // "User ID" alone is ignored by this driver: it must arrive as UID.
  CMorvelDatabase byAdoKeys;
  // In the ADO form the value is braced and its '}' doubled to '}}', the ODBC escape for a closing
  // brace inside braces.
  QString ado = QStringLiteral("Provider=OdbcBridge;") + ServerOnlyConnectionString(databaseName_) +
                QStringLiteral("User ID=%1;Password={ lead;semi}}brace};").arg(role);
  EXPECT_TRUE(byAdoKeys.Open(&error, ado, "", "")) << error.toStdString();

  CMorvelDatabase wrong;
  // A prefix of the password must be rejected, and the failure text must not echo any of it.
  EXPECT_FALSE(wrong.Open(&error, ServerOnlyConnectionString(databaseName_), role, " lead;semi"));
  EXPECT_FALSE(error.contains("lead;semi"));
  // A made-up COM error passes through the object that just tried the password, and the stored
  // last-error text must still hold none of it.
  wrong.dump_com_error(ado::ComError(ado::kUnspecifiedError, "ODBC", "failed"));
  EXPECT_FALSE(wrong.GetLastErrorString().contains("lead"));
}

TEST_F(PostgresTest, ItsOwnTypesHaveTexts) {
  Run("CREATE TABLE own (g UUID, b BIGINT, f BOOLEAN, txt TEXT, n NUMERIC(30,10))");
  Run("INSERT INTO own VALUES ('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', -9000000000123, true, 'long text', "
      "12345678901234567890.0123456789)");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT * FROM own", 0)) << error.toStdString();
  // The UUID went in lower case and is expected upper case. The NUMERIC holds 30 significant
  // digits, more than a double keeps, so it must arrive as the server's text.
  const std::pair<const char*, const char*> cases[] = {
      {"g", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"},
      {"b", "-9000000000123"},
      {"f", "1"},  // booleans arrive as text unless the data source says BoolsAsChar=0
      {"txt", "long text"},
      {"n", "12345678901234567890.0123456789"},
  };
  for (const auto& [column, expected] : cases) {
    QString value;
    EXPECT_TRUE(recordset.GetFieldValue(column, value, "")) << column;
    EXPECT_EQ(value, expected) << column;
  }
  // The same info object is reused, and the GetFieldInfo results are not checked, only the type
  // each call leaves behind.
  CMorvelFieldInfo info;
  recordset.GetFieldInfo("g", &info);
  EXPECT_EQ(info.type, ado::adGUID);
  recordset.GetFieldInfo("n", &info);
  EXPECT_EQ(info.type, ado::adNumeric);
  recordset.GetFieldInfo("txt", &info);
  EXPECT_EQ(info.type, ado::adLongVarChar);
}

TEST_F(PostgresTest, CatalogQueriesListTables) {
  CreateItems(1);
  auto database = OpenDatabase();
  CMorvelRecordset recordset(database.get());
  // The restriction lists catalog, schema and table separated by commas; the empty first entry
  // leaves the catalog unrestricted.
  ASSERT_TRUE(recordset.OpenSchema(ado::adSchemaTables, ",public,items")) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(recordset.GetRecordCount(), 1);
  QString name;
  ASSERT_TRUE(recordset.GetFieldValue("TABLE_NAME", name, ""));
  EXPECT_EQ(name, "items");
  ASSERT_TRUE(recordset.OpenSchema(ado::adSchemaColumns, ",public,items"));
  // One row per column of items, as CreateItems defines it.
  EXPECT_EQ(recordset.GetRecordCount(), 4);
}


TEST_F(PostgresTest, AServerThatGoesAwayGivesErrorsNotCrashes) {
  CreateItems(2);
  auto database = OpenDatabase();
  // The pid must belong to the database's own connection, the one about to be killed, so it is
  // read through that connection.
  QString backend = [&] {
    CMorvelRecordset recordset;
    QString error, pid;
    EXPECT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT pg_backend_pid()", 0));
    recordset.GetFieldValue(0, pid, "");
    return pid;
  }();
  // Inside the transaction the first update stays uncommitted, so losing the backend must discard
  // it.
  database->BeginTransaction();
  QString error;
  ASSERT_TRUE(database->Execute("UPDATE items SET name = 'pending'", error));
  // Terminated from another session, the connection dies mid-transaction.
  Run("SELECT pg_terminate_backend(" + backend + ")");
  EXPECT_FALSE(database->Execute("UPDATE items SET name = 'later'", error));
  // The failure is reported in the class's formatted error text and is not thrown.
  EXPECT_TRUE(error.startsWith("Description = ")) << error.toStdString();
  CMorvelRecordset recordset;
  EXPECT_FALSE(recordset.Open(error, database->GetActiveConnection(), "SELECT * FROM items", 0));
  // Unlike Execute, a commit on the dead link throws.
  EXPECT_ANY_THROW(database->CommitTransaction());
  // The server rolled back the pending update when its backend ended, so no row keeps it.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE name = 'pending'"), "0");
  // A fresh open on the same object works again.
  EXPECT_TRUE(database->Open(&error, "", "", "")) << error.toStdString();
  EXPECT_TRUE(database->Execute("UPDATE items SET name = 'again'", error)) << error.toStdString();
}

TEST_F(PostgresTest, ALongStatementStopsAtTheCommandTimeoutOrRunsWithoutLimit) {
  auto database = OpenDatabase();
  QString error;
  database->SetCommandTimeout(1);
  // A 1-second limit against a 3-second sleep: the server cancels the statement, hence "cancel" in
  // the text.
  EXPECT_FALSE(database->Execute("SELECT pg_sleep(3)", error));
  EXPECT_TRUE(error.contains("cancel", Qt::CaseInsensitive)) << error.toStdString();
  // Zero removes the limit, so a 1.5-second sleep, longer than the earlier limit, completes.
  database->SetCommandTimeout(0);
  EXPECT_TRUE(database->Execute("SELECT pg_sleep(1.5)", error)) << error.toStdString();
}

TEST_F(PostgresTest, AnOutputParameterWithoutASizeTakesTheWholeValue) {
  Run("CREATE FUNCTION longtext(INOUT v VARCHAR) AS $$ BEGIN v := repeat('x', 300) || 'end'; END $$ LANGUAGE plpgsql");
  auto database = OpenDatabase();
  CMorvelCommand command(database.get(), "{call longtext(?)}", ado::adCmdText);
  // Size 0 with a 2-character input, while the function returns 303 characters; the whole value
  // must come back uncut.
  ASSERT_TRUE(command.AddParameter("v", ado::adVarChar, ado::adParamInputOutput, 0, QString("in")));
  ASSERT_TRUE(command.Execute());
  EXPECT_EQ(command.GetCommand()->Parameters().front()->Value().ToPlainText(), QString("x").repeated(300) + "end");
}

// A job inserts row after row with one statement, a commit after each: the server keeps a single
// prepared statement for it on the connection, not one per row nor none at all.
TEST_F(PostgresTest, ARepeatedStatementStaysPreparedOnTheServerAcrossCommits) {
  CreateItems(0);
  auto database = OpenDatabase();
  // Autocommit stays off across the explicit transactions, as the comment above the test expects.
  database->KeepAutocommitOff();
  for (int id = 1; id <= 3; ++id) {
    database->BeginTransaction();
    CPreparedParamArray params;
    params.Add({"", QString::number(id), "", "", ""});
    params.Add({"", QStringLiteral("row %1").arg(id), "", "", ""});
    QString result;
    ASSERT_TRUE(database->ExecutePrepared("INSERT INTO items (id, name) VALUES (?, ?)", params, result))
        << result.toStdString();
    database->CommitTransaction();
  }
  CMorvelRecordset kept;
  QString error;
  // pg_prepared_statements lists only the current session's statements, so it is queried on the
  // database's own connection.
  ASSERT_TRUE(kept.Open(error, database->GetActiveConnection(),
                        "SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE 'INSERT INTO items%'", 0))
      << error.toStdString();
  // -1 cannot be mistaken for the expected count.
  long statements = -1;
  ASSERT_TRUE(kept.GetFieldValue(0, statements));
  EXPECT_EQ(statements, 1);
  EXPECT_EQ(Scalar("SELECT count(*) FROM items WHERE name LIKE 'row %'"), "3");
}

// Each statement has one real marker, the '?' after "id = "; any other '?' sits in an escape
// string, a dollar body or a trailing comment and must not be bound. The value 1 picks row 1,
// whose first column is the literal text.
TEST_F(PostgresTest, MarkersAreNotTakenFromDollarBodiesOrEscapeStrings) {
  Run("CREATE TABLE docs (id INTEGER, data JSONB)");
  Run("INSERT INTO docs VALUES (1, '{\"a\": 1}')");
  Run("INSERT INTO docs VALUES (2, '{\"b\": 1}')");
  auto database = OpenDatabase();
  struct Case {
    const char* statement;
    const char* text;  // the first column of the one row found
  } cases[] = {
      {"SELECT id FROM docs WHERE data @> '{\"a\": 1}' AND id = ?", "1"},
      {"SELECT E'it\\'s ?' FROM docs WHERE id = ?", "it's ?"},
      {"SELECT $$ a ? b $$ FROM docs WHERE id = ?", " a ? b "},
      {"SELECT $q$ it's ? $q$ FROM docs WHERE id = ? -- ?", " it's ? "},
  };
  for (const Case& c : cases) {
    CPreparedParamArray params;
    params.Add({"", "1", "", "", ""});
    CMorvelRecordset recordset;
    QString error, text;
    ASSERT_TRUE(recordset.ExecutePrepared(database->GetActiveConnection(), c.statement, params, error))
        << c.statement << ": " << error.toStdString();
    ASSERT_EQ(recordset.GetRecordCount(), 1) << c.statement;
    ASSERT_TRUE(recordset.GetFieldValue(0, text, ""));
    EXPECT_EQ(text, c.text) << c.statement;
  }
}

TEST_F(PostgresTest, ALostConnectionReportsClosedAndFailsEveryCallWithItsState) {
  auto database = OpenDatabase();
  // This value is replaced by the pid read on the database's own connection, which is the one to
  // terminate.
  QString backend = Scalar("SELECT pg_backend_pid()");
  {
    CMorvelRecordset recordset;
    QString error, pid;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT pg_backend_pid()", 0));
    recordset.GetFieldValue(0, pid, "");
    backend = pid;
  }
  Run("SELECT pg_terminate_backend(" + backend + ")");
  QString error;
  // The first call after the kill is what discovers the loss; IsOpen turns false afterwards.
  EXPECT_FALSE(database->Execute("SELECT 1", error));
  EXPECT_FALSE(database->IsOpen());
  try {
    database->BeginTransaction();
    ADD_FAILURE() << "a transaction began on a lost connection";
  } catch (const ado::ComError& lost) {
    // The failure that lost the link (here the server's 57P01), not a new one.
    EXPECT_FALSE(lost.SqlState().isEmpty());
    // The Execute text holds the thrown description with its newlines removed, so both report the
    // same failure.
    EXPECT_TRUE(error.contains(QString(lost.Description()).remove(QChar(u'\n')))) << error.toStdString();
  }
  QString again;
  EXPECT_FALSE(database->Execute("SELECT 1", again));
  // A later call repeats the stored failure word for word, not a fresh error.
  EXPECT_EQ(again, error);
  CMorvelRecordset recordset;
  EXPECT_FALSE(recordset.Open(again, database->GetActiveConnection(), "SELECT 1", 0));
  // A reopen on the same object clears the lost state.
  EXPECT_TRUE(database->Open(&error, "", "", "")) << error.toStdString();
  EXPECT_TRUE(database->IsOpen());
  EXPECT_TRUE(database->Execute("SELECT 1", error)) << error.toStdString();
}

}  // namespace

namespace {

// json has no equality operator, and the driver describes it as a short text: a row holding one
// is still located and compared, as the text the server keeps.
TEST_F(PostgresTest, RowsHoldingJsonAreEdited) {
  struct Case {
    const char* what;
    const char* columns;
    const char* row;
    const char* query;
    const char* edited;
    const char* stored;
  };
  // The keyed case edits the json column itself; the keyless case edits tag, so the row must be
  // located by its json value, compared as text.
  const std::vector<Case> cases = {
      {"the json column of a keyed row", "id INTEGER PRIMARY KEY, j JSON, tag VARCHAR(10)", "1, '{\"a\": 1}', 'x'",
       "SELECT id, j, tag FROM %1", "j", "SELECT j::text || tag FROM %1"},
      {"another column of a keyless row", "j JSON, tag VARCHAR(10)", "'{\"a\": 1}', 'x'", "SELECT j, tag FROM %1", "tag",
       "SELECT j::text || tag FROM %1"},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    // A table per case, so the second CREATE does not clash with the first.
    const QString table = QStringLiteral("holdsjson%1").arg(k);
    Run(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, c.columns));
    Run(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, c.row));
    auto database = OpenDatabase();
    CMorvelRecordset recordset;
    QString error;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), QString(c.query).arg(table), 0)) << error.toStdString();
    recordset.Edit();
    const bool json = QString(c.edited) == "j";
    ASSERT_TRUE(recordset.SetFieldValue(c.edited, json ? QString("{\"b\": 2}") : QString("y")));
    EXPECT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
    // The json text and tag are concatenated exactly as stored: the new json with the old tag "x",
    // or the old json with the new tag "y".
    EXPECT_EQ(PlainValue(QString(c.stored).arg(table)), json ? QByteArray("{\"b\": 2}x") : QByteArray("{\"a\": 1}y"));
  }
}

}  // namespace
