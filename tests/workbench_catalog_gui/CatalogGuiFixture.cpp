/*
 * Prepares each catalog test on a fresh data source and gives the tests helpers for driving real
 * widgets. SetUp connects through the suite's GuiSchemaDriver, runs the common statements and then
 * the driver's extra ones on a private connection, and clears the host's record. A window is
 * opened by queuing the login answer before the window is created. Modal dialogs are driven by a
 * polling timer that runs inside their loop. The remaining helpers read the window's catalog tree,
 * detail list, data grid and status bar.
 */
#include "CatalogGuiFixture.h"

#include "TestServerSupport.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

// The statements run in this order, one per call. The customer row goes in before the order that
// references it, and the view is created after the table it reads. Built once on the first call
// and shared by every test.
const std::vector<std::string>& CommonSchema() {
  static const std::vector<std::string> statements = {
      R"(CREATE TABLE "Customers" ("ID" INTEGER PRIMARY KEY, "Name" VARCHAR(40) NOT NULL))",
      R"(CREATE TABLE "Orders" ("OrderID" INTEGER PRIMARY KEY,
                                "CustID" INTEGER REFERENCES "Customers"("ID"),
                                "Amount" DECIMAL(10,2)))",
      R"(CREATE UNIQUE INDEX "ixCust" ON "Orders"("CustID"))",
      R"(CREATE TABLE "Views" ("v" INTEGER))",
      R"(INSERT INTO "Views" VALUES (1), (2), (3))",
      R"(CREATE TABLE "Tom's ""Big"" `List`" ("n" INTEGER))",
      R"(INSERT INTO "Tom's ""Big"" `List`" VALUES (42))",
      R"(INSERT INTO "Customers" VALUES (1, 'Ann'))",
      R"(INSERT INTO "Orders" VALUES (10, 1, 250.5))",
      R"(CREATE VIEW "BigOrders" AS SELECT "OrderID", "Amount" FROM "Orders" WHERE "Amount" > 100)",
  };
  return statements;
}

}  // namespace

std::intptr_t AddTableRecorder::HandleMessage(int message, std::intptr_t, std::intptr_t lParam) {
  // Other messages are ignored. Each recorded name is turned into a string at once, so no pointer
  // from lParam is kept.
  if (message == WM_ADD_TABLE) names.push_back(QualifiedObjectName(*reinterpret_cast<const TObjectName*>(lParam)));
  return 0;
}

// Each failed ASSERT stops the setup at the first statement that fails and reports its SQL.
// GTEST_SKIP or FAIL here keeps the test body from running.
void CatalogGuiTest::SetUp() {
  QueryWindowFixture::SetUp();
  driver = MakeGuiSchemaDriver();
  if (!driver->Available()) {
    if (testenv::serversRequired()) FAIL() << "test server not reachable";
    GTEST_SKIP() << "test server not reachable";
  }
  // A new data source for each test, so nothing created by an earlier test is seen.
  dsn = driver->NewDataSource();
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  ASSERT_TRUE(db->Connected);
  for (const std::string& sql : CommonSchema()) ASSERT_TRUE(Execute(*db, sql)) << sql;
  for (const std::string& sql : driver->ExtraSchema()) ASSERT_TRUE(Execute(*db, sql)) << sql;
  // Cleared last, so the tests see only the boxes and questions they cause.
  host.Clear();
}

// Must run before the window is created, because the window asks for its login while it is being
// made.
void CatalogGuiTest::QueueSchemaLogin() {
  LoginRequest answer;
  answer.dsn = dsn;
  answer.uid = driver->User();
  answer.pwd = driver->Password();
  host.QueueLogin(answer);
}

TfrmWork* CatalogGuiTest::OpenSchemaWindow() {
  QueueSchemaLogin();
  auto* window = new TfrmWork();
  // Kept in the fixture's list of windows.
  windows.emplace_back(window);
  window->resize(900, 600);
  window->show();
  return window;
}

// Returned even when not connected; the caller checks Connected. A failing session statement is
// recorded without dropping the connection.
std::unique_ptr<TDereviDB> CatalogGuiTest::ConnectSchema() {
  auto db = std::make_unique<TDereviDB>(nullptr, driver->User(), driver->Password(), dsn, true);
  if (db->Connected) {
    for (const std::string& sql : driver->SessionSetup()) EXPECT_TRUE(Execute(*db, sql)) << sql;
  }
  return db;
}

bool CatalogGuiTest::Execute(TDereviDB& db, const std::string& sql) {
  // Runs on the connection's own statement handle. SQL_SUCCEEDED also counts SQL_SUCCESS_WITH_INFO
  // as success.
  SQLRETURN rc = SQLExecDirect(db.hStmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                               SQL_NTS);
  // Closes any cursor the statement left, so the handle can run the next statement.
  SQLFreeStmt(db.hStmt, SQL_CLOSE);
  return SQL_SUCCEEDED(rc);
}

void CatalogGuiTest::WhenShown(QWidget& dialog, std::function<void()> step) {
  // Parented to the dialog, so it goes with the dialog if the dialog is never shown.
  auto* poll = new QTimer(&dialog);
  QObject::connect(poll, &QTimer::timeout, &dialog, [poll, &dialog, step = std::move(step)] {
    // Polls every 10 ms from inside the modal loop. The timer stops and deletes itself before
    // `step`, so `step` runs once even if it spins the loop.
    if (!dialog.isVisible()) return;
    poll->stop();
    poll->deleteLater();
    step();
  });
  poll->start(10);
}

void CatalogGuiTest::DoubleClickEntry(QAbstractItemView& view, const QModelIndex& index) {
  // Centre of the entry's rectangle in viewport coordinates. The entry must be visible for this to
  // land on it.
  const QPoint at = view.visualRect(index).center();
  // A single click first, then the double-click.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
}

Ui::TfrmWork& CatalogPageTest::ShowCatalog() {
  window = OpenSchemaWindow();
  // EXPECT rather than ASSERT, because the method must still return a form.
  EXPECT_TRUE(window->IsConnected());
  window->Form()->pgcMain->setCurrentWidget(window->Form()->tbCatalog);
  return *window->Form();
}

// Null when the tree has no top-level item.
QTreeWidgetItem* CatalogPageTest::Root() const { return window->Form()->trvCatalog->topLevelItem(0); }

QTreeWidgetItem* CatalogPageTest::Group(const std::string& text) const { return Child(Root(), text); }

void CatalogPageTest::Expand(QTreeWidgetItem* node) const { window->Form()->trvCatalog->expandItem(node); }

void CatalogPageTest::Select(QTreeWidgetItem* node) const {
  window->Form()->trvCatalog->setCurrentItem(node);
}

std::vector<std::string> CatalogPageTest::Headers() const {
  std::vector<std::string> headers;
  const QTreeWidgetItem* header = window->Form()->lstCatalog->headerItem();
  for (int column = 0; column < header->columnCount(); ++column)
    headers.push_back(header->text(column).toStdString());
  return headers;
}

// Only the top-level items, each with every column.
CatalogPageTest::Rows CatalogPageTest::Details() const {
  Rows rows;
  const QTreeWidget& list = *window->Form()->lstCatalog;
  for (int row = 0; row < list.topLevelItemCount(); ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < list.columnCount(); ++column)
      cells.push_back(list.topLevelItem(row)->text(column).toStdString());
    rows.push_back(cells);
  }
  return rows;
}

// Found by object name and dereferenced without a check.
TStringGrid& CatalogPageTest::DataGrid() const { return *window->findChild<TStringGrid*>("grdCatalog"); }

QLabel* CatalogPageTest::StatusPanel() const {
  // Needs at least four labels in the status bar, counted in findChildren order.
  return window->Form()->stbMain->findChildren<QLabel*>().at(3);
}

std::vector<std::string> CatalogPageTest::ChildTexts(const QTreeWidgetItem* node) {
  std::vector<std::string> texts;
  // A null node gives an empty list.
  for (int child = 0; node && child < node->childCount(); ++child)
    texts.push_back(node->child(child)->text(0).toStdString());
  return texts;
}

QTreeWidgetItem* CatalogPageTest::Child(QTreeWidgetItem* node, const std::string& text) {
  // The first match wins. A null node or no match adds a non-fatal failure and returns null.
  for (int child = 0; node && child < node->childCount(); ++child)
    if (node->child(child)->text(0).toStdString() == text) return node->child(child);
  ADD_FAILURE() << "no child " << text;
  return nullptr;
}
