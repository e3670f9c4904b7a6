// Batch runs on the MariaDB driver: several result sets from one call (the data
// source allows several statements), scripts on a data source that does not, text in utf8mb4
// both ways and a failing statement.
#include "BatchTestSupport.h"
#include "OutputValueKinds.h"
#include "TextExportChecks.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using batchtest::ReadFile;
using batchtest::RunSabrel;
using batchtest::WriteFile;

class MariaBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_MARIA();
    server = *testenv::mariaServer();
    database = testenv::createMariaDatabase("batch");
    dsn = "mb" + database.substr(database.find('_'));
    testenv::addMariaDsn(dsn, database, "OPTION=67108864");
    output = testenv::newTempPath(".txt");
    testenv::mariaSql(database,
                      "CREATE TABLE people (id INTEGER, name VARCHAR(10), note TEXT);"
                      "INSERT INTO people VALUES (1, 'Ada', 'first'), (2, NULL, NULL), "
                      "(3, 'Grace', '')");
  }

  int Run(const std::string& text) { return RunOn(dsn, text); }
  int RunOn(const std::string& source, const std::string& text) {
    std::string script = testenv::newTempPath(".sql");
    WriteFile(script, text);
    return RunSabrel({"-d" + source, "-u" + server.user, "-p" + server.password, "-q" + script,
                      "-o" + output, "-a"});
  }

  testenv::MariaServer server;
  std::string database;
  std::string dsn;
  std::string output;
};

// The driver claims to read any row of a block with SQLGetData but reads another: a cut value is
// read from its own row or not at all.
TEST_F(MariaBatch, ACutValueIsNeverReadFromAnotherRow) {
  batchtest::ExpectCutValuesReadWholeFromTheirRows(
      "DSN=" + dsn + ";UID=" + server.user + ";PWD=" + server.password + ";",
      "SELECT 'short' UNION ALL SELECT 'a much longer value here' UNION ALL SELECT NULL UNION ALL SELECT 'x' "
      "UNION ALL SELECT 'another long value, ten+' UNION ALL SELECT 'y'",
      false);
}

TEST_F(MariaBatch, EveryResultOfTheScriptIsWritten) {
  EXPECT_EQ(Run("SELECT id, name FROM people ORDER BY id;\n"
                "UPDATE people SET name = 'Z' WHERE id = 2;\n"
                "SELECT count(*) AS n FROM people;\n"),
            0);
  const std::string written = ReadFile(output);
  EXPECT_NE(written.find("Grace"), std::string::npos) << written;
  EXPECT_NE(written.find("3 Row(s) affected"), std::string::npos) << written;
  EXPECT_NE(written.find("1 Row(s) affected"), std::string::npos) << written;
  EXPECT_LT(written.find("Grace"), written.find("\nn ")) << written;
  EXPECT_EQ(testenv::mariaSql(database, "SELECT name FROM people WHERE id = 2"), "Z\n");
}

TEST_F(MariaBatch, TextOutsideTheBasicPlaneTravelsBothWays) {
  // Four-byte UTF-8 needs utf8mb4 on the way in and on the way out.
  const std::string text = "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80";
  EXPECT_EQ(Run("INSERT INTO people VALUES (4, '" + text + "', NULL);\n"
                "SELECT name FROM people WHERE id = 4;\n"),
            0);
  EXPECT_EQ(testenv::mariaSql(database, "SELECT HEX(name) FROM people WHERE id = 4"),
            "C3A974C3A920F09F9880\n");
  EXPECT_NE(ReadFile(output).find(text), std::string::npos) << ReadFile(output);
}

TEST_F(MariaBatch, AFailingStatementIsReportedInTheOutputFile) {
  EXPECT_EQ(Run("SELECT * FROM nosuch"), 1);
  const std::string written = ReadFile(output);
  EXPECT_EQ(written.rfind("SQL Error State:S0002, Native Error Code: ", 0), 0u) << written;
  EXPECT_NE(written.find("nosuch"), std::string::npos) << written;
}

}  // namespace

namespace {

TEST(MariadbBatchOutput, EveryValueKindIsWrittenAsItsText) {
  REQUIRE_MARIA();
  batchtest::ExpectValueKindsWritten(exporttest::MariadbEndpoint());
}

TEST_F(MariaBatch, ANullLiteralIsWrittenWholeThoughItsColumnIsOneWide) {
  // The driver gives a NULL literal a display size of 1.
  EXPECT_EQ(Run("select 1 as a, NULL as b"), 0);
  const std::string written = ReadFile(output);
  EXPECT_NE(written.find("1           NULL \r\n"), std::string::npos) << written;
}

}  // namespace

namespace {

// A data source entry that holds the user and password logs in without them on the command line
// (the safe form of an unattended login): an empty -u or -p leaves the entry's own in force.
TEST_F(MariaBatch, TheDataSourcesUserAndPasswordLogInWhereTheCommandLineGivesNone) {
  const std::string withPassword = dsn + "w";
  testenv::addMariaDsn(withPassword, database,
                       "OPTION=67108864\nUser=" + server.user + "\nPassword=" + server.password);
  std::string script = testenv::newTempPath(".sql");
  WriteFile(script, "SELECT name FROM people WHERE id = 1");
  batchtest::ExpectTheDataSourcesLoginServes(withPassword, server.user, script, "Ada");
}

// The run cuts a script where the server cuts a list, with or without the data source's statement
// lists, and stops at the first failing statement as a list does. Comments stay in the statements
// (the driver would drop them from a list); a ";" or a quote inside one cuts or opens nothing.
TEST_F(MariaBatch, ScriptsRunAsTheServerCutsThemWithOrWithoutStatementLists) {
  const std::string plain = dsn + "p";
  testenv::addMariaDsn(plain, database);
  struct Case {
    const char* name;
    std::string script;
    int exitCode;
    std::vector<std::string> written;  // in this order in the output file
    const char* rows;                  // SELECT id, name, note FROM people WHERE id > 3 afterwards
  };
  const std::vector<Case> cases = {
      {"comments",
       "# the people's list; the next ones\n"
       "INSERT INTO people VALUES (4, 'a;b', 'c\\'d'); # fourth; it's here\n"
       "-- a dash comment; with a quote '\n"
       "/* a block; comment */ UPDATE people SET note = 'x#y' WHERE id = 4;\n"
       "SELECT id, name, note FROM people WHERE id = 4;\n"
       "# the end; no statement\n",
       0,
       {"1 Row(s) affected", "1 Row(s) affected", "4           a;b        x#y"},
       "4\ta;b\tx#y\n"},
      // The server runs what stands in a versioned comment: the comment reached it.
      {"versioned comment", "SELECT 1 AS one /*! , 2 AS two */;\nSELECT 3 AS three", 0,
       {"one         two", "three"}, ""},
      {"failure stops the script",
       "INSERT INTO people VALUES (5, 'e', NULL);\nSELECT * FROM nosuch;\n"
       "INSERT INTO people VALUES (6, 'f', NULL);",
       1, {"1 Row(s) affected", "nosuch"}, "5\te\tNULL\n"},
  };
  for (const std::string& source : {dsn, plain}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (source == plain ? " without" : " with") + " statement lists");
      testenv::mariaSql(database, "DELETE FROM people WHERE id > 3");
      std::remove(output.c_str());
      EXPECT_EQ(RunOn(source, c.script), c.exitCode);
      const std::string written = ReadFile(output);
      std::size_t at = 0;
      for (const std::string& part : c.written) {
        at = written.find(part, at);
        ASSERT_NE(at, std::string::npos) << part << " in\n" << written;
      }
      EXPECT_EQ(testenv::mariaSql(database, "SELECT id, name, note FROM people WHERE id > 3 ORDER BY id"),
                c.rows);
    }
  }
}

}  // namespace

namespace {

// The driver gives a BIT(1) as a raw byte 0 or 1: the output, a text export (delimited and
// fixed) and a page show the bit.
TEST_F(MariaBatch, ABitOfOneIsWrittenAsZeroOrOne) {
  testenv::mariaSql(database, "CREATE TABLE flags (id INTEGER, b BIT(1)); "
                              "INSERT INTO flags VALUES (1, b'1'), (2, b'0'), (3, NULL)");
  const std::string select = "SELECT b FROM flags ORDER BY id";
  ASSERT_EQ(Run(select), 0);
  EXPECT_EQ(ReadFile(output), "b \r\n- \r\n1 \r\n0 \r\nNULL \r\n \r\n3 Row(s) affected \r\n \r\n");
  exporttest::Endpoint e;
  e.engine = exporttest::Engine::Mariadb;
  e.dsn = dsn;
  e.user = server.user;
  e.password = server.password;
  EXPECT_EQ(exporttest::RunTextExport(e, select, ",", false, false, 0).output, "1,\r\n0,\r\n,\r\n");
  EXPECT_EQ(exporttest::RunTextExport(e, select, "|", true, false, 0).output, "1|\r\n0|\r\n |\r\n");
}

}  // namespace

namespace {

TEST(MariadbBatchOutput, EveryCatalogKindIsWrittenWholeOrRefusedByName) {
  REQUIRE_MARIA();
  batchtest::ExpectCatalogKindsWritten(exporttest::MariadbEndpoint());
}

}  // namespace
