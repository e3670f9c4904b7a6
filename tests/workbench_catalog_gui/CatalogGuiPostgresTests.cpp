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
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;

namespace {

// PostgreSQL suite. Tables belong to schemas, so Qualified("Orders") gives "public.Orders".
class PostgresSchema final : public GuiSchemaDriver {
 public:
  bool Available() override { return testenv::pgServer().has_value(); }
  std::string NewDataSource() override {
    const std::string database = testenv::createPgDatabase("catgui");
    // The data source name is the created database's name with "pg_" in front.
    const std::string dsn = "pg_" + database;
    testenv::addPgDsn(dsn, database);
    return dsn;
  }
  std::string User() const override { return testenv::pgServer()->user; }
  std::string Password() const override { return testenv::pgServer()->password; }
  std::string Owner() const override { return "public"; }
  std::vector<std::string> BrowsedTableSchema() const override {
    // The view divides by "id" - 101: rows 1 to 100 read fine, and reading row 101 divides by zero
    // and fails.
    return {R"(CREATE TABLE "Big" ("id" INTEGER PRIMARY KEY))",
            R"(INSERT INTO "Big" SELECT generate_series(1, 200000))",
            R"(CREATE VIEW "BigChecked" AS SELECT "id", 1 / ("id" - 101) AS "check" FROM "Big")"};
  }
  std::vector<std::string> ExtraSchema() const override {
    // Runs after the common statements, because "sales"."Items" references "Orders". "empty_s" is
    // an owner with no tables. add_tax gives the procedures group one entry with two inputs; for
    // price 100 and rate 8 it returns 108.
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

// The combo's entries, in order.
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
  // An empty setting selects kAllUsers. "SALES" is expected to select "sales" regardless of case.
  // "gone", an owner that does not exist, falls back to kAllUsers. Each case writes the setting
  // before it opens a new connection and a new chooser.
  const Case cases[] = {{"", kAllUsers, false}, {"SALES", "sales", true}, {"gone", kAllUsers, false}};
  for (const Case& c : cases) {
    WriteOwnerSetting(dsn, c.remembered);
    std::unique_ptr<TDereviDB> db = ConnectSchema();
    TfrmPickTables chooser;
    std::vector<std::string> owners;
    std::vector<std::string> listed;
    std::string selected;
    // Runs inside Execute's modal loop. The state is read first, and the close then lets Execute
    // return.
    WhenShown(chooser, [&] {
      owners = ComboEntries(*chooser.Form()->cmbUsers);
      selected = chooser.Form()->cmbUsers->currentText().toStdString();
      for (int row = 0; row < chooser.Form()->lstMain->count(); ++row)
        listed.push_back(chooser.Form()->lstMain->item(row)->text().toStdString());
      chooser.close();
    });
    chooser.Execute(db.get());
    // Empty when the step never ran, that is, when the chooser was never shown; the checks below
    // would be meaningless then.
    ASSERT_FALSE(owners.empty());
    EXPECT_EQ(owners.front(), kAllUsers);
    EXPECT_EQ(std::count(owners.begin(), owners.end(), kAllUsers), 1);
    EXPECT_THAT(owners, Contains("sales"));
    EXPECT_EQ(selected, c.selected) << c.remembered;
    EXPECT_THAT(listed, Contains("sales.Items"));
    if (c.onlySales) {
      EXPECT_THAT(listed, ElementsAre("sales.Items"));
    }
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
      // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
      // choice would emit it.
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
  // A choice made in the chooser leaves the remembered owner unwritten.
  EXPECT_EQ(ReadOwnerSetting(dsn), "");
}

TEST_F(CatalogGuiTest, AnOwnerWithoutTablesShownTwiceListsAllUsersOnce) {
  WriteOwnerSetting(dsn, "empty_s");
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  TfrmPickTables chooser;
  // The same chooser is shown twice. The second show must not add a second kAllUsers or "sales"
  // entry.
  for (int show = 0; show < 2; ++show) {
    WhenShown(chooser, [&] { chooser.close(); });
    chooser.Execute(db.get());
  }
  const std::vector<std::string> owners = ComboEntries(*chooser.Form()->cmbUsers);
  EXPECT_EQ(std::count(owners.begin(), owners.end(), kAllUsers), 1);
  EXPECT_EQ(std::count(owners.begin(), owners.end(), "sales"), 1);
  // The remembered owner stays selected even though it has no tables, so the list is empty.
  EXPECT_EQ(chooser.Form()->cmbUsers->currentText(), "empty_s");
  EXPECT_EQ(chooser.Form()->lstMain->count(), 0);
}

TEST_F(CatalogGuiTest, ChoosersRefuseToReadWhileAScriptRunsOnTheConnection) {
  TfrmWork* window = OpenSchemaWindow();
  ASSERT_TRUE(window->IsConnected());
  // A three-second sleep keeps the window's query thread busy while the choosers are tried.
  window->Form()->txtQuery->setText("select pg_sleep(3)");
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return TQryThread::IsRunning(*window->Connection()); }, 5000));
  // Cleared so only the two refusals are counted.
  host.Clear();
  TfrmPickTables tables;
  TfrmPickFields fields;
  // Were they shown, these would close them again.
  WhenShown(tables, [&] { tables.close(); });
  WhenShown(fields, [&] { fields.close(); });
  EXPECT_EQ(tables.Execute(window->Connection()), TObjectName{});
  EXPECT_EQ(fields.Execute(window->Connection(), "public.Orders"), "");
  EXPECT_EQ(tables.Form()->lstMain->count(), 0);
  EXPECT_THAT(host.BoxTexts(), ElementsAre(TQryThread::kRunningText, TQryThread::kRunningText));
  // Stopped and waited for, so the next test starts with the query thread idle.
  window->StopQuery();
  ASSERT_TRUE(WaitUntilIdle(*window));
}

TEST_F(CatalogPageTest, TheOwnerComboRestrictsTheCatalogAndIsRemembered) {
  Ui::TfrmWork& ui = ShowCatalog();
  const std::vector<std::string> owners = ComboEntries(*ui.cmbUsers);
  ASSERT_GE(owners.size(), 4u);
  EXPECT_EQ(owners.front(), kAllUsers);
  // Every entry after kAllUsers must be in sorted order.
  EXPECT_TRUE(std::is_sorted(owners.begin() + 1, owners.end()));
  EXPECT_THAT(owners, IsSupersetOf({"public", "sales", "empty_s"}));
  EXPECT_EQ(ui.cmbUsers->currentIndex(), 0);

  Expand(Root());
  EXPECT_THAT(ChildTexts(Group("Tables")), IsSupersetOf({"public.Orders", "sales.Items"}));
  EXPECT_THAT(ChildTexts(Group("Procedures")), Contains("public.add_tax"));

  // The Yes answer is queued before the activation that asks about a refresh.
  host.QueueYesNo(true);
  ui.cmbUsers->setCurrentIndex(ui.cmbUsers->findText("sales"));
  emit ui.cmbUsers->activated(ui.cmbUsers->currentIndex());
  EXPECT_THAT(host.Questions(), ElementsAre("Would you like to refresh the catalog information?"));
  EXPECT_THAT(ChildTexts(Group("Tables")), ElementsAre("sales.Items"));
  // add_tax belongs to "public", so it drops out when only "sales" is shown.
  EXPECT_THAT(ChildTexts(Group("Procedures")), IsEmpty());
  EXPECT_EQ(ReadOwnerSetting(dsn), "sales");

  // A new window of the data source starts with the remembered owner.
  TfrmWork* first = window;
  // Opens a second window and replaces `window`; the first stays open in the fixture's list.
  ShowCatalog();
  EXPECT_NE(window, first);
  EXPECT_EQ(window->Form()->cmbUsers->currentText(), "sales");
  Expand(Root());
  EXPECT_THAT(ChildTexts(Group("Tables")), ElementsAre("sales.Items"));
  // Back to all owners: "<All Users>" reads without an owner.
  host.QueueYesNo(true);
  // Index 0 is kAllUsers.
  window->Form()->cmbUsers->setCurrentIndex(0);
  emit window->Form()->cmbUsers->activated(0);
  EXPECT_THAT(ChildTexts(Group("Tables")), IsSupersetOf({"public.Orders", "sales.Items"}));
}

// Letters typed at a person's pace into the closed owner list only search it: the catalog asks
// about a refresh once, when Return takes the owner, not at each letter.
TEST_F(CatalogPageTest, TypingAnOwnerSearchesTheListAndTheOwnerIsTakenOnReturn) {
  Ui::TfrmWork& ui = ShowCatalog();
  Expand(Root());
  host.Clear();
  // Each letter is typed 120 ms after the last. After the five letters the text is "sales", but
  // nothing has been asked or written yet.
  for (const char key : std::string("sales")) QTest::keyClick(ui.cmbUsers, key, Qt::NoModifier, 120);
  EXPECT_EQ(ui.cmbUsers->currentText(), "sales");
  EXPECT_THAT(host.Questions(), IsEmpty());
  EXPECT_EQ(ReadOwnerSetting(dsn), "");
  host.QueueYesNo(true);
  QTest::keyClick(ui.cmbUsers, Qt::Key_Return);
  EXPECT_THAT(host.Questions(), ElementsAre("Would you like to refresh the catalog information?"));
  EXPECT_EQ(ReadOwnerSetting(dsn), "sales");
  EXPECT_THAT(ChildTexts(Group("Tables")), ElementsAre("sales.Items"));
}

TEST_F(CatalogPageTest, AProcedureShowsItsParameters) {
  ShowCatalog();
  Expand(Root());
  Select(Child(Group("Procedures"), "public.add_tax"));
  EXPECT_THAT(Headers(), ElementsAre("Parameter Name", "Type", "Data Type", "Size", "Null Values"));
  Rows rows = Details();
  Rows parameters;
  // Only the "Input" rows are kept, so other rows the driver lists for the procedure do not count.
  // The columns are name, kind, data type and size.
  for (const auto& row : rows)
    if (row[1] == "Input") parameters.push_back(row);
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0][0], "price");
  EXPECT_EQ(parameters[0][2], "numeric");
  EXPECT_EQ(parameters[1][0], "rate");
  EXPECT_EQ(parameters[1][2], "int4");
  EXPECT_EQ(parameters[1][3], "10");
}

TEST_F(CatalogPageTest, NothingIsReadWhileAScriptRuns) {
  Ui::TfrmWork& ui = ShowCatalog();
  Expand(Root());
  QTreeWidgetItem* orders = Child(Group("Tables"), "public.Orders");
  ASSERT_TRUE(orders);
  ui.txtQuery->setText("select pg_sleep(3)");
  QTest::mouseClick(ui.btnRunQuery, Qt::LeftButton);
  // Checked at once, before the three-second sleep ends.
  ASSERT_TRUE(window->IsRunning());
  ui.pgcMain->setCurrentWidget(ui.tbCatalog);
  host.Clear();
  Select(Child(orders, "Browse Data"));
  Expand(orders);
  window->RefreshCatalog();
  // One refusal each for the browse, the expansion (a read of the fields) and the refresh.
  EXPECT_THAT(host.BoxTexts(), ElementsAre(TQryThread::kRunningText, TQryThread::kRunningText,
                                           TQryThread::kRunningText));
  EXPECT_EQ(DataGrid().Grid().rowCount(), 0);
  EXPECT_THAT(ChildTexts(Child(orders, "Fields")), IsEmpty());
  window->StopQuery();
  ASSERT_TRUE(WaitUntilIdle(*window));
  // Selecting the root first changes the selection, so choosing "Browse Data" again reads it anew.
  // The result is the one order row.
  Select(Root());
  Select(Child(orders, "Browse Data"));
  EXPECT_EQ(DataGrid().Grid().rowCount(), 1);
}

}  // namespace
