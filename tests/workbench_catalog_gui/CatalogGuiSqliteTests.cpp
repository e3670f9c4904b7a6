// The catalog page and the choosers through the SQLite3 ODBC driver: no owners, no procedures.
#include "CatalogGuiFixture.h"
#include "OdbcTestEnv.h"
#include "PickTables.h"
#include "ui_PickTables.h"

#include <gmock/gmock.h>

#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidgetItem>

namespace {

class SqliteSchema final : public GuiSchemaDriver {
 public:
  bool Available() override { return true; }
  std::string NewDataSource() override {
    static int sources = 0;
    const std::string dsn = "catgui" + std::to_string(++sources);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    return dsn;
  }
  // The driver takes any user; a user keeps the login dialog away.
  std::string User() const override { return "tester"; }
  std::string Password() const override { return ""; }
  std::string Owner() const override { return ""; }
  // abs() of the smallest integer overflows; other sums overflow to a real and pass.
  std::vector<std::string> BrowsedTableSchema() const override {
    return {R"(CREATE TABLE "Big" ("id" INTEGER PRIMARY KEY))",
            R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)
               INSERT INTO "Big" SELECT i FROM n)",
            R"(CREATE VIEW "BigChecked" AS
               SELECT "id", abs(("id" - 101) + (-9223372036854775807 - 1)) AS "check" FROM "Big")"};
  }
};

}  // namespace

std::unique_ptr<GuiSchemaDriver> MakeGuiSchemaDriver() { return std::make_unique<SqliteSchema>(); }

namespace {

TEST_F(CatalogGuiTest, ANameLongerThan255CharactersReachesTheNotifyWindowWhole) {
  const std::string longName = std::string(300, 'n') + "_end";
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  ASSERT_TRUE(Execute(*db, "CREATE TABLE \"" + longName + "\" (\"x\" INTEGER)"));
  TfrmPickTables chooser;
  AddTableRecorder window;
  WhenShown(chooser, [&] {
    QListWidget& list = *chooser.Form()->lstMain;
    const auto found = list.findItems(QString::fromStdString(longName), Qt::MatchExactly);
    if (found.size() == 1) {
      list.setCurrentItem(found.front());
      QTest::mouseClick(chooser.Form()->btnAdd, Qt::LeftButton);
    }
    chooser.close();
  });
  chooser.ShowTables(db.get(), &window);
  EXPECT_THAT(window.names, ::testing::ElementsAre(longName));
  EXPECT_FALSE(chooser.Form()->cmbUsers->isEnabled());
}

// A key typed while 2,000 tables are read and put in the tree reaches its box before the tree
// is full. It goes to the query text, which no catalog read looks at: typed into the filter it
// could land before the tables are read and filter them.
TEST_F(CatalogPageTest, TheWindowTakesInputWhileALargeTreeFills) {
  constexpr int kTables = 2000;
  {
    std::unique_ptr<TDereviDB> db = ConnectSchema();
    ASSERT_TRUE(Execute(*db, "BEGIN"));
    for (int table = 0; table < kTables; ++table)
      ASSERT_TRUE(Execute(*db, "CREATE TABLE \"t" + std::to_string(table) + "\" (\"x\" INTEGER)"));
    ASSERT_TRUE(Execute(*db, "COMMIT"));
  }
  Ui::TfrmWork& ui = ShowCatalog();
  int tablesWhenTyped = -1;
  QObject::connect(ui.txtQuery, &QsciScintilla::textChanged, [&] {
    if (tablesWhenTyped < 0) tablesWhenTyped = Group("Tables")->childCount();
  });
  QTimer::singleShot(0, [&] {
    QCoreApplication::postEvent(ui.txtQuery, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
  });
  Expand(Root());
  EXPECT_GE(tablesWhenTyped, 0) << "the key was handled only after the tree was filled";
  EXPECT_LT(tablesWhenTyped, kTables + 4);
  EXPECT_EQ(Group("Tables")->childCount(), kTables + 4);  // and the schema's own four
}

}  // namespace
