// Batch runs on the SQLite3 driver: the output file byte for byte, through the connection and
// through the program run as a user runs it.
#include "BatchRun.h"
#include "BatchTestSupport.h"
#include "OutputValueKinds.h"
#include "OdbcTestEnv.h"
#include "Todbc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using batchtest::ReadFile;
using batchtest::RunSabrel;
using batchtest::WriteFile;

// A data source of its own with a small table: three people, one without name or note, one note
// longer than the batch output's value buffer.
class SqliteBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    dsn = "batch" + std::to_string(++counter);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    output = testenv::newTempPath(".txt");
    TDereviDB db("u", "", dsn, "");
    ASSERT_TRUE(db.Connected);
    for (const char* sql :
         {"CREATE TABLE people (id INTEGER, name VARCHAR(10), note TEXT)",
          "INSERT INTO people VALUES (1, 'Ada', 'first')", "INSERT INTO people VALUES (2, NULL, NULL)",
          "INSERT INTO people VALUES (3, 'Grace', '')"})
      ASSERT_TRUE(db.ExecDerevi(sql)) << sql;
  }

  std::string Script(const std::string& text) {
    std::string path = testenv::newTempPath(".sql");
    WriteFile(path, text);
    return path;
  }

  static inline int counter = 0;
  std::string dsn;
  std::string output;
};

TEST_F(SqliteBatch, ResultRowCountsAndNullsAreWrittenAsText) {
  {
    TDereviDB db("u", "", dsn, output);
    ASSERT_TRUE(db.Connected);
    EXPECT_TRUE(db.ExecuteToFile("SELECT id, name, note FROM people ORDER BY id"));
    EXPECT_TRUE(db.ExecuteToFile("UPDATE people SET name = 'X' WHERE id < 3"));
    EXPECT_TRUE(db.ExecuteToFile("UPDATE people SET name = 'X' WHERE id > 10"));
    EXPECT_TRUE(db.ExecuteToFile("CREATE TABLE other (a INTEGER)"));
    EXPECT_TRUE(db.ExecuteToFile("SELECT id FROM people WHERE id > 10"));
  }
  // id: display size 10; name: 10; note: TEXT, display size capped at 512.
  const std::string note = std::string("note") + std::string(508, ' ');
  const std::string expected =
      "id         name       " + note + " \r\n" +
      "---------- ---------- " + std::string(512, '-') + " \r\n" +
      "1          Ada        " + "first" + std::string(507, ' ') + " \r\n" +
      "2          NULL       " + "NULL" + std::string(508, ' ') + " \r\n" +
      "3          Grace      " + "NULL" + std::string(508, ' ') + " \r\n" +
      " \r\n3 Row(s) affected \r\n \r\n"
      "2 Row(s) affected \r\n"
      "This command did not return data, and it did not return any rows\r\n"
      "This command did not return data, and it did not return any rows\r\n"
      "id         \r\n"
      "---------- \r\n"
      " \r\n0 Row(s) affected \r\n \r\n";
  EXPECT_EQ(ReadFile(output), expected);
}

TEST_F(SqliteBatch, LongValuesAreCutAtTheBufferWithoutSplittingACharacter) {
  {
    TDereviDB db("u", "", dsn, "");
    ASSERT_TRUE(db.ExecDerevi("UPDATE people SET note = '" + std::string(600, 'y') + "' WHERE id = 1"));
    std::string accents;
    for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";  // é
    ASSERT_TRUE(db.ExecDerevi("UPDATE people SET note = '" + accents + "' WHERE id = 2"));
  }
  TDereviDB db("u", "", dsn, output);
  EXPECT_TRUE(db.ExecuteToFile("SELECT note FROM people WHERE id < 3 ORDER BY id"));
  std::string accents;
  for (int i = 0; i < 255; ++i) accents += "\xC3\xA9";  // 510 of the 511 bytes: whole characters
  const std::string expected = "note" + std::string(508, ' ') + " \r\n" + std::string(512, '-') +
                               " \r\n" + std::string(511, 'y') + "  \r\n" + accents +
                               std::string(512 - 255, ' ') + " \r\n" +
                               " \r\n2 Row(s) affected \r\n \r\n";
  EXPECT_EQ(ReadFile(output), expected);
}

TEST_F(SqliteBatch, FailuresGoIntoTheOutputFile) {
  TDereviDB db("u", "", dsn, output);
  EXPECT_FALSE(db.ExecuteToFile("SELECT * FROM nosuch"));
  // The driver takes one statement per call and refuses a script of several.
  EXPECT_FALSE(db.ExecuteToFile("SELECT 1; SELECT 2"));
  EXPECT_EQ(ReadFile(output),
            "SQL Error State:S1000, Native Error Code: 1, ODBC Error: [SQLite]no such table: "
            "nosuch (1)\r\n"
            "SQL Error State:S1000, Native Error Code: FFFFFFFF, ODBC Error: [SQLite]only one SQL "
            "statement allowed\r\n");
}

TEST_F(SqliteBatch, ProgramRunsTheScriptUnattendedAndAppends) {
  const std::string script = Script("SELECT id, name\r\nFROM people\r\nWHERE id <> 2\r\nORDER BY id\r\n");
  WriteFile(output, "before\r\n");
  EXPECT_EQ(RunSabrel({"-d" + dsn, "-uadmin", "-q" + script, "-o" + output, "-a"}), 0);
  EXPECT_EQ(ReadFile(output),
            "before\r\n"
            "id         name       \r\n"
            "---------- ---------- \r\n"
            "1          Ada        \r\n"
            "3          Grace      \r\n"
            " \r\n2 Row(s) affected \r\n \r\n");
}

// An unattended run never loads the windows module or a GUI library: they would double its
// start-up time and memory. The dynamic loader's own trace of the files it loads says which.
TEST_F(SqliteBatch, AnUnattendedRunLoadsNoWindowLibrary) {
  const std::string script = Script("SELECT id FROM people");
  std::string trace;
  ::setenv("LD_DEBUG", "files", 1);
  const int code = RunSabrel({"-d" + dsn, "-uadmin", "-q" + script, "-o" + output, "-a"}, trace);
  ::unsetenv("LD_DEBUG");
  EXPECT_EQ(code, 0);
  ASSERT_NE(trace.find("libQt6Core"), std::string::npos) << "no trace of the loaded files:\n" << trace;
  for (const char* library : {"SabrelWindows", "libQt6Widgets", "libQt6Gui", "libqscintilla2"})
    EXPECT_EQ(trace.find(library), std::string::npos) << library << " was loaded";
}

TEST_F(SqliteBatch, ProgramReportsEachFailureAndEndsWithAnErrorCode) {
  struct Case {
    const char* name;
    std::vector<std::string> parameters;
    std::string output;
  };
  const std::string bad = Script("SELECT * FROM nowhere");
  const std::string missing = testenv::newTempPath(".sql");
  const std::string good = Script("SELECT 1");
  const std::vector<Case> cases = {
      {"statement fails", {"-d" + dsn, "-uadmin", "-q" + bad},
       "SQL Error State:S1000, Native Error Code: 1, ODBC Error: [SQLite]no such table: nowhere "
       "(1)\r\n"},
      {"script file missing", {"-d" + dsn, "-uadmin", "-q" + missing},
       "Query file \"" + missing + "\": no such file.\r\n"},
      {"data source missing", {"-dNoSuchSource", "-uadmin", "-q" + good},
       "SQL Error State:IM002, Native Error Code: 0, ODBC Error: [unixODBC][Driver Manager]Data "
       "source name not found and no default driver specified\r\n"},
      {"export template missing", {"-x" + testenv::newTempPath(".sxt")},
       "Sabrel export template file not found\r\n"},
      {"HTML template missing", {"-h" + testenv::newTempPath(".het")},
       "HTML export template file not found\r\n"},
      {"statement fails and template missing", {"-d" + dsn, "-uadmin", "-q" + bad, "-x" + testenv::newTempPath(".sxt")},
       "SQL Error State:S1000, Native Error Code: 1, ODBC Error: [SQLite]no such table: nowhere (1)\r\n"
       "Sabrel export template file not found\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = testenv::newTempPath(".txt");
    std::vector<std::string> parameters = c.parameters;
    parameters.push_back("-a");
    // Standard error says each reason, with an output file or without one.
    std::string said = c.output;
    for (std::size_t at = said.find("\r\n"); at != std::string::npos; at = said.find("\r\n", at)) said.erase(at, 1);
    std::string errors;
    EXPECT_EQ(RunSabrel(parameters, errors), 1);
    EXPECT_EQ(errors, said);
    parameters.push_back("-o" + out);
    EXPECT_EQ(RunSabrel(parameters, errors), 1);
    EXPECT_EQ(ReadFile(out), c.output);
    EXPECT_EQ(errors, said);
  }
}

// A value lost to a blank ("-x /path/t.sxt") fails an unattended run before anything runs, naming
// the option and how to write it: on standard error, and in the output file when one is given.
TEST_F(SqliteBatch, AnOptionWithoutItsValueFailsTheRunBeforeAnythingRuns) {
  const std::string script = Script("DELETE FROM people");
  const std::string rule =
      "There should not be any <space> between the option and its value and if a value contains a "
      "space, it must be enclosed in quotes.";
  struct Case {
    std::vector<std::string> parameters;
    std::string option;
    bool toOutputFile;
  };
  const std::vector<Case> cases = {
      {{"-d" + dsn, "-uadmin", "-q", script, "-o" + output}, "-q", true},
      {{"-d" + dsn, "-uadmin", "-q" + script, "-o", output}, "-o", false},
      {{"/D", dsn, "-uadmin", "-q" + script}, "/D", false},
      {{"-x", "/no/such/t.sxt"}, "-x", false},
      {{"-d" + dsn, "-uadmin", "-q" + script, "-H"}, "-H", false},
      {{"-d" + dsn, "-uadmin", "-q" + Script("SELECT 1"), "-p", "-pfine"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::remove(output.c_str());
    std::vector<std::string> parameters = c.parameters;
    parameters.push_back("-a");
    std::string errors;
    if (c.option.empty()) {  // a later value makes up for the missing one
      EXPECT_EQ(RunSabrel(parameters, errors), 0) << errors;
      continue;
    }
    EXPECT_EQ(RunSabrel(parameters, errors), 1);
    const std::string message = "The option " + c.option + " has no value: write it right after the option, as in " +
                                c.option + "VALUE. " + rule;
    EXPECT_EQ(errors, message + "\n");
    EXPECT_EQ(ReadFile(output), c.toOutputFile ? message + "\r\n" : "");
  }
  TDereviDB db("u", "", dsn, output);
  ASSERT_TRUE(db.ExecuteToFile("SELECT count(*) AS n FROM people"));
  EXPECT_NE(ReadFile(output).find("3 "), std::string::npos) << ReadFile(output);
}

TEST_F(SqliteBatch, ProgramSaysWhyItCannotReadTheScript) {
  batchtest::ExpectUnreadableScriptsReported({"-d" + dsn, "-uadmin"});
}

TEST_F(SqliteBatch, ScriptThatIsNotUtf8RunsAsLatin1) {
  // Latin-1 bytes of "café £": read as those characters, sent and written as UTF-8.
  // The driver gives a text expression a display size of 255.
  const std::string script = Script("SELECT 'caf\xe9 \xa3' AS w");
  EXPECT_EQ(RunSabrel({"-d" + dsn, "-uadmin", "-q" + script, "-o" + output, "-a"}), 0);
  EXPECT_EQ(ReadFile(output), "w" + std::string(254, ' ') + " \r\n" + std::string(255, '-') +
                                  " \r\ncaf\xc3\xa9 \xc2\xa3" + std::string(249, ' ') +
                                  " \r\n \r\n1 Row(s) affected \r\n \r\n");
}

TEST_F(SqliteBatch, OutputThatCannotBeWrittenIsReportedAndEndsWithAnErrorCode) {
  const std::string script = Script(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "SELECT i FROM n");
  batchtest::ExpectOutputFailuresReported({"-d" + dsn, "-uadmin"}, script);
}

// An empty or absent user name or password is a login (a SQLite file has no users), so the
// script runs. (A user name lost to a blank, "-u admin", fails the run: the word is no option.)
TEST_F(SqliteBatch, AnEmptyOrAbsentUserOrPasswordIsALogin) {
  const std::string script = Script("SELECT name FROM people WHERE id = 1");
  const std::vector<std::vector<std::string>> logins = {
      {},
      {"-u"},
      {"-p"},
      {"-u", "-p"},
      {"/U", "/P"},
      {"-uadmin", "-p"},
      {"-u", "-psecret"},
  };
  for (const std::vector<std::string>& login : logins) {
    std::string written;
    for (const std::string& parameter : login) written += parameter + " ";
    SCOPED_TRACE(written);
    std::remove(output.c_str());
    std::vector<std::string> parameters = {"-d" + dsn};
    parameters.insert(parameters.end(), login.begin(), login.end());
    parameters.insert(parameters.end(), {"-q" + script, "-o" + output, "-a"});
    std::string errors;
    EXPECT_EQ(RunSabrel(parameters, errors), 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(ReadFile(output), "name       \r\n---------- \r\nAda        \r\n \r\n1 Row(s) affected \r\n \r\n");
  }
}

TEST(SqliteBatchOutput, EveryValueKindIsWrittenAsItsText) {
  batchtest::ExpectValueKindsWritten(exporttest::SqliteEndpoint());
}

}  // namespace

namespace {

TEST(SqliteBatchOutput, EveryCatalogKindIsWrittenWholeOrRefusedByName) {
  batchtest::ExpectCatalogKindsWritten(exporttest::SqliteEndpoint());
}

}  // namespace
