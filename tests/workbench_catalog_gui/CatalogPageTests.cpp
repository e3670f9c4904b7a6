// The catalog page of the query window on real widgets, the same on every driver.
#include "CatalogGuiFixture.h"
#include "Main.h"
#include "PickTables.h"
#include "QryThread.h"
#include "Todbc.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using ::testing::Not;

namespace {

TEST_F(CatalogPageTest, TheRootLoadsTheCatalogOnceAndTablesTheirColumnsAndIndexes) {
  Ui::TfrmWork& ui = ShowCatalog();
  EXPECT_EQ(Root()->text(0).toStdString(), dsn);
  EXPECT_THAT(ChildTexts(Root()), ElementsAre("Tables", "Views", "Procedures", "Supported Data Types"));
  EXPECT_THAT(ChildTexts(Group("Tables")), IsEmpty());
  EXPECT_EQ(ui.cmbUsers->isEnabled(), !driver->Owner().empty());

  Expand(Root());
  const auto Q = [&](const char* name) { return driver->Qualified(name); };
  EXPECT_THAT(ChildTexts(Group("Tables")), IsSupersetOf({Q("Customers"), Q("Orders"), Q("Views"), Q(kOddTable)}));
  EXPECT_THAT(ChildTexts(Group("Tables")), Not(Contains(Q("BigOrders"))));
  EXPECT_THAT(ChildTexts(Group("Views")), ElementsAre(Q("BigOrders")));
  EXPECT_THAT(ChildTexts(Group("Supported Data Types")), Not(IsEmpty()));
  EXPECT_EQ(StatusPanel()->text(), "");

  QTreeWidgetItem* orders = Child(Group("Tables"), Q("Orders"));
  ASSERT_TRUE(orders);
  EXPECT_THAT(ChildTexts(orders), ElementsAre("Fields", "Indices", "Browse Data"));
  EXPECT_THAT(ChildTexts(Child(orders, "Fields")), IsEmpty());
  Expand(orders);
  EXPECT_THAT(ChildTexts(Child(orders, "Fields")), ElementsAre("OrderID", "CustID", "Amount"));
  EXPECT_THAT(ChildTexts(Child(orders, "Indices")), Contains("ixCust"));
  QTreeWidgetItem* view = Child(Group("Views"), Q("BigOrders"));
  ASSERT_TRUE(view);
  EXPECT_THAT(ChildTexts(view), ElementsAre("Fields", "Browse Data"));
  Expand(view);
  EXPECT_THAT(ChildTexts(Child(view, "Fields")), ElementsAre("OrderID", "Amount"));
  // The table named "Views" is a table with the children of one, not the group.
  QTreeWidgetItem* viewsTable = Child(Group("Tables"), Q("Views"));
  Expand(viewsTable);
  EXPECT_THAT(ChildTexts(Child(viewsTable, "Fields")), ElementsAre("v"));

  // A second expansion reads nothing again: a table made meanwhile stays out.
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  ASSERT_TRUE(Execute(*db, R"(CREATE TABLE "Later" ("x" INTEGER))"));
  ui.trvCatalog->collapseItem(Root());
  Expand(Root());
  EXPECT_THAT(ChildTexts(Group("Tables")), Not(Contains(Q("Later"))));
  EXPECT_THAT(ChildTexts(Child(orders, "Fields")), ElementsAre("OrderID", "CustID", "Amount"));
  window->RefreshCatalog();
  EXPECT_THAT(ChildTexts(Group("Tables")), Contains(Q("Later")));
}

TEST_F(CatalogPageTest, EachKindOfNodeShowsItsDetails) {
  ShowCatalog();
  const auto Q = [&](const char* name) { return driver->Qualified(name); };
  Expand(Root());
  QTreeWidgetItem* orders = Child(Group("Tables"), Q("Orders"));
  ASSERT_TRUE(orders);
  Expand(orders);

  Select(Root());
  EXPECT_THAT(Headers(), ElementsAre("Variable", "Value"));
  Rows rows = Details();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "Supported ODBC version.");
  EXPECT_THAT(rows[0][1], Not(IsEmpty()));
  EXPECT_EQ(rows[1][0], "Max statements per connection");

  Select(orders);
  EXPECT_THAT(Headers(), ElementsAre("Variable", "Value"));
  rows = Details();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Table Name", "Orders"}));
  EXPECT_EQ(rows[1][0], "Remarks");
  EXPECT_EQ(rows[2], (std::vector<std::string>{"Primary Key", "OrderID"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"Foreign Key(s)", "CustID (Customers.ID)"}));
  EXPECT_EQ(rows[4][0], "Dependent Table(s)");
  Select(Child(Group("Tables"), Q("Customers")));
  EXPECT_THAT(Details().at(4).at(1), ::testing::HasSubstr("Orders.CustID"));

  // "Fields" and "Indices" leave the list as it was.
  const Rows customers = Details();
  Select(Child(orders, "Fields"));
  Select(Child(orders, "Indices"));
  EXPECT_EQ(Details(), customers);

  Select(Child(Child(orders, "Fields"), "CustID"));
  rows = Details();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Table Name", Q("Orders")}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Column Name", "CustID"}));
  EXPECT_EQ(rows[2][0], "Data Type");
  EXPECT_THAT(rows[2][1], Not(IsEmpty()));
  EXPECT_EQ(rows[3][0], "Size");
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Null Allowed", "Yes"}));

  Select(Child(Child(orders, "Indices"), "ixCust"));
  rows = Details();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Table Name", Q("Orders")}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Columns", "CustID"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"Unique", "Yes"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"Descending", "No"}));
  EXPECT_EQ(rows[4][0], "Pages");

  QTreeWidgetItem* type = Group("Supported Data Types")->child(0);
  ASSERT_TRUE(type);
  Select(type);
  EXPECT_THAT(Headers(), ElementsAre("Parameter", "Value"));
  std::vector<std::string> captions;
  for (const auto& row : Details()) captions.push_back(row[0]);
  EXPECT_THAT(captions, ElementsAre("Type name", "Type size", "Auto increment", "Nullable", "Prefix",
                                    "Suffix", "Min scale", "Max scale", "Create param", "Searchable"));
  EXPECT_EQ(Details()[0][1], type->text(0).toStdString());
  EXPECT_TRUE(host.BoxTexts().empty());
}

TEST_F(CatalogPageTest, BrowseDataReadsTheRecordsTableQuotedAndCappedAtBrowseCount) {
  BrowseCount = 2;
  Ui::TfrmWork& ui = ShowCatalog();
  const auto Q = [&](const char* name) { return driver->Qualified(name); };
  Expand(Root());
  struct Case {
    const char* group;
    std::string node;
    std::vector<std::string> heading;
    std::size_t rows;
    std::string first;  // the first row's first value
  };
  const Case cases[] = {
      {"Tables", Q("Views"), {"", "v"}, 2, "1"},
      {"Tables", Q(kOddTable), {"", "n"}, 1, "42"},
      {"Views", Q("BigOrders"), {"", "OrderID", "Amount"}, 1, "10"},
  };
  for (const Case& c : cases) {
    Select(Child(Child(Group(c.group), c.node), "Browse Data"));
    EXPECT_TRUE(DataGrid().isVisibleTo(window)) << c.node;
    EXPECT_FALSE(ui.lstCatalog->isVisibleTo(window));
    const TStringGridModel& grid = DataGrid().Grid();
    ASSERT_EQ(grid.ColCount(), int(c.heading.size())) << c.node;
    for (int column = 1; column < grid.ColCount(); ++column)
      EXPECT_EQ(grid.Cell(column, 0), c.heading[std::size_t(column)]) << c.node;
    EXPECT_EQ(std::size_t(grid.rowCount()), c.rows) << c.node;
    EXPECT_EQ(grid.Cell(1, 1), c.first) << c.node;
  }
  EXPECT_THAT(Lines(*ui.txtAnswer), IsEmpty());
  Select(Root());
  EXPECT_FALSE(DataGrid().isVisibleTo(window));
  EXPECT_TRUE(ui.lstCatalog->isVisibleTo(window));
}

// Row 101 of the browsed view fails when it is read: a driver that reads past the rows shown
// (the whole table, at execution) reports the failure instead of showing the rows.
TEST_F(CatalogPageTest, BrowseDataOfALargeTableReadsNoMoreRowsThanItShows) {
  BrowseCount = 100;
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  for (const std::string& sql : driver->BrowsedTableSchema()) ASSERT_TRUE(Execute(*db, sql)) << sql;
  Ui::TfrmWork& ui = ShowCatalog();
  Expand(Root());
  QTreeWidgetItem* view = Child(Group("Views"), driver->Qualified("BigChecked"));
  ASSERT_TRUE(view);
  Select(Child(view, "Browse Data"));
  EXPECT_THAT(Lines(*ui.txtAnswer), IsEmpty());
  const TStringGridModel& grid = DataGrid().Grid();
  ASSERT_EQ(grid.rowCount(), 100);
  EXPECT_EQ(grid.Cell(1, 100), "100");
  // The window's statement reads whole results again afterwards.
  TDereviDB& own = *window->Connection();
  const auto quoted = [&own](const char* name) { return QuotedTableName("", name, own.IdentifierQuote); };
  ASSERT_TRUE(own.ExecDerevi("SELECT * FROM " + quoted("Big") + " WHERE " + quoted("id") + " <= 150"));
  int rows = 0;
  while (own.Fetch()) ++rows;
  own.CloseQuery();
  EXPECT_EQ(rows, 150);
}

// A browse that shows the first rows of a table holds no read of the database afterwards: another
// connection writes to the table at once.
TEST_F(CatalogPageTest, BrowseDataOfALargeTableLeavesTheTableFreeForAnotherConnectionsWrite) {
  BrowseCount = 100;
  std::unique_ptr<TDereviDB> other = ConnectSchema();
  for (const std::string& sql : driver->BrowsedTableSchema()) ASSERT_TRUE(Execute(*other, sql)) << sql;
  ShowCatalog();
  Expand(Root());
  QTreeWidgetItem* table = Child(Group("Tables"), driver->Qualified("Big"));
  ASSERT_TRUE(table);
  Select(Child(table, "Browse Data"));
  ASSERT_EQ(DataGrid().Grid().rowCount(), 100);
  const auto quoted = [&other](const char* name) { return QuotedTableName("", name, other->IdentifierQuote); };
  EXPECT_TRUE(Execute(*other, "INSERT INTO " + quoted("Big") + " (" + quoted("id") + ") VALUES (200001)"));
  EXPECT_TRUE(Execute(*other, "DELETE FROM " + quoted("Big") + " WHERE " + quoted("id") + " = 200001"));
}

TEST_F(CatalogPageTest, TheFilterRestrictsTablesAndViewsToItsPrefix) {
  Ui::TfrmWork& ui = ShowCatalog();
  ui.txtFilter->setText("Cust");
  Expand(Root());
  EXPECT_THAT(ChildTexts(Group("Tables")), ElementsAre(driver->Qualified("Customers")));
  EXPECT_THAT(ChildTexts(Group("Views")), IsEmpty());
  ui.txtFilter->setText("Big");
  window->RefreshCatalog();
  EXPECT_THAT(ChildTexts(Group("Tables")), IsEmpty());
  EXPECT_THAT(ChildTexts(Group("Views")), ElementsAre(driver->Qualified("BigOrders")));
}

// Runs `act` once, from inside the root's catalog fill (while a read or the filling of the tree
// lets the window react); false when the fill gave it no chance.
bool ActDuringFill(QLabel& status, QTreeWidgetItem* root, QTreeWidget& tree,
                   const std::function<void()>& act) {
  bool acted = false;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const QString text = status.text();
    if (acted || !(text.startsWith("Retrieving info for: ") || text.endsWith("Please wait..."))) return;
    acted = true;
    act();
  });
  poll.start();
  tree.expandItem(root);
  poll.stop();
  return acted;
}

// Whatever would use the connection beside the catalog's read is refused with the same box, and
// the read fills the tree whole; a run works once the fill is done.
TEST_F(CatalogPageTest, WhatWouldUseTheConnectionIsRefusedWhileTheCatalogIsRead) {
  Ui::TfrmWork& ui = ShowCatalog();
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"refresh", [&] { window->RefreshCatalog(); }},
      {"owner change", [&] { emit ui.cmbUsers->activated(0); }},
      {"run", [&] { window->ExecuteQuery("SELECT 1"); }},
      {"new login", [&] { window->Connect(); }},
      {"a tool of the window", [&] { window->RefuseWhileRunning(); }},
      {"a chooser on the connection", [&] { TQryThread::RefuseWhileRunning(*window->Connection()); }},
  };
  TDereviDB* connection = window->Connection();
  ASSERT_TRUE(ActDuringFill(*StatusPanel(), Root(), *ui.trvCatalog, [&] {
    for (const Case& c : cases) c.act();
  }));
  const std::string loading = "The catalog is being read. Wait until it has been read.";
  EXPECT_THAT(host.BoxTexts(), ElementsAre(loading, loading, loading, loading, loading, loading));
  EXPECT_THAT(host.Questions(), IsEmpty());
  EXPECT_EQ(window->Connection(), connection);
  EXPECT_FALSE(window->IsRunning());
  EXPECT_THAT(ChildTexts(Group("Tables")), Contains(driver->Qualified("Orders")));
  EXPECT_THAT(ChildTexts(Group("Views")), ElementsAre(driver->Qualified("BigOrders")));
  EXPECT_FALSE(TQryThread::RefuseWhileRunning(*window->Connection()));
  Run(*window, "SELECT 1");
  EXPECT_THAT(host.BoxTexts(), ::testing::SizeIs(6));
}

// A close asked for during the fill: answered Yes, the window closes once the read is done;
// answered No, it stays with the tree filled.
TEST_F(CatalogPageTest, AWindowClosedDuringTheFillClosesOnceTheReadIsDone) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    Ui::TfrmWork& ui = ShowCatalog();
    QPointer<TfrmWork> shown(window);
    bool openRightAfter = false;
    ASSERT_TRUE(ActDuringFill(*StatusPanel(), Root(), *ui.trvCatalog, [&] {
      host.QueueYesNo(yes);
      window->close();
      openRightAfter = shown && shown->isVisible();
    }));
    EXPECT_TRUE(openRightAfter);
    EXPECT_EQ(QTest::qWaitFor([&] { return shown.isNull(); }, 2000), yes);
    if (!yes) {
      EXPECT_THAT(ChildTexts(Group("Tables")), Contains(driver->Qualified("Orders")));
    }
  }
  EXPECT_THAT(host.Questions(), ElementsAre("Are you sure you want to close this query window?",
                                            "Are you sure you want to close this query window?"));
  EXPECT_THAT(host.BoxTexts(), IsEmpty());
}

// The program's close ends the application's event loop, and with it every loop started later
// (dialogs, reads off the window's thread): one run of that loop lets the next tests start them.
void LetEventLoopsRunAgain() {
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// The program closed during the fill: its window closes once the read is done, and the program
// with it.
TEST_F(CatalogPageTest, TheProgramClosedDuringTheFillClosesOnceTheReadIsDone) {
  // The frame's start-up looks at the desktop's ".sql" association: keep it in the test's folder.
  qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
  WriteSetting("AskAssoc", "No");
  TMainForm::SetQueryWindowFactory([](TMainForm& frame) -> QWidget* { return new TfrmWork(nullptr, &frame); });
  auto frame = std::make_unique<TMainForm>(std::vector<std::string>{});
  QueueSchemaLogin();
  frame->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->MdiArea()->subWindowList().isEmpty(); }, 10000));
  window = qobject_cast<TfrmWork*>(frame->MdiArea()->subWindowList().back()->widget());
  windows.emplace_back(window);
  ASSERT_TRUE(window->IsConnected());
  window->Form()->pgcMain->setCurrentWidget(window->Form()->tbCatalog);
  bool openRightAfter = false;
  ASSERT_TRUE(ActDuringFill(*StatusPanel(), Root(), *window->Form()->trvCatalog, [&] {
    host.QueueYesNo(true);
    frame->close();
    openRightAfter = frame->isVisible();
  }));
  EXPECT_TRUE(openRightAfter);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 5000));
  EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
  EXPECT_THAT(host.Questions(), ElementsAre("Are you sure you want to close this query window?"));
  TMainForm::SetQueryWindowFactory(nullptr);
  LetEventLoopsRunAgain();
}

// The tree lists what the driver lists, in its order, each kind with its picture.
TEST_F(CatalogPageTest, TheTreeHoldsWhatTheDriverListsInItsOrder) {
  ShowCatalog();
  Expand(Root());
  TDereviDB& db = *window->Connection();
  TDBTableList tables;
  ASSERT_TRUE(db.GetTableList(4, tables, "", "%"));
  TDBProcList procedures;
  db.GetProcedures(procedures, "");
  std::vector<std::string> tableTexts, viewTexts, procedureTexts;
  for (const auto& table : tables)
    (table->TableType == 0 ? tableTexts : viewTexts).push_back(QualifiedObjectName(table->Owner, table->Name));
  for (const auto& procedure : procedures)
    procedureTexts.push_back(procedure->Owner.empty() ? procedure->Name : procedure->Owner + "." + procedure->Name);
  struct Case {
    const char* group;
    const std::vector<std::string>& texts;
    QStyle::StandardPixmap picture;
  };
  const Case cases[] = {{"Tables", tableTexts, QStyle::SP_FileDialogDetailedView},
                        {"Views", viewTexts, QStyle::SP_FileDialogContentsView},
                        {"Procedures", procedureTexts, QStyle::SP_CommandLink}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    QTreeWidgetItem* group = Group(c.group);
    EXPECT_EQ(ChildTexts(group), c.texts);
    const QImage expected = window->style()->standardIcon(c.picture).pixmap(16).toImage();
    if (group->childCount() == 0) continue;
    for (const int child : {0, group->childCount() - 1})
      EXPECT_EQ(group->child(child)->icon(0).pixmap(16).toImage(), expected) << child;
  }
}

// Each caption shows whole: its column is as wide as its longest text.
TEST_F(CatalogPageTest, DetailCaptionsShowWhole) {
  Ui::TfrmWork& ui = ShowCatalog();
  Expand(Root());
  const auto captionFits = [&ui] {
    QTreeWidget& list = *ui.lstCatalog;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
      QTreeWidgetItem* item = list.topLevelItem(row);
      const int icon = list.style()->pixelMetric(QStyle::PM_SmallIconSize);
      const int needed = list.fontMetrics().horizontalAdvance(item->text(0)) + icon;
      if (list.columnWidth(0) < needed) return item->text(0).toStdString();
    }
    return std::string();
  };
  Select(Root());
  EXPECT_EQ(captionFits(), "");
  Select(Child(Group("Tables"), driver->Qualified("Orders")));
  EXPECT_EQ(captionFits(), "");
}

// The chooser's reads tell the window of each table; closed, it leaves no such text behind.
TEST_F(CatalogPageTest, TheChoosersProgressLeavesTheStatusBarWithIt) {
  ShowCatalog();
  TfrmPickTables chooser;
  std::string shownWhileOpen;
  WhenShown(chooser, [&] {
    shownWhileOpen = StatusPanel()->text().toStdString();
    chooser.close();
  });
  chooser.ShowTables(window->Connection(), nullptr);
  EXPECT_THAT(shownWhileOpen, ::testing::StartsWith("Retrieving info for: "));
  EXPECT_EQ(StatusPanel()->text(), "");
}

}  // namespace
