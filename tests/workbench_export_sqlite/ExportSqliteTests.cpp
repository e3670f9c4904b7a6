// Transfers and text exports on the SQLite driver.
#include "TextExportChecks.h"
#include "TransferChecks.h"

#include "BatchTestSupport.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"
#include "TransferLog.h"
#include "XFerData.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

using namespace exporttest;

TEST(SqliteTransfer, SqliteToSqliteCopiesEveryValueWhole) {
  ExpectItemsCopied(SqliteEndpoint(), SqliteEndpoint());
}

TEST(SqliteTransfer, TimestampsReachSqliteWithEveryFractionDigit) {
  ExpectTimestampsReachSqliteWhole(SqliteEndpoint());
}

TEST(SqliteTransfer, AnInsertErrorMidwayStopsTheRun) {
  ExpectInsertErrorStopsTheRun(SqliteEndpoint(), SqliteEndpoint());
}

TEST(SqliteCreateTable, TheProposedTableKeepsEveryExtremeValue) {
  ExpectProposedTableKeepsExtremes(SqliteEndpoint(), SqliteEndpoint());
}

}  // namespace

namespace {

TEST(SqliteTextExport, DelimitedValuesAreWholeAndQuotedWhereNeeded) {
  exporttest::ExpectDelimitedItems(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, NullOptionAndLongValues) {
  exporttest::ExpectNullOptionAndLongValues(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, FixedLengthColumnsKeepTheirWidths) {
  exporttest::ExpectFixedLengthItems(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, ProgressEveryHundredRows) {
  exporttest::ExpectProgressEveryHundredRows(
      exporttest::SqliteEndpoint(),
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 250) "
      "SELECT n FROM r");
}

}  // namespace

namespace {

using exporttest::Endpoint;

// Templates that cannot run: each fails before the first row with its own transfer-log line,
// inserts nothing and never reports success.
struct BrokenTransfer {
  const char* name;
  const char* select;
  TTargetFieldList fields;
  const char* logLine;
};

TEST(SqliteTransfer, BrokenTemplatesFailBeforeTheFirstRow) {
  const std::vector<BrokenTransfer> cases = {
      {"target column missing", "SELECT id, label FROM items", {{"id", 1}, {"nolabel", 1}},
       "The target table has no column named \"nolabel\"."},
      {"columns matched by name, not by case", "SELECT id, label FROM items", {{"ID", 1}, {"label", 1}},
       "The target table has no column named \"ID\"."},
      {"no column included", "SELECT id, label FROM items", {{"id", 0}, {"label", 0}},
       "Could not bind source columns with target columns."},
      {"long column before a short one", "SELECT note, id FROM items", {{"note", 1}, {"id", 1}},
       "The input query does not have all the long data at the end"},
      {"fewer records than columns", "SELECT id, label FROM items", {{"id", 1}},
       "The template's column list does not match the input query: 1 column records for 2 columns."},
      {"SELECT not valid", "SELECT id FROM nowhere", {{"id", 1}},
       "Could not prepare the input select statement. Run Sabrel in debug mode and check the "
       "debug.log file for more info."},
  };
  for (const BrokenTransfer& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    const Endpoint source = exporttest::SqliteEndpoint();
    const Endpoint target = exporttest::SqliteEndpoint();
    source.CreateItems();
    target.CreateCopyTable("copy");
    const std::string file = testenv::newTempPath(".sxt");
    TExpFmt t(file, '0');
    t.SetTransfer(source.user, "", source.dsn, target.user, "", target.dsn, "copy", "", c.select, "");
    t.SetTargetFields(c.fields);
    TXFerData run(nullptr);
    EXPECT_FALSE(run.Run(t));
    const std::string log = exporttest::ReadFile(TransferLogName(file));
    EXPECT_NE(log.find(std::string("; ") + c.logLine + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(target.Shell("SELECT count(*) FROM copy"), "0\n");
  }
}

TEST(SqliteTransfer, AnUnknownDataSourceFailsWithItsLogLine) {
  ScriptedHost host;
  const Endpoint source = exporttest::SqliteEndpoint();
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt t(file, '0');
  t.SetTransfer(source.user, "", source.dsn, "x", "secret-pw", "no such source", "copy", "", "SELECT 1", "");
  t.SetTargetFields({{"a", 1}});
  TXFerData run(nullptr);
  EXPECT_FALSE(run.Run(t));
  const std::string log = exporttest::ReadFile(TransferLogName(file));
  EXPECT_NE(log.find("; Could not establish connection to target database.\r\n"), std::string::npos);
  EXPECT_EQ(log.find("secret-pw"), std::string::npos);
  // The log grows with every run.
  TXFerData again(nullptr);
  EXPECT_FALSE(again.Run(t));
  const std::string twice = exporttest::ReadFile(TransferLogName(file));
  EXPECT_EQ(twice.rfind(log, 0), 0u);
  EXPECT_GT(twice.size(), log.size());
}

// The command line runs a template unattended; its exit code says whether the run succeeded.
TEST(SqliteTemplateRun, CommandLineExitCodeFollowsTheRun) {
  const Endpoint source = exporttest::SqliteEndpoint();
  source.CreateItems();
  const std::string output = testenv::newTempPath(".txt");
  const std::string textTemplate = testenv::newTempPath(".sxt");
  TExpFmt text(textTemplate, '1');
  ASSERT_TRUE(text.SetTextExport(source.user, "", source.dsn, output, ",", false, true,
                                 "SELECT id, label FROM items WHERE id < 3 ORDER BY id", 0));
  ASSERT_TRUE(text.WriteToFile());
  EXPECT_EQ(batchtest::RunSabrel({"-x" + textTemplate, "-a"}), 0);
  EXPECT_EQ(exporttest::ReadFile(output), "id,label,\r\n1,plain,\r\n2,,\r\n");

  const Endpoint target = exporttest::SqliteEndpoint();
  target.CreateCopyTable("copy");
  const std::string transferTemplate = testenv::newTempPath(".sxt");
  TExpFmt transfer = exporttest::TransferTemplate(transferTemplate, source, target, "copy",
                                                  std::string("SELECT ") + exporttest::kItemColumns +
                                                      " FROM items ORDER BY id");
  ASSERT_TRUE(transfer.WriteToFile());
  EXPECT_EQ(batchtest::RunSabrel({"-x" + transferTemplate, "-a"}), 0);
  EXPECT_EQ(target.Shell("SELECT count(*) FROM copy"), "7\n");

  target.Shell("DROP TABLE copy; CREATE TABLE copy (id INTEGER)");
  EXPECT_EQ(batchtest::RunSabrel({"-x" + transferTemplate, "-a"}), 1);
  const std::string damaged = testenv::newTempPath(".sxt");
  std::ofstream(damaged, std::ios::binary) << "0garbage";
  EXPECT_EQ(batchtest::RunSabrel({"-x" + damaged, "-a"}), 1);
}

}  // namespace

namespace {

// A data source without users: templates made with an empty user name replay unattended.
TEST(SqliteTemplateRun, AnEmptyUserNameIsALoginUnattended) {
  Endpoint source = exporttest::SqliteEndpoint();
  source.CreateItems();
  source.user = "";
  Endpoint target = exporttest::SqliteEndpoint();
  target.CreateCopyTable("copy");
  target.user = "";
  const std::string output = testenv::newTempPath(".txt");
  const std::string textTemplate = testenv::newTempPath(".sxt");
  TExpFmt text(textTemplate, '1');
  ASSERT_TRUE(text.SetTextExport("", "", source.dsn, output, ",", false, false,
                                 "SELECT id FROM items WHERE id < 3 ORDER BY id", 0));
  ASSERT_TRUE(text.WriteToFile());
  EXPECT_EQ(batchtest::RunSabrel({"-x" + textTemplate, "-a"}), 0) << exporttest::ReadFile(TransferLogName(textTemplate));
  EXPECT_EQ(exporttest::ReadFile(output), "1,\r\n2,\r\n");

  const std::string transferTemplate = testenv::newTempPath(".sxt");
  TExpFmt transfer = exporttest::TransferTemplate(transferTemplate, source, target, "copy",
                                                  std::string("SELECT ") + exporttest::kItemColumns +
                                                      " FROM items ORDER BY id");
  ASSERT_TRUE(transfer.WriteToFile());
  EXPECT_EQ(batchtest::RunSabrel({"-x" + transferTemplate, "-a"}), 0)
      << exporttest::ReadFile(TransferLogName(transferTemplate));
  EXPECT_EQ(target.Shell("SELECT count(*) FROM copy"), "7\n");
}

// A file-size limit fails the write like a full disk: the run ends with 1 and says why in its
// log and on standard error, instead of being killed.
TEST(SqliteTemplateRun, AFileSizeLimitFailsTheTextExportWithItsReason) {
  const Endpoint source = exporttest::SqliteEndpoint();
  source.CreateItems();
  const std::string output = testenv::newTempPath(".txt");
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt text(file, '1');
  ASSERT_TRUE(text.SetTextExport(source.user, "", source.dsn, output, ",", false, false,
                                 "SELECT id, note FROM items ORDER BY id", 0));
  ASSERT_TRUE(text.WriteToFile());
  std::string errors;
  EXPECT_EQ(batchtest::RunSabrel({"-x" + file, "-a"}, errors, 100000), 1);
  const std::string reason = "Could not write the export text file " + output + ": File too large.";
  EXPECT_NE(errors.find(reason), std::string::npos) << errors;
  EXPECT_NE(exporttest::ReadFile(TransferLogName(file)).find(reason), std::string::npos);
  EXPECT_LE(exporttest::ReadFile(output).size(), 100000u);
}

}  // namespace
