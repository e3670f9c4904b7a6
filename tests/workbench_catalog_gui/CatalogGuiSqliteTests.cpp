// The catalog page and the choosers through the SQLite3 ODBC driver: no owners, no procedures.
#include "CatalogGuiFixture.h"
#include "OdbcTestEnv.h"
#include "PickTables.h"
#include "ui_PickTables.h"

#include <gmock/gmock.h>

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

}  // namespace
