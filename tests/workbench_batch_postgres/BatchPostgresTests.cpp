// Batch runs on the PostgreSQL driver: a script of several statements is one call, and every
// result it returns is written, byte for byte.
#include "BatchTestSupport.h"
#include "OutputValueKinds.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "Todbc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using batchtest::ReadFile;
using batchtest::RunSabrel;
using batchtest::WriteFile;

class PostgresBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PG();
    server = *testenv::pgServer();
    database = testenv::createPgDatabase("batch");
    dsn = database;
    testenv::addPgDsn(dsn, database);
    output = testenv::newTempPath(".txt");
    testenv::pgPsql(database,
                    "CREATE TABLE people (id INTEGER, name VARCHAR(10), note TEXT);"
                    "INSERT INTO people VALUES (1, 'Ada', 'first'), (2, NULL, NULL), "
                    "(3, 'Grace', '')");
  }

  std::string Script(const std::string& text) {
    std::string path = testenv::newTempPath(".sql");
    WriteFile(path, text);
    return path;
  }
  std::vector<std::string> Login() {
    return {"-d" + dsn, "-u" + server.user, "-p" + server.password};
  }
  // The program's unattended run of the script file into the output file; its exit code.
  int RunScript(const std::string& scriptFile) {
    std::vector<std::string> parameters = Login();
    parameters.insert(parameters.end(), {"-q" + scriptFile, "-o" + output, "-a"});
    return RunSabrel(parameters);
  }

  testenv::PgServer server;
  std::string database;
  std::string dsn;
  std::string output;
};

TEST_F(PostgresBatch, EveryResultOfTheScriptIsWritten) {
  const std::string script = Script(
      "SELECT id, name FROM people ORDER BY id;\n"
      "UPDATE people SET name = 'Z' WHERE id = 2;\n"
      "UPDATE people SET name = 'Z' WHERE id = 99;\n"
      "CREATE TABLE other (a INTEGER);\n"
      "SELECT count(*) AS n, CAST(max(name) AS VARCHAR(10)) AS top FROM people;\n");
  EXPECT_EQ(RunScript(script), 0);
  // INTEGER: display size 11; VARCHAR(10): 10; count(*) is a BIGINT of display size 20.
  EXPECT_EQ(ReadFile(output),
            "id          name       \r\n"
            "----------- ---------- \r\n"
            "1           Ada        \r\n"
            "2           NULL       \r\n"
            "3           Grace      \r\n"
            " \r\n3 Row(s) affected \r\n \r\n"
            "1 Row(s) affected \r\n"
            "This command did not return data, and it did not return any rows\r\n"
            "This command did not return data, and it did not return any rows\r\n"
            "n                    top        \r\n"
            "-------------------- ---------- \r\n"
            "3                    Z          \r\n"
            " \r\n1 Row(s) affected \r\n \r\n");
}

TEST_F(PostgresBatch, ProgramSaysWhyItCannotReadTheScript) {
  batchtest::ExpectUnreadableScriptsReported(Login());
}

TEST_F(PostgresBatch, ScriptThatIsNotUtf8RunsAsLatin1) {
  // Latin-1 bytes of "café £": read as those characters, sent and written as UTF-8.
  const std::string script = Script("SELECT CAST('caf\xe9 \xa3' AS VARCHAR(8)) AS w");
  EXPECT_EQ(RunScript(script), 0);
  EXPECT_EQ(ReadFile(output),
            "w        \r\n-------- \r\ncaf\xc3\xa9 \xc2\xa3   \r\n \r\n1 Row(s) affected \r\n \r\n");
}

TEST_F(PostgresBatch, OutputThatCannotBeWrittenIsReportedAndEndsWithAnErrorCode) {
  batchtest::ExpectOutputFailuresReported(
      Login(), Script("SELECT i FROM generate_series(1, 3000) AS i"));
}

TEST_F(PostgresBatch, LongValuesAreCutAtTheBuffer) {
  testenv::pgPsql(database, "UPDATE people SET note = repeat('y', 600) WHERE id = 1;"
                            "UPDATE people SET note = repeat('é', 300) WHERE id = 2");
  TDereviDB db(server.user, server.password, dsn, output);
  ASSERT_TRUE(db.Connected);
  EXPECT_TRUE(db.ExecuteToFile("SELECT note FROM people WHERE id < 3 ORDER BY id"));
  std::string accents;
  for (int i = 0; i < 255; ++i) accents += "\xC3\xA9";
  // TEXT has a display size of 8190, capped at 512.
  EXPECT_EQ(ReadFile(output), "note" + std::string(508, ' ') + " \r\n" + std::string(512, '-') +
                                  " \r\n" + std::string(511, 'y') + "  \r\n" + accents +
                                  std::string(512 - 255, ' ') + " \r\n" +
                                  " \r\n2 Row(s) affected \r\n \r\n");
}

TEST_F(PostgresBatch, AFailingStatementIsReportedInTheOutputFile) {
  const std::string script = Script("SELECT 1 AS a;\nSELECT * FROM nosuch;\n");
  EXPECT_EQ(RunScript(script), 1);
  EXPECT_EQ(ReadFile(output),
            "SQL Error State:42P01, Native Error Code: 1, ODBC Error: ERROR: relation \"nosuch\" "
            "does not exist;\nError while executing the query\r\n");
}

// A data source entry that holds the user and password logs in without them on the command line
// (the safe form of an unattended login): an empty -u or -p leaves the entry's own in force.
TEST_F(PostgresBatch, TheDataSourcesUserAndPasswordLogInWhereTheCommandLineGivesNone) {
  const std::string withPassword = dsn + "w";
  testenv::addPgDsn(withPassword, database,
                    "Username=" + server.user + "\nPassword=" + server.password);
  batchtest::ExpectTheDataSourcesLoginServes(withPassword, server.user,
                                             Script("SELECT name FROM people WHERE id = 1"), "Ada");
}

// The output file keeps the reason, and standard error says it too, for whoever started the run.
TEST_F(PostgresBatch, AWrongPasswordIsReportedInTheOutputFileAndOnStandardError) {
  const std::string script = Script("SELECT 1");
  std::string errors;
  EXPECT_EQ(RunSabrel({"-d" + dsn, "-u" + server.user, "-pwrong", "-q" + script, "-o" + output, "-a"}, errors), 1);
  const std::string written = ReadFile(output);
  EXPECT_EQ(written.rfind("SQL Error State:08001, Native Error Code: ", 0), 0u) << written;
  EXPECT_NE(written.find("password authentication failed"), std::string::npos) << written;
  EXPECT_EQ(written.find("wrong"), std::string::npos) << "the password must not be written";
  ASSERT_GT(written.size(), 2u);
  EXPECT_EQ(errors, written.substr(0, written.size() - 2) + "\n");
}

TEST(PostgresBatchOutput, EveryValueKindIsWrittenAsItsText) {
  REQUIRE_PG();
  batchtest::ExpectValueKindsWritten(exporttest::PostgresEndpoint());
}

}  // namespace

namespace {

// A query's dates, timestamps and uuids are written as the server writes them (the driver's text
// drops a date's era and gives infinity as a real moment), the other kinds whatever size the driver
// reports for them. A statement that is not read as a query runs as it is, and there a value the
// driver gives as a stand-in fails its row, or its column before the first row, naming it.
TEST_F(PostgresBatch, EachValueIsWrittenAsTheServerWritesItOrItsRowNamesIt) {
  struct Case {
    std::string expression;
    std::string written;  // the line of the value, without its padding; or the refusal's start
    bool refused;
  };
  const Case cases[] = {
      {"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", false},
      {"B'10100101'::bit(8)", "10100101", false},
      {"B'1'::bit(1)", "1", false},
      {"B'1010010110100101101001011010010110100101101001011010010110100101101001011010010110100101101001011010'"
       "::bit varying(100)",
       "1010010110100101101001011010010110100101101001011010010110100101101001011010010110100101101001011010", false},
      {"'12:34:56.789012+05:30'::timetz(6)", "12:34:56.789012+05:30", false},
      {"'1 year 2 mons 3 days 04:05:06.789'::interval", "1 year 2 mons 3 days 04:05:06.789", false},
      {"'4713-01-01 00:00:00 BC'::timestamp", "4713-01-01 00:00:00 BC", false},
      {"'infinity'::timestamp", "infinity", false},
      {"'-infinity'::timestamp", "-infinity", false},
      {"'2024-02-29'::date", "2024-02-29", false},
      {"'4713-01-01 BC'::date", "4713-01-01 BC", false},
      {"'5874897-12-31'::date", "5874897-12-31", false},
      {"'infinity'::date", "infinity", false},
      {"'2024-02-29'::date::text", "2024-02-29", false},
      {"'4713-01-01 BC'::date::text", "4713-01-01 BC", false},
      {"'294276-12-31 23:59:59'::timestamp", "294276-12-31 23:59:59", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    output = testenv::newTempPath(".txt");  // a run appends to its output file
    EXPECT_EQ(RunScript(Script("SELECT " + c.expression + " AS v")), c.refused ? 1 : 0);
    const std::string written = ReadFile(output);
    // A refused column's line stands in place of its heading; a value's line follows the rule.
    const std::size_t line = c.refused && c.written[0] == 'C' ? 0 : written.find("\r\n", written.find("\r\n") + 2) + 2;
    const std::string value = written.substr(line, written.find("\r\n", line) - line);
    if (c.refused)
      EXPECT_EQ(value.rfind(c.written, 0), 0u) << written;
    else
      EXPECT_EQ(value.substr(0, value.find_last_not_of(' ') + 1), c.written) << written;
  }

  // A WITH is read inside a query where it changes no data (the words that would in literals,
  // quoted names and comments change none); one that does runs as it is, and runs once.
  testenv::pgPsql(database, "CREATE TABLE stamps (v timestamp, d date)");
  const Case withs[] = {
      {"WITH w AS (SELECT 'infinity'::timestamp AS v) SELECT v FROM w", "\r\ninfinity ", false},
      {"WITH w AS (SELECT '4713-01-01 BC'::date AS v) SELECT v FROM w", "\r\n4713-01-01 BC ", false},
      {"WITH \"update\" AS (SELECT 'delete' AS s, '4713-01-01 BC'::date AS v) -- insert\nSELECT v FROM \"update\"",
       "\r\n4713-01-01 BC ", false},
      {"WITH w AS (INSERT INTO stamps (v) VALUES ('infinity') RETURNING v) SELECT v FROM w",
       "Row 1, column v: the driver gives \"9999-12-31 23:59:59\"", true},
      {"WITH w AS (INSERT INTO stamps (d) VALUES ('4713-01-01 BC') RETURNING d) SELECT d FROM w",
       "Column d: the PostgreSQL driver gives a date without its era", true},
  };
  for (const Case& c : withs) {
    SCOPED_TRACE(c.expression);
    output = testenv::newTempPath(".txt");
    EXPECT_EQ(RunScript(Script(c.expression)), c.refused ? 1 : 0);
    EXPECT_NE(ReadFile(output).find(c.written), std::string::npos) << ReadFile(output);
  }
  EXPECT_EQ(testenv::pgPsql(database, "SELECT count(*) FROM stamps"), "2\n");
}

// The query whose dates are read as the server's text runs once: a sequence it draws from moves
// one step. A script of several statements goes to the server as it is, and there a date is refused.
TEST_F(PostgresBatch, AQueryWithDatesRunsOnceAndAScriptOfSeveralStatementsAsItIs) {
  testenv::pgPsql(database, "CREATE SEQUENCE drawn");
  ASSERT_EQ(RunScript(Script("SELECT nextval('drawn') AS n, DATE '4713-01-01 BC' AS d;\n")), 0);
  EXPECT_NE(ReadFile(output).find("4713-01-01 BC"), std::string::npos) << ReadFile(output);
  output = testenv::newTempPath(".txt");
  EXPECT_EQ(RunScript(Script("SELECT nextval('drawn') AS again;\nSELECT DATE '2024-02-29' AS d;\n")), 1);
  const std::string written = ReadFile(output);
  EXPECT_NE(written.find("\r\n2 "), std::string::npos) << written;
  EXPECT_NE(written.find("Column d: the PostgreSQL driver gives a date without its era"), std::string::npos) << written;
}

}  // namespace

namespace {

TEST(PostgresBatchOutput, EveryCatalogKindIsWrittenWholeOrRefusedByName) {
  REQUIRE_PG();
  batchtest::ExpectCatalogKindsWritten(exporttest::PostgresEndpoint());
}

}  // namespace
