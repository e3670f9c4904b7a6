// The catalog page and the choosers through the PostgreSQL ODBC driver: owners (schemas) and
// procedures.
#include "CatalogGuiFixture.h"
#include "OdbcTestEnv.h"
#include "OwnerCombo.h"
#include "PgTestServer.h"
#include "PickFields.h"
#include "PickTables.h"
#include "ui_PickTables.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

class PostgresSchema final : public GuiSchemaDriver {
 public:
  bool Available() override { return testenv::pgServer().has_value(); }
  std::string NewDataSource() override {
    const std::string database = testenv::createPgDatabase("catgui");
    const std::string dsn = "pg_" + database;
    testenv::addPgDsn(dsn, database);
    return dsn;
  }
  std::string User() const override { return testenv::pgServer()->user; }
  std::string Password() const override { return testenv::pgServer()->password; }
  std::string Owner() const override { return "public"; }
  std::vector<std::string> ExtraSchema() const override {
    return {R"(CREATE SCHEMA "sales")",
            R"(CREATE TABLE "sales"."Items" ("ItemID" INTEGER PRIMARY KEY,
                                             "OrderRef" INTEGER REFERENCES "Orders"("OrderID")))",
            R"(CREATE SCHEMA "empty_s")",
            R"(CREATE FUNCTION "add_tax"("price" NUMERIC, "rate" INTEGER) RETURNS NUMERIC
               AS 'SELECT $1 * (1 + $2 / 100.0)' LANGUAGE SQL)"};
  }
};

}  // namespace

std::unique_ptr<GuiSchemaDriver> MakeGuiSchemaDriver() { return std::make_unique<PostgresSchema>(); }

namespace {

std::vector<std::string> ComboEntries(const QComboBox& combo) {
  std::vector<std::string> entries;
  for (int item = 0; item < combo.count(); ++item) entries.push_back(combo.itemText(item).toStdString());
  return entries;
}

TEST_F(CatalogGuiTest, TheChooserSelectsTheRememberedOwnerAndListsItsTables) {
  struct Case {
    std::string remembered;
    std::string selected;
    bool onlySales;  // else every owner's tables
  };
  const Case cases[] = {{"", kAllUsers, false}, {"SALES", "sales", true}, {"gone", kAllUsers, false}};
  for (const Case& c : cases) {
    WriteOwnerSetting(dsn, c.remembered);
    std::unique_ptr<TDereviDB> db = ConnectSchema();
    TfrmPickTables chooser;
    std::vector<std::string> owners;
    std::vector<std::string> listed;
    std::string selected;
    WhenShown(chooser, [&] {
      owners = ComboEntries(*chooser.Form()->cmbUsers);
      selected = chooser.Form()->cmbUsers->currentText().toStdString();
      for (int row = 0; row < chooser.Form()->lstMain->count(); ++row)
        listed.push_back(chooser.Form()->lstMain->item(row)->text().toStdString());
      chooser.close();
    });
    chooser.Execute(db.get());
    ASSERT_FALSE(owners.empty());
    EXPECT_EQ(owners.front(), kAllUsers);
    EXPECT_EQ(std::count(owners.begin(), owners.end(), kAllUsers), 1);
    EXPECT_THAT(owners, Contains("sales"));
    EXPECT_EQ(selected, c.selected) << c.remembered;
    EXPECT_THAT(listed, Contains("sales.Items"));
    if (c.onlySales) EXPECT_THAT(listed, ElementsAre("sales.Items"));
    else EXPECT_THAT(listed, Contains("public.Orders"));
  }
}

TEST_F(CatalogGuiTest, ChoosingAnOwnerRestrictsTheChooserAndIsNotRemembered) {
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  TfrmPickTables chooser;
  std::vector<std::string> salesOnly;
  std::vector<std::string> all;
  WhenShown(chooser, [&] {
    QComboBox& combo = *chooser.Form()->cmbUsers;
    QListWidget& list = *chooser.Form()->lstMain;
    auto choose = [&](const QString& owner, std::vector<std::string>& listed) {
      combo.setCurrentIndex(combo.findText(owner));
      emit combo.activated(combo.currentIndex());
      for (int row = 0; row < list.count(); ++row) listed.push_back(list.item(row)->text().toStdString());
    };
    choose("sales", salesOnly);
    choose(kAllUsers, all);
    chooser.close();
  });
  chooser.Execute(db.get());
  EXPECT_THAT(salesOnly, ElementsAre("sales.Items"));
  EXPECT_THAT(all, Contains("sales.Items"));
  EXPECT_THAT(all, Contains("public.Views"));
  EXPECT_EQ(ReadOwnerSetting(dsn), "");
}

TEST_F(CatalogGuiTest, AnOwnerWithoutTablesShownTwiceListsAllUsersOnce) {
  WriteOwnerSetting(dsn, "empty_s");
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  TfrmPickTables chooser;
  for (int show = 0; show < 2; ++show) {
    WhenShown(chooser, [&] { chooser.close(); });
    chooser.Execute(db.get());
  }
  const std::vector<std::string> owners = ComboEntries(*chooser.Form()->cmbUsers);
  EXPECT_EQ(std::count(owners.begin(), owners.end(), kAllUsers), 1);
  EXPECT_EQ(std::count(owners.begin(), owners.end(), "sales"), 1);
  EXPECT_EQ(chooser.Form()->cmbUsers->currentText(), "empty_s");
  EXPECT_EQ(chooser.Form()->lstMain->count(), 0);
}

TEST_F(CatalogGuiTest, ChoosersRefuseToReadWhileAScriptRunsOnTheConnection) {
  TfrmWork* window = OpenSchemaWindow();
  ASSERT_TRUE(window->IsConnected());
  window->Form()->txtQuery->setText("select pg_sleep(3)");
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return TQryThread::IsRunning(*window->Connection()); }, 5000));
  host.Clear();
  TfrmPickTables tables;
  TfrmPickFields fields;
  // Were they shown, these would close them again.
  WhenShown(tables, [&] { tables.close(); });
  WhenShown(fields, [&] { fields.close(); });
  EXPECT_EQ(tables.Execute(window->Connection()), "");
  EXPECT_EQ(fields.Execute(window->Connection(), "public.Orders"), "");
  EXPECT_EQ(tables.Form()->lstMain->count(), 0);
  EXPECT_THAT(host.BoxTexts(), ElementsAre(TQryThread::kRunningText, TQryThread::kRunningText));
  window->StopQuery();
  ASSERT_TRUE(WaitUntilIdle(*window));
}

}  // namespace
