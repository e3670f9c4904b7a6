// Batch runs on the MariaDB driver: several result sets from one call (the data
// source allows several statements), text in utf8mb4 both ways and a failing statement.
#include "BatchTestSupport.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"

#include <gtest/gtest.h>

#include <string>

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

  int Run(const std::string& text) {
    std::string script = testenv::newTempPath(".sql");
    WriteFile(script, text);
    return RunSabrel({"-d" + dsn, "-u" + server.user, "-p" + server.password, "-q" + script,
                      "-o" + output, "-a"});
  }

  testenv::MariaServer server;
  std::string database;
  std::string dsn;
  std::string output;
};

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

TEST_F(MariaBatch, ANullLiteralIsWrittenWholeThoughItsColumnIsOneWide) {
  // The driver gives a NULL literal a display size of 1.
  EXPECT_EQ(Run("select 1 as a, NULL as b"), 0);
  const std::string written = ReadFile(output);
  EXPECT_NE(written.find("1           NULL \r\n"), std::string::npos) << written;
}

}  // namespace
