#include "TransferChecks.h"

#include "ProgressWindow.h"

#include "CreateTable.h"
#include "Host.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"
#include "Todbc.h"
#include "TransferLog.h"
#include "XFerData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace exporttest {

namespace {

std::string Select() { return std::string("SELECT ") + kItemColumns + " FROM items ORDER BY id"; }

}  // namespace

void ExpectItemsCopied(const Endpoint& source, const Endpoint& target) {
  ScriptedHost host;
  source.CreateItems();
  if (target.dsn != source.dsn) target.CreateItems();
  target.CreateCopyTable("copy");
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt exportTemplate = TransferTemplate(file, source, target, "copy", Select());
  ASSERT_TRUE(exportTemplate.WriteToFile());
  TExpFmt read(file, '1');
  ASSERT_TRUE(read.ReadFromFile());
  ProgressWindow window;
  TXFerData run(&window);
  EXPECT_TRUE(run.Run(read)) << ReadFile(TransferLogName(file));
  EXPECT_EQ(target.Digest("copy"), target.Digest("items"));
  ASSERT_EQ(window.texts.size(), 2u);
  EXPECT_EQ(window.texts[0], "1:Records exported so far: 0");
  EXPECT_EQ(window.texts[1].rfind("2:Successfully exported 7 in ", 0), 0u) << window.texts[1];
  const std::string log = ReadFile(TransferLogName(file));
  EXPECT_NE(log.find("; New data transfer started\r\n"), std::string::npos);
  EXPECT_NE(log.find("; Transfer complete.\r\n"), std::string::npos);
  EXPECT_TRUE(host.Boxes().empty()) << host.BoxTexts().front();
}

void ExpectInsertErrorStopsTheRun(const Endpoint& source, const Endpoint& target) {
  ScriptedHost host;
  source.CreateItems();
  target.Shell("CREATE TABLE strict (id INTEGER, label VARCHAR(20) NOT NULL)");
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt t(file, '0');
  t.SetTransfer(source.user, source.password, source.dsn, target.user, target.password,
                target.dsn, "strict", "", "SELECT id, label FROM items ORDER BY id", "");
  t.SetTargetFields({{"id", 1}, {"label", 1}});
  ProgressWindow window;
  TXFerData run(&window);
  EXPECT_FALSE(run.Run(t));
  EXPECT_EQ(target.Shell("SELECT id, label FROM strict"), "1|plain\n");
  for (const std::string& text : window.texts) EXPECT_EQ(text.find("Successfully"), std::string::npos);
  const std::string log = ReadFile(TransferLogName(file));
  std::string lowered = log;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
  EXPECT_NE(lowered.find("null"), std::string::npos) << log;  // the driver's complaint is logged
  EXPECT_NE(log.find("; Transfer complete.\r\n"), std::string::npos);
}

void ExpectProposedTableTakesEveryItem(const Endpoint& source, const Endpoint& target) {
  ScriptedHost host;
  source.CreateItems();
  std::vector<TDBFields> columns;
  {
    TDereviDB db(nullptr, source.user, source.password, source.dsn, true);
    ASSERT_TRUE(db.Prepare(Select()));
    ASSERT_TRUE(db.GetResultColumns(columns, nullptr));
  }
  std::string table = "made table";
  std::string create;
  {
    TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
    create = BuildCreateTable(table, columns, CreateTableTargetOf(db));
    EXPECT_EQ(create.rfind("create table " + target.Quoted(table) + " (", 0), 0u) << create;
    EXPECT_EQ(create.find("Not_supported"), std::string::npos) << create;
    ASSERT_TRUE(db.ExecDerevi(create)) << create;
  }
  TExpFmt t = TransferTemplate(testenv::newTempPath(".sxt"), source, target, table, Select());
  TXFerData run(nullptr);
  EXPECT_TRUE(run.Run(t)) << create;
  if (target.dsn != source.dsn) target.CreateItems();
  EXPECT_EQ(target.Digest(target.Quoted(table)), target.Digest("items")) << create;
  EXPECT_TRUE(host.Boxes().empty()) << host.BoxTexts().front();
}

}  // namespace exporttest
